// Analysis runs: worker and wait threads, results per file, stop, pass/fail list, FLAC test.
#include "analysertestutil.h"

#include "analyser/mp3analyzethread.h"
#include "analyser/mpeganalyzerun.h"
#include "analyser/mpegcheckerobject.h"
#include "core/plixglobal.h"
#include "core/plixsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace analysertest;

namespace {

// A fixture that also takes the FLAC decoder's path from the session, so each run can test FLAC
// files.
class AnalyserRunTest : public TAnalyserTest
{
protected:
    void SetUp() override
    {
        TAnalyserTest::SetUp();
        flacPath = PlixGlobal()->Session()->FLACPath();
    }
    // A real FLAC file and a copy with damaged audio.
    bool makeFlac(QString &AGood, QString &ADamaged)
    {
        // Without the flac tool no FLAC file can be made, and the caller skips the test.
        if (!testsupport::haveTool(QStringLiteral("flac")))
            return false;
        const QString wav = dir.filePath(QStringLiteral("tone.wav"));
        AGood = dir.filePath(QStringLiteral("tone.flac"));
        // A 3-second 44.1 kHz stereo tone is written as WAV and encoded quietly (-s), overwriting
        // any old output (-f).
        if (!testsupport::writeWav(wav, testsupport::tonePcm(44100, 2, 3.0), 44100, 2) ||
            testsupport::run(QStringLiteral("flac"), {"-s", "-f", wav, "-o", AGood}).exitCode != 0)
            return false;
        QByteArray data = fixtures::readFile(AGood);
        // XORs 64 bytes from the middle of the file with 0xA5. This damages audio frames while
        // leaving the stream header at the start untouched.
        for (qsizetype i = data.size() / 2; i < data.size() / 2 + 64; ++i)
            data[i] = char(data[i] ^ 0xA5);
        ADamaged = write(QStringLiteral("damaged.flac"), data);
        return true;
    }

    QString flacPath;
};

} // namespace

TEST_F(AnalyserRunTest, EveryFileGetsItsResultAndTheRunGoesOn)
{
    // Bitrate index 9 is 128 kbit/s, which makes each frame 417 bytes without padding. Frame 30's
    // header therefore starts at 30 * 417 = 12510.
    QByteArray broken = Frames(60);
    BreakHeader(broken, 30 * 417);
    QByteArray twoRates;
    // 40 frames alternating between indices 10 and 9, mixing two bitrates without any VBR header.
    for (int i = 0; i < 40; ++i)
        twoRates += Frames(1, i % 2 ? 9 : 10);
    // The files in the order of the expected ratings and pass/fail list below.
    const QStringList files = {write("clean.mp3", Frames(60)), write("empty.mp3", QByteArray()),
                               write("broken.mp3", broken), write("garbage.mp2", QByteArray(9000, char(0x33))),
                               write("tworates.mp3", twoRates)};
    TMPEGAnalyzeRun run(flacPath, nullptr);
    for (const QString &f : files)
        EXPECT_TRUE(run.AddFileCallback(f, 0));
    // A missing file and a WAV file are refused, so the Progress callback sees 5 files, not 7.
    EXPECT_FALSE(run.AddFileCallback(dir.filePath("missing.mp3"), 0));
    EXPECT_FALSE(run.AddFileCallback(write("sound.wav", "RIFF"), 0));

    QList<int> progress;
    // Progress gives an index into the added files; the check below expects each file once, in
    // order.
    QObject::connect(&run, &TMPEGAnalyzeRun::Progress, [&](int AIterator, int AMax, const QString &AFile) {
        EXPECT_EQ(AMax, files.size());
        EXPECT_EQ(AFile, files.at(AIterator));
        progress << AIterator;
    });
    ASSERT_TRUE(run.ScanFilesAndWait());
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3, 4}));

    // Clean file good, empty file bad, one broken header medium, garbage bad, two bitrates medium.
    const TQualityRating expected[] = {qrGood, qrBad, qrMedium, qrBad, qrMedium};
    ASSERT_EQ(run.Nodes().size(), files.size());
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(run.Nodes().at(i).Quality, expected[i]) << files.at(i).toStdString();
    const TMPEGNode &brokenNode = run.Nodes().at(2);
    // One overwritten header counts as exactly one sync error.
    EXPECT_EQ(brokenNode.SyncErrors, 1u);
    EXPECT_TRUE(brokenNode.Report.endsWith(QLatin1String("</Analysis>")));
    ASSERT_GE(brokenNode.BRCIndex, 0);
    // BRCIndex points into BitrateList; the broken file's first bitrate entry is 128 kbit/s.
    EXPECT_EQ(run.BitrateList().at(brokenNode.BRCIndex).NumberList.first().Number, 128);
    EXPECT_TRUE(run.Nodes().at(1).NullFile);
    EXPECT_TRUE(run.Nodes().at(4).IsVBRButNotDetected); // two bitrates: score 0, yet medium
    EXPECT_FALSE(run.Nodes().at(4).CBRButVBR);

    TIntegerList passFail;
    run.GetResultAsList(passFail);
    // Only the good file passes (0); every other rating, medium included, counts as a failure (1).
    EXPECT_EQ(passFail, (TIntegerList{0, 1, 1, 1, 1}));
}

