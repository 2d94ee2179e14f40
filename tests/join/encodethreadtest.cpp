/*
 * Runs whole joins through RunJoin and checks the outcome: the errors, whether the output was
 * written, the failed items and each source's state. The fixture writes three 44.1 kHz stereo tone
 * WAV files. In that format 176,400 bytes make one second, so output PCM and silence are compared
 * byte for byte. Further tests cover skipped sources, unknown modes, cancel and pause through the
 * progress callback, WMA output, a failed final copy, encoders that die or hang, and custom
 * parameter text. ffmpeg, ffprobe, lame and Python are used where a test needs them.
 */
#include "jointestutil.h"

#include "audiofile/vexaclasshelper.h"
#include "join/encodethread.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class EncodeThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < 3; ++i) {
            // Each source gets different arguments, so a source in the wrong place or doubled
            // would show in the comparison.
            pcm[i] = tonePcm(44100, 2, 0.8 + 0.3 * i, i);
            ASSERT_TRUE(writeWav(path(QStringLiteral("s%1.wav").arg(i)), pcm[i], 44100, 2));
        }
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList sources() const { return {path("s0.wav"), path("s1.wav"), path("s2.wav")}; }

    QTemporaryDir dir;
    QByteArray pcm[3];
};

// The output is the sources' PCM in order with exactly the asked silence
// between them, in the output's own format, and none after the last.
TEST_F(EncodeThreadTest, WaveJoinIsSampleExactWithSilence)
{
    const JoinOutcome r = RunJoin(JoinParams(emToWAVE, sources(), path("out.wav"), 2));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    EXPECT_TRUE(r.written);
    // Two seconds at 176,400 bytes per second. The silence goes between sources and never after
    // the last one.
    const QByteArray silence(2 * 176400, '\0');
    EXPECT_EQ(readWavPcm(path("out.wav")), pcm[0] + silence + pcm[1] + silence + pcm[2]);
    EXPECT_EQ(r.completed.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(r.result.Item(i).Modified);
}

// Later sources follow the first one's format; silence is measured in that format.
TEST_F(EncodeThreadTest, OtherFormatsArriveConverted)
{
    const QByteArray mono = tonePcm(22050, 1, 1.0, 4);
    ASSERT_TRUE(writeWav(path("mono.wav"), mono, 22050, 1));
    ASSERT_TRUE(ffmpegEncode(pcm[1], 44100, 2, path("s1.flac"), {"-c:a", "flac"}));

    // First source 22.05 kHz mono: one second of silence is 44,100 bytes.
    JoinOutcome r = RunJoin(JoinParams(emToWAVE, {path("mono.wav"), path("s1.flac")}, path("a.wav"), 1));
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    int rate = 0, channels = 0;
    QByteArray out = readWavPcm(path("a.wav"), &rate, &channels);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    ASSERT_TRUE(out.startsWith(mono + QByteArray(44100, '\0')));
    // The FLAC source at 44.1 kHz stereo arrives at half the rate and half the channels, a quarter
    // of its bytes. The 64-byte tolerance allows for resampling.
    EXPECT_NEAR(static_cast<double>(out.size() - mono.size() - 44100), pcm[1].size() / 4.0, 64);

    // First source 44.1 kHz stereo, the mono one in the middle is widened; the FLAC one is exact.
    r = RunJoin(JoinParams(emToWAVE, {path("s0.wav"), path("mono.wav"), path("s1.flac")}, path("b.wav"), 1));
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    out = readWavPcm(path("b.wav"), &rate, &channels);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    const QByteArray second(176400, '\0');
    EXPECT_TRUE(out.startsWith(pcm[0] + second));
    EXPECT_TRUE(out.endsWith(second + pcm[1]));
    // What is left between the silences is the widened mono source, about one second, or 176,400
    // bytes, of 16-bit stereo.
    EXPECT_NEAR(static_cast<double>(out.size() - pcm[0].size() - pcm[1].size() - 2 * 176400), 176400.0, 256);
}

TEST_F(EncodeThreadTest, UnreadableSourcesAreSkippedWithTheirErrors)
{
    QFile bad(path("bad.mp3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 3000 bytes that no decoder recognises.
    bad.write(QByteArray(3000, 'z'));
    bad.close();

    // In the middle: two lines, one item, the others joined.
    JoinOutcome r = RunJoin(JoinParams(emToWAVE, {path("s0.wav"), path("bad.mp3"), path("s2.wav")}, path("m.wav")));
    // A failed source gives two error lines: the stream error with its path, then the reason. It
    // also gives one item.
    EXPECT_EQ(r.errors, (QStringList{"Unable to create source stream. File: " + path("bad.mp3"),
                                     "The file's format is not recognised/supported."}));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].Filename, path("bad.mp3"));
    EXPECT_TRUE(r.written);
    EXPECT_EQ(readWavPcm(path("m.wav")), pcm[0] + pcm[2]);
    // The skipped source keeps Modified false.
    EXPECT_FALSE(r.result.Item(1).Modified);

    // At the start: the output is still the join of the rest.
    r = RunJoin(JoinParams(emToWAVE, {path("missing.wav"), path("s1.wav"), path("s2.wav")}, path("s.wav"), 1));
    EXPECT_EQ(r.errors, (QStringList{"Unable to create source stream. File: " + path("missing.wav"),
                                     "The file could not be opened."}));
    // s1 takes the place of the first source, so silence appears only between s1 and s2.
    EXPECT_EQ(readWavPcm(path("s.wav")), pcm[1] + QByteArray(176400, '\0') + pcm[2]);

    // None readable: nothing written, no success.
    r = RunJoin(JoinParams(emToWAVE, {path("missing.wav"), path("bad.mp3")}, path("none.wav")));
    // Two lines for each of the two sources. With nothing to join, no file is created.
    EXPECT_EQ(r.errors.size(), 4);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(path("none.wav")));
}

