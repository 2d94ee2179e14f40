/*
 * Tests DecodeStream against files generated during the run. It checks exact PCM from WAV and the
 * announced versus decoded length of compressed formats. It also checks conversion to another rate
 * and channel count, the error codes of failed opens, and reading every sample file. Each test
 * starts AudioLibrary and a temporary directory in SetUp. The readAll helper pulls fixed-size
 * blocks until the stream stops reporting itself active.
 */
#include "platform/decodestream.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class DecodeStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AudioLibrary::Init());
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Appends exactly the n bytes each Read returns. It relies on IsActive turning false at the
    // end of the stream, or it would loop forever.
    static QByteArray readAll(DecodeStream &s, qint64 block = 20000)
    {
        QByteArray all;
        QByteArray buffer(block, Qt::Uninitialized);
        while (s.IsActive()) {
            const qint64 n = s.Read(buffer.data(), block);
            all.append(buffer.constData(), n);
        }
        return all;
    }

    QTemporaryDir dir;
};

TEST_F(DecodeStreamTest, WavDecodesToTheSamePcmWithExactLength)
{
    // 1.5 s of 44100 Hz stereo is 66150 frames of 4 bytes, which is 264600 bytes. Length, the
    // decoded bytes and the final Position must all equal that.
    const QByteArray pcm = tonePcm(44100, 2, 1.5, 1);
    ASSERT_TRUE(writeWav(path("a.wav"), pcm, 44100, 2));
    auto s = DecodeStream::Open(path("a.wav"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Format(), (PcmFormat{44100, 2}));
    EXPECT_EQ(s->Length(), pcm.size());
    EXPECT_EQ(readAll(*s, 1000), pcm);
    EXPECT_EQ(s->Position(), pcm.size());
    EXPECT_FALSE(s->IsActive());
    // 176400 bytes is one second: 44100 frames × 2 channels × 2 bytes.
    EXPECT_DOUBLE_EQ(s->BytesToSeconds(176400), 1.0);
}

// Container durations of these formats are estimates; the stream counts its
// packets so the length is known before decoding, and matches what decodes.
TEST_F(DecodeStreamTest, LengthOfCompressedSourcesMatchesDecodedBytes)
{
    const QByteArray pcm = tonePcm(44100, 2, 3.3, 2);
    const struct {
        const char *name;
        QStringList args;
    } cases[] = {
        {"cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"}},
        {"vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}},
        {"a.ogg", {"-c:a", "libvorbis"}},
        {"a.flac", {"-c:a", "flac"}},
        {"a.m4a", {"-c:a", "aac"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ffmpegEncode(pcm, 44100, 2, path(c.name), c.args));
        auto s = DecodeStream::Open(path(c.name));
        ASSERT_TRUE(s);
        const qint64 announced = s->Length();
        const QByteArray decoded = readAll(*s);
        // Within one frame of the truth before decoding, exact afterwards.
        EXPECT_NEAR(static_cast<double>(announced), static_cast<double>(decoded.size()), 1152.0 * 4);
        EXPECT_EQ(s->Length(), decoded.size());
    }
}

TEST_F(DecodeStreamTest, ConvertsToAnotherRateAndChannelCount)
{
    // Two seconds of 22050 Hz mono is 88200 bytes. At 44100 Hz stereo the same time is 2 × 176400
    // = 352800 bytes, which Length must announce before any read.
    const QByteArray pcm = tonePcm(22050, 1, 2.0, 0);
    ASSERT_TRUE(writeWav(path("m.wav"), pcm, 22050, 1));
    auto s = DecodeStream::Open(path("m.wav"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SourceFormat(), (PcmFormat{22050, 1}));
    ASSERT_TRUE(s->SetOutputFormat(PcmFormat{44100, 2}));
    EXPECT_EQ(s->Length(), 2 * 176400);
    const QByteArray out = readAll(*s);
    // Resampling may lose or add up to 64 stereo frames, which is 256 bytes.
    EXPECT_NEAR(static_cast<double>(out.size()), 2.0 * 176400, 4 * 64);
    // Mono arrives on both sides at full level.
    const auto *samples = reinterpret_cast<const qint16 *>(out.constData());
    int peak = 0;
    // Steps over left/right pairs of 16-bit samples. Both sides must be equal, and the left side's
    // peak is tracked.
    for (qsizetype i = 0; i + 1 < out.size() / 2; i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]);
        peak = qMax(peak, qAbs(static_cast<int>(samples[i])));
    }
    // The tone is generated at an amplitude of 12000. A peak above 11000 shows that mono was
    // copied to each side and not halved.
    EXPECT_GT(peak, 11000);
    // The format is fixed once reading has begun.
    EXPECT_FALSE(s->SetOutputFormat(PcmFormat{48000, 2}));
}

TEST_F(DecodeStreamTest, OpenFailuresGiveTheirCodes)
{
    QFile garbage(path("garbage.mp3"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(5000, 'x'));
    garbage.close();
    QFile empty(path("empty.wav"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A directory named like a WAV file must fail at open just as a missing file does.
    QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));

    const struct {
        const char *name;
        int code;
    } cases[] = {
        {"missing.wav", aeFileOpen},
        {"folder.wav", aeFileOpen},
        {"garbage.mp3", aeFileForm},
        {"empty.wav", aeFileForm},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeStream::Open(path(c.name)));
        EXPECT_EQ(AudioLibrary::LastError(), c.code);
    }
}

TEST_F(DecodeStreamTest, CorpusFilesOpenOrFailCleanly)
{
    // The sample files of tests/data, and the shared corpus when it is there.
    QByteArray buffer(20000, Qt::Uninitialized);
    // Any file may fail to open, as long as it sets an error code. A file that opens must decode
    // to its end, with the bytes read adding up to the final Position.
    for (const QString &file : realWorldFiles()) {
        SCOPED_TRACE(file.toStdString());
        auto s = DecodeStream::Open(file);
        if (!s) {
            EXPECT_NE(AudioLibrary::LastError(), aeOK);
            continue;
        }
        qint64 total = 0;
        // The cap of 100000 reads turns a stream that never ends into a failed check rather than a
        // hung test.
        for (int guard = 0; s->IsActive() && guard < 100000; ++guard)
            total += s->Read(buffer.data(), buffer.size());
        EXPECT_FALSE(s->IsActive());
        EXPECT_EQ(total, s->Position());
    }
}

} // namespace