TEST_F(AnalyserRunTest, AFileThatCannotBeReadIsNotScannedWithItsReason)
{
    QList<TBitrateItem> bitrates;
    QList<TMPEGAnalyzeItem> results;
    // A worker with no FLAC decoder and empty result lists, used only to call CheckFile and
    // QualityOf directly.
    TMP3AnalyzeThread worker({}, &bitrates, &results);
    TMPEGAnalyzeItem item;
    worker.CheckFile(dir.filePath(QStringLiteral("vanished.mp3")), item);
    EXPECT_EQ(item.Item.Quality, qrNotScanned);
    EXPECT_FALSE(item.Item.ErrorText.isEmpty());
    // A folder with an audio file's name cannot be opened either.
    QDir(dir.path()).mkdir(QStringLiteral("folder.mp3"));
    worker.CheckFile(dir.filePath(QStringLiteral("folder.mp3")), item);
    EXPECT_EQ(item.Item.Quality, qrNotScanned);
    // Equal rating texts: the first in the order good, medium, poor, bad wins.
    EXPECT_EQ(worker.QualityOf(TMPEGCheckerObject::RatingText(0)), qrGood);
    EXPECT_EQ(worker.QualityOf(QString()), qrNotScanned);
}

TEST_F(AnalyserRunTest, StoppedRunLeavesEveryRowAsItWas)
{
    TMPEGAnalyzeRun run(flacPath, nullptr);
    // Six files of 300 frames each, so that the run is still busy when the first Progress stops
    // it.
    for (int i = 0; i < 6; ++i)
        run.AddFileCallback(write(QStringLiteral("f%1.mp3").arg(i), Frames(300)), 0);
    int calls = 0;
    QObject::connect(&run, &TMPEGAnalyzeRun::Progress, [&](int, int, const QString &) {
        ++calls;
        // Stopping from inside the first Progress call must end the run before any file gets a
        // result.
        run.TerminateThread();
    });
    EXPECT_FALSE(run.ScanFilesAndWait());
    EXPECT_TRUE(run.ScanAborted());
    // The count of 1 shows that no further file was reported after the stop.
    EXPECT_EQ(calls, 1);
    for (const TMPEGNode &node : run.Nodes())
        EXPECT_EQ(node.Quality, qrNotScanned);
    TIntegerList passFail;
    run.GetResultAsList(passFail);
    // Unscanned rows count as failures: six entries, each 1.
    EXPECT_EQ(passFail, TIntegerList(6, 1));

    // A run destroyed while it works stops and is waited for.
    auto running = std::make_unique<TMPEGAnalyzeRun>(flacPath, nullptr);
    for (int i = 0; i < 6; ++i)
        running->AddFileCallback(dir.filePath(QStringLiteral("f%1.mp3").arg(i)), 0);
    // ScanFiles starts the work without waiting; a second call while the run is busy is refused.
    EXPECT_TRUE(running->ScanFiles());
    EXPECT_FALSE(running->ScanFiles());
    // Destroying the run while it works must stop and wait for its threads; the test only needs
    // this to return.
    running.reset();
}