TEST_F(EncodeThreadTest, UnknownModeStartsNoEncoder)
{
    const JoinOutcome r = RunJoin(JoinParams(emUnknown, sources(), path("x.wav")));
    // Every source fails to start an encoder, so there is one error and one item per source.
    EXPECT_EQ(r.errors, QStringList(3, QStringLiteral("Could not start encoder")));
    ASSERT_EQ(r.items.size(), 3);
    EXPECT_EQ(r.items[2].Error, QStringLiteral("Could not start encoder"));
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(path("x.wav")));
}

TEST_F(EncodeThreadTest, CancelDuringSecondSourceLeavesTheChosenFileAlone)
{
    // An existing file of that name keeps its content.
    QFile existing(path("keep.wav"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old content");
    existing.close();
    // The callback gets the wait thread while the join runs. Stopping it during the second source
    // must leave the existing file unchanged.
    const JoinOutcome r = RunJoin(JoinParams(emToWAVE, sources(), path("keep.wav"), 1), [](TEncodeWaitThread &t) {
        if (t.CurrentFile() == 1)
            t.TerminateThread();
    });
    EXPECT_FALSE(r.written);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old content"));
}

TEST_F(EncodeThreadTest, PauseHoldsTheWorkerUntilResumed)
{
    QElapsedTimer clock;
    qint64 pausedAt = -1, resumedAt = -1, nextProgressAt = -1;
    bool paused = false;
    // Pauses once, during the second source. The timer resumes the join after 400 ms, and the
    // first progress after the pause is timed.
    const JoinOutcome r = RunJoin(JoinParams(emToWAVE, sources(), path("p.wav")), [&](TEncodeWaitThread &t) {
        if (t.CurrentFile() == 1 && !paused) {
            paused = true;
            t.PauseThread();
            clock.start();
            pausedAt = 0;
            // The timer only fires if an event loop runs while the join waits.
            QTimer::singleShot(400, [&t, &resumedAt, &clock] {
                resumedAt = clock.elapsed();
                t.UnpauseThread();
            });
        } else if (paused && nextProgressAt < 0) {
            nextProgressAt = clock.elapsed();
        }
    });
    // Confirms that the pause branch ran at all.
    ASSERT_EQ(pausedAt, 0);
    EXPECT_GE(nextProgressAt, resumedAt);
    // 350 and not 400 leaves room for timer slack.
    EXPECT_GE(resumedAt, 350);
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(readWavPcm(path("p.wav")), pcm[0] + pcm[1] + pcm[2]);
}

TEST_F(EncodeThreadTest, WmaJoinHoldsEverySource)
{
    const JoinOutcome r = RunJoin(JoinParams(emToWMA, sources(), path("out.wma"), 1));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    EXPECT_EQ(ffprobeCodec(path("out.wma")), QStringLiteral("wmav2"));
    // Total source bytes divided by 176,400 gives seconds, and two one-second gaps are added. The
    // tolerance is 2048 samples.
    const double expected = (pcm[0].size() + pcm[1].size() + pcm[2].size()) / 176400.0 + 2;
    EXPECT_NEAR(ffprobeDuration(path("out.wma")), expected, 2048.0 / 44100);
}

// A final copy that fails is an error, never a success.
TEST_F(EncodeThreadTest, FailedFinalCopyIsReported)
{
    // A plain file with this name means the target's folder cannot be created.
    QFile blocker(path("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = path("notafolder/out.wav");
    const JoinOutcome r = RunJoin(JoinParams(emToWAVE, sources(), target));
    EXPECT_FALSE(r.written);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith("Could not write the joined file. File: " + target));
    ASSERT_EQ(r.items.size(), 1);
    // The single failed item is the output file, not a source.
    EXPECT_EQ(r.items[0].Filename, target);
}

TEST(EncodeErrors, CodesHaveTheirMessages)
{
    EXPECT_EQ(TEncodeThread::ErrorCodeMessage(2), QStringLiteral("The file could not be opened."));
    EXPECT_EQ(TEncodeThread::ErrorCodeMessage(44),
              QStringLiteral("The file uses a codec that's not available/supported."));
    EXPECT_TRUE(TEncodeThread::ErrorCodeMessage(37).contains(QStringLiteral("without a sound device")));
    // Unknown codes get the general text, while code 3 gives an empty text.
    EXPECT_EQ(TEncodeThread::ErrorCodeMessage(-1), QStringLiteral("Some other mystery problem!"));
    EXPECT_TRUE(TEncodeThread::ErrorCodeMessage(3).isEmpty());
}

TEST(UniqueFilename, CopyOfThenNumbered)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a b.wav");
    // The first free name is "Copy of", then "Copy (n) of" counting up from 1 while a file with
    // that name exists. Each temporary QFile creates the file and closes it again.
    EXPECT_EQ(TVexaClassHelper::GetUniqueFilename(name), dir.filePath("Copy of a b.wav"));
    QFile(dir.filePath("Copy of a b.wav")).open(QIODevice::WriteOnly);
    EXPECT_EQ(TVexaClassHelper::GetUniqueFilename(name), dir.filePath("Copy (1) of a b.wav"));
    QFile(dir.filePath("Copy (1) of a b.wav")).open(QIODevice::WriteOnly);
    EXPECT_EQ(TVexaClassHelper::GetUniqueFilename(name), dir.filePath("Copy (2) of a b.wav"));
}

} // namespace

namespace {

// An encoder that dies while it is fed fails that source with the texts the
// user knows, and the error does not pass as a finished join.
TEST_F(EncodeThreadTest, EncoderDyingMidJoinFailsItsSource)
{
    const QString script = path("dying-encoder");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script reads 100,000 bytes of input, writes a message to stderr and exits with 4, so it
    // dies while it is still being fed.
    f.write("#!/bin/sh\nhead -c 100000 >/dev/null\necho 'out of cheese' >&2\nexit 4\n");
    f.close();
    // Owner execute permission is added so the script can be started as the encoder program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    TEncodeParams p = JoinParams(emToMP3, sources(), path("dead.mp3"));
    p.MP3EncodeParams.LameLocation = script;
    p.MP3EncodeParams.LamePreset = QStringLiteral("-b 128");
    const JoinOutcome r = RunJoin(p);
    ASSERT_GE(r.errors.size(), 2);
    // The pipe may hold the rest of the first source; the death shows at the latest with the second.
    const QString all = r.errors.join('\n');
    EXPECT_TRUE(all.contains("The encoder is not running. File: " + path("s0.wav")) ||
                all.contains("The encoder is not running. File: " + path("s1.wav")))
        << all.toStdString();
    // The encoder's stderr text is passed on in the errors.
    EXPECT_TRUE(r.errors.join('\n').contains("out of cheese"));
    ASSERT_FALSE(r.items.isEmpty());
    EXPECT_EQ(r.items[0].Error, QStringLiteral("The encoder is not running"));
    EXPECT_FALSE(r.written);
    // The failed join leaves no output file behind.
    EXPECT_FALSE(QFile::exists(path("dead.mp3")));
}

// A stopped join does not hang on an encoder that takes no more input.
TEST_F(EncodeThreadTest, CancelDoesNotWaitForAStuckEncoder)
{
    const QString script = path("stuck-encoder");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep, which never reads its input, so writes to it block once
    // the pipe is full.
    f.write("#!/bin/sh\nexec sleep 600\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // Long enough that the pipe fills up.
    ASSERT_TRUE(writeWav(path("long.wav"), tonePcm(44100, 2, 5.0), 44100, 2));
    TEncodeParams p = JoinParams(emToMP3, {path("long.wav"), path("s1.wav")}, path("stuck.mp3"));
    p.MP3EncodeParams.LameLocation = script;
    bool scheduled = false;
    // The stop is scheduled only once, 500 ms after the first progress. Because the timer's
    // context object is t, the timer is dropped if t is destroyed first.
    const JoinOutcome r = RunJoin(p, [&scheduled](TEncodeWaitThread &t) {
        if (!scheduled)
            QTimer::singleShot(500, &t, [&t] { t.TerminateThread(); });
        scheduled = true;
    });
    // The join must end even though the encoder never exits by itself.
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(path("stuck.mp3")));
}

// A custom parameter text with quotes reaches the encoder as the user wrote it.
TEST_F(EncodeThreadTest, CustomTextReachesTheEncoderAsWritten)
{
    if (!haveTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    TEncodeParams p = JoinParams(emToMP3, sources(), path("custom.mp3"));
    p.MP3EncodeParams.LameLocation = binDir() + "/Encoders/lame";
    // The quoted titles hold ";", "&" and an apostrophe; each must reach lame as one argument.
    p.MP3EncodeParams.LamePreset = QStringLiteral("-b 96 --tt \"Two Words; & more\" --ta \"it's\"");
    const JoinOutcome r = RunJoin(p);
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    // The output's ID3 tags are read with Python mutagen, which prints the title and artist on
    // separate lines.
    const ToolResult tags =
        run(QStringLiteral("/usr/bin/python3"), {"-c",
                                                 "import sys, mutagen.easyid3 as e; t = e.EasyID3(sys.argv[1]); "
                                                 "print(t['title'][0]); print(t['artist'][0])",
                                                 path("custom.mp3")});
    EXPECT_EQ(tags.out, QByteArray("Two Words; & more\nit's\n"));
}

} // namespace
