// The join without re-encoding through the job machinery it shares with the
// encoder join: boundaries, progress, cancel, and the offer to re-encode.
#include "join/framecopythread.h"
#include "core/format.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "join/joincommand.h"
#include "jointestutil.h"
#include "testsupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;

namespace {

// Each test starts from MP3s that lame makes from generated tones in a temporary folder; without
// lame the tests are skipped.
class FrameCopyThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!haveTool("lame"))
            GTEST_SKIP() << "lame is needed for the sources";
        // 7 s: more than one progress point (256 frames) per source.
        const struct {
            const char *name;
            int rate;
            double seconds;
        } sources[] = {{"a.mp3", 44100, 7.0}, {"b.mp3", 44100, 2.0}, {"c48.mp3", 48000, 1.0}};
        // Each source gets its own seed, so the tones differ and the intermediate WAVs are named
        // 1.wav to 3.wav; the third test uses 1.wav as a source that is not Layer 3.
        int seed = 1;
        for (const auto &s : sources) {
            const QString wav = dir.filePath(QStringLiteral("%1.wav").arg(seed));
            ASSERT_TRUE(writeWav(wav, tonePcm(s.rate, 2, s.seconds, seed++), s.rate, 2));
            ASSERT_EQ(run("lame", {"--quiet", "-b", "128", wav, dir.filePath(s.name)}).exitCode, 0);
        }
    }
    // Starts from the shared join parameters for MP3 and switches them to copying frames; ASilence
    // becomes the silence between tracks, 1 for one second in the first test.
    TEncodeParams copyParams(const QStringList &ASources, const QString &AOutput, int ASilence = 0) const
    {
        TEncodeParams p = JoinParams(emToMP3, ASources, AOutput, ASilence);
        p.MP3EncodeParams.JoinWithoutReencoding = true;
        return p;
    }
    QTemporaryDir dir;
};

TEST_F(FrameCopyThreadTest, BoundariesAreFrameExactWithWholeSilentFrames)
{
    const QString out = dir.filePath("j.mp3");
    QList<double> seconds;
    bool copied = false;
    AudioLibrary::Init();
    QEventLoop loop;
    // Drives the thread directly rather than through RunJoin so the terminate callback can read
    // the source lengths and the worker log.
    auto *thread = new TEncodeWaitThread(copyParams({dir.filePath("a.mp3"), dir.filePath("b.mp3")}, out, 1));
    int progress = 0;
    // A 7-second source is about 268 frames of 1152, more than the 256 per point, so more than one
    // call shows progress was reported within it.
    thread->SetThreadMethod([&] { ++progress; });
    thread->SetOnTerminate([&](TEncodeWaitThread *w) {
        seconds = w->SourceSeconds();
        copied = !w->WorkerLog().filter(QStringLiteral("without re-encoding")).isEmpty();
        loop.quit();
    });
    thread->start();
    // If the join hangs, this timer ends the loop and the empty seconds list fails the size check.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_TRUE(copied);
    EXPECT_GT(progress, 1);
    ASSERT_EQ(seconds.size(), 2);
    // lame's encoder delay is 576 samples; 1 s of silence is 38 frames of 1152.
    const qint64 first = std::llround(seconds[0] * 44100) + 576;
    EXPECT_EQ(first % 1152, 0) << first;
    // Allows two frames, about 0.052 s, either way.
    EXPECT_NEAR(seconds[0], 7.0 + 38 * 1152 / 44100.0, 2 * 1152 / 44100.0);
    // 44100 / 1152 ≈ 38.3, so one second of silence is 38 whole frames.
    EXPECT_EQ(TFrameCopyThread::SilentFrames(1, 44100, 1152), 38);
    EXPECT_TRUE(QFile::exists(out));
}

TEST_F(FrameCopyThreadTest, CancelLeavesTheChosenFileUnwritten)
{
    const QString out = dir.filePath("never.mp3");
    // Cancels on the first progress call, so the join ends with nothing written.
    const JoinOutcome r = RunJoin(copyParams({dir.filePath("a.mp3"), dir.filePath("b.mp3")}, out),
                                  [](TEncodeWaitThread &t) { t.TerminateThread(); });
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(FrameCopyThreadTest, ASourceThatDoesNotQualifyIsNamed)
{
    EXPECT_TRUE(TFrameCopyThread::CheckSources({dir.filePath("a.mp3"), dir.filePath("b.mp3")}).isEmpty());
    // The texts are the language file's (the command-line test reads them whole).
    const QString other = QDir::toNativeSeparators(dir.filePath("c48.mp3"));
    // A 48 kHz source is named with native separators, its rate and the first source's rate
    // formatted without decimals.
    EXPECT_EQ(TFrameCopyThread::CheckSources({dir.filePath("a.mp3"), dir.filePath("c48.mp3")}),
              Format(Text(TMiscText::CopyJoinOtherRate),
                     {other, Format(QStringLiteral("%.0n"), {48000.0}), Format(QStringLiteral("%.0n"), {44100.0})}));
    EXPECT_EQ(TFrameCopyThread::CheckSources({dir.filePath("a.mp3"), dir.filePath("1.wav")}),
              Format(Text(TMiscText::CopyJoinNotLayer3), {QDir::toNativeSeparators(dir.filePath("1.wav"))}));
}

// In the window the join offers to re-encode instead; "No" joins nothing.
TEST_F(FrameCopyThreadTest, TheWindowOffersReencodingInstead)
{
    AudioLibrary::Init();
    QStringList questions;
    bool answer = false;
    JoinCommand::Callbacks c;
    c.AskYesNo = [&](const QString &q) {
        questions << q;
        return answer;
    };
    c.ChooseOutputFile = [&](const QString &, const QString &, const QString &) { return dir.filePath("r.mp3"); };
    JoinCommand join(c);
    join.ActiveEncoderMode = emToMP3;
    join.WarnMixedFileModes = false;
    join.Rows = {dir.filePath("a.mp3"), dir.filePath("c48.mp3")};
    join.Settings.MP3EncodeParams.JoinWithoutReencoding = true;
    join.Settings.MP3EncodeParams.EncodeInCBR = true;
    join.Settings.MP3EncodeParams.CBRPreset = 1;
    join.EncoderFolder = binDir() + QStringLiteral("/Encoders/");
    // Answered No, the command stops after one question and writes nothing.
    EXPECT_FALSE(join.JoinActionExecute());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(
        questions[0].startsWith(TFrameCopyThread::CheckSources({dir.filePath("a.mp3"), dir.filePath("c48.mp3")})));
    EXPECT_TRUE(questions[0].endsWith(Text(TMiscText::CopyJoinOfferReencoding)));
    EXPECT_FALSE(QFile::exists(dir.filePath("r.mp3")));

    // Answered Yes, the same rows are joined by re-encoding, and the command signals JoinFinished
    // when done.
    answer = true;
    QEventLoop loop;
    QObject::connect(&join, &JoinCommand::JoinFinished, &loop, &QEventLoop::quit);
    ASSERT_TRUE(join.JoinActionExecute());
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(join.LastOutputWritten());
    EXPECT_FALSE(join.LastJoinedWithoutReencoding());
}

} // namespace