TEST_F(AnalyserRunTest, FLACFilesAreTested)
{
    QString good, damaged;
    if (!makeFlac(good, damaged))
        GTEST_SKIP() << "flac is not installed";
    QByteArray truncated = fixtures::readFile(good);
    // Keeps the first two thirds of the good file, cutting the stream short.
    const QString cut = write(QStringLiteral("cut.flac"), truncated.left(truncated.size() * 2 / 3));

    TMPEGAnalyzeRun run(flacPath, nullptr);
    // flacPath has to point to a working decoder, or every FLAC result below would be meaningless.
    ASSERT_TRUE(run.FLACDecoderExists());
    for (const QString &f : {good, damaged, cut})
        EXPECT_TRUE(run.AddFileCallback(f, 0));
    ASSERT_TRUE(run.ScanFilesAndWait());
    EXPECT_EQ(run.Nodes().at(0).Quality, qrGood);
    EXPECT_FALSE(run.Nodes().at(0).HasFLACError);
    // Both the damaged and the cut copy must be rated bad, with the decoder's error and state
    // filled in.
    for (int i = 1; i < 3; ++i) {
        const TMPEGNode &node = run.Nodes().at(i);
        EXPECT_EQ(node.Quality, qrBad) << i;
        EXPECT_TRUE(node.HasFLACError);
        EXPECT_FALSE(node.FLACError.isEmpty());
        EXPECT_FALSE(node.FLACState.isEmpty());
    }

    // Without the FLAC decoder a FLAC file is not taken, and the silent analysis never reads as a pass.
    TMPEGAnalyzeRun without(dir.filePath(QStringLiteral("no-flac-here")), nullptr);
    EXPECT_FALSE(without.AddFileCallback(good, 0));
    EXPECT_TRUE(without.NeedsFLACWarning());
    TIntegerList list;
    // AnalyseFilesSilent reads the FLAC path from the session, so the test switches that path and
    // restores it afterwards.
    PlixGlobal()->Session()->SetFLACPath(dir.filePath(QStringLiteral("no-flac-here")));
    EXPECT_FALSE(TMPEGAnalyzeRun::AnalyseFilesSilent({good}, list));
    // A failed silent analysis leaves the list empty rather than half filled.
    EXPECT_TRUE(list.isEmpty());
    PlixGlobal()->Session()->SetFLACPath(flacPath);
    EXPECT_TRUE(TMPEGAnalyzeRun::AnalyseFilesSilent({good}, list));
    EXPECT_EQ(list, TIntegerList{0});
    EXPECT_TRUE(TMPEGAnalyzeRun::AnalyseFilesSilent({damaged}, list));
    EXPECT_EQ(list, TIntegerList{1});
    // A WAV file is not taken, so the call fails even with a working decoder.
    EXPECT_FALSE(TMPEGAnalyzeRun::AnalyseFilesSilent({dir.filePath(QStringLiteral("tone.wav"))}, list));
    EXPECT_TRUE(list.isEmpty());
}

// The checked-in samples: clean lame streams behind and before tag blocks, one
// with a Xing header, one cut inside its last frame.
TEST_F(AnalyserRunTest, SampleFilesAreRatedAsTheyWereMade)
{
    TMPEGAnalyzeRun run(flacPath, nullptr);
    const QString samples = testsupport::fixturesDir() + QStringLiteral("/audiofile/");
    // All five samples are expected to be good, with no sync errors and no leading bytes.
    for (const char *name :
         {"id3v23-id3v1.mp3", "id3v24-unsync.mp3", "ape-lyrics3.mp3", "vbr-xing.mp3", "truncated.mp3"})
        ASSERT_TRUE(run.AddFileCallback(samples + QLatin1String(name), 0)) << name;
    ASSERT_TRUE(run.ScanFilesAndWait());
    ASSERT_EQ(run.Nodes().size(), 5);
    for (const TMPEGNode &node : run.Nodes()) {
        const QString name = QFileInfo(node.Filename).fileName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(node.Quality, qrGood);
        EXPECT_EQ(node.SyncErrors, 0u);
        EXPECT_EQ(node.LeadingByteCount, 0);
        EXPECT_FALSE(node.BrokenXINGHeader);
        // Only the Xing sample is VBR, and only the truncated one has a bad last frame, yet it
        // still rates good.
        EXPECT_EQ(node.VBRFile, name == QLatin1String("vbr-xing.mp3"));
        EXPECT_EQ(node.BadLastFrame, name == QLatin1String("truncated.mp3"));
    }
}

TEST_F(AnalyserRunTest, RealWorldFilesAllGetAResult)
{
    // The sample files of tests/data, and the shared corpus when it is there.
    TMPEGAnalyzeRun run(flacPath, nullptr);
    // Some of these files may be refused, so the return value of AddFileCallback is not checked.
    for (const QString &file : testsupport::realWorldFiles({"*.mp3", "*.MP3", "*.mp2", "*.flac"}))
        run.AddFileCallback(file, 0);
    // Guards against an empty file set, which would let the loop below pass without checking
    // anything.
    ASSERT_GT(run.FileCount(), 0);
    ASSERT_TRUE(run.ScanFilesAndWait());
    for (const TMPEGNode &node : run.Nodes()) {
        // Every file is rated (damaged ones too); only unreadable ones stay unscanned, with a reason.
        if (node.Quality == qrNotScanned) {
            EXPECT_FALSE(node.ErrorText.isEmpty()) << node.Filename.toStdString();
        }
        // A report that is present must be complete; files without a report are skipped.
        if (!node.Report.isEmpty()) {
            EXPECT_TRUE(node.Report.endsWith(QLatin1String("</Analysis>")));
        }
    }
}
