/*
 * Drives JoinCommand through its callbacks, with a Recorder in place of the dialogs and the
 * progress window, on two half-second WAV tones. The tests cover refusals before any join starts
 * (too few rows, a blank chosen name, an output that is a row or cannot be written, a mixed-type
 * list), a full run, and cancelling with and without a question. JoinActionExecute returns false
 * when it stops before joining and true once a join is running; results are read only after
 * JoinFinished ends the local event loop.
 */
#include "join/joincommand.h"
#include "platform/audiolibrary.h"
#include "testsupport.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// A test sets answer and chosen first: every AskYesNo call returns answer, and the save dialog
// returns chosen.
struct Recorder {
    QStringList errors;
    QStringList questions;
    bool answer = true;
    QString chosen;
    QStringList dialogArgs;
    int progressUpdates = 0;
    int closed = 0;
    QString afterJoin;
    QString caption;

    // The lambdas capture this, so the Recorder must outlive the JoinCommand built from them.
    JoinCommand::Callbacks callbacks()
    {
        JoinCommand::Callbacks c;
        c.ShowError = [this](const QString &t) { errors << t; };
        c.AskYesNo = [this](const QString &q) {
            questions << q;
            return answer;
        };
        c.ChooseOutputFile = [this](const QString &name, const QString &ext, const QString &filter) {
            dialogArgs = {name, ext, filter};
            return chosen;
        };
        // Only the last caption is kept; progressUpdates counts every change.
        c.ProgressChanged = [this](const JoinProgressView &v) {
            ++progressUpdates;
            caption = v.Caption;
        };
        c.ProgressClosed = [this] { ++closed; };
        c.AfterJoin = [this](const QString &f) { afterJoin = f; };
        return c;
    }
};

class JoinCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AudioLibrary::Init();
        ASSERT_TRUE(dir.isValid());
        // Both rows are the same 0.5 s stereo 44.1 kHz tone, so a join of both holds twice its
        // PCM.
        for (const char *n : {"a.wav", "b.wav"})
            ASSERT_TRUE(writeWav(dir.filePath(n), tonePcm(44100, 2, 0.5), 44100, 2));
    }
    QTemporaryDir dir;
};

TEST_F(JoinCommandTest, StopsBeforeJoiningWhenTheListOrNameIsMissing)
{
    Recorder rec;
    JoinCommand join(rec.callbacks());
    join.ActiveEncoderMode = emToWAVE;
    join.Rows = {dir.filePath("a.wav")};
    // With one row the command shows an error without opening the save dialog.
    EXPECT_FALSE(join.JoinActionExecute());
    EXPECT_EQ(rec.errors.size(), 1);
    EXPECT_TRUE(rec.dialogArgs.isEmpty());

    // Cancelled save dialog.
    join.Rows << dir.filePath("b.wav");
    // A name of only spaces counts as a cancelled dialog; the dialog was still offered joined.wav,
    // .wav and a filter ending in |*.wav.
    rec.chosen = QStringLiteral("   ");
    EXPECT_FALSE(join.JoinActionExecute());
    EXPECT_EQ(rec.errors.size(), 2);
    ASSERT_EQ(rec.dialogArgs.size(), 3);
    EXPECT_EQ(rec.dialogArgs[0], QStringLiteral("joined.wav"));
    EXPECT_EQ(rec.dialogArgs[1], QStringLiteral(".wav"));
    EXPECT_TRUE(rec.dialogArgs[2].startsWith(QStringLiteral("Wave ")));
    EXPECT_TRUE(rec.dialogArgs[2].endsWith(QStringLiteral("|*.wav")));
}

TEST_F(JoinCommandTest, MixedLosslessAndLossyAsksFirst)
{
    const QStringList mixed = {"x.flac", "y.MP3"};
    const QStringList lossless = {"x.flac", "y.WAV", "z.ape", "w.wv"};
    int asked = 0;
    auto no = [&asked](const QString &q) {
        ++asked;
        EXPECT_EQ(q, QStringLiteral("Mixed file types. Continue?"));
        return false;
    };
    // Only the list mixing lossless and lossy types asks; the all-lossless and all-lossy lists
    // never call no, so asked ends at 1.
    EXPECT_FALSE(JoinCommand::ConfirmMixedFileTypes(mixed, no));
    EXPECT_TRUE(JoinCommand::ConfirmMixedFileTypes(lossless, no));
    EXPECT_TRUE(JoinCommand::ConfirmMixedFileTypes({"a.mp3", "b.ogg"}, no));
    EXPECT_EQ(asked, 1);

    // With the warning off, a mixed list is joined without a question.
    Recorder rec;
    rec.chosen = dir.filePath("out.wav");
    JoinCommand join(rec.callbacks());
    join.ActiveEncoderMode = emToWAVE;
    // b.mp3 does not exist here, yet with the warning off the join runs to JoinFinished.
    join.Rows = {dir.filePath("a.wav"), dir.filePath("b.mp3")};
    join.WarnMixedFileModes = false;
    QEventLoop loop;
    QObject::connect(&join, &JoinCommand::JoinFinished, &loop, &QEventLoop::quit);
    ASSERT_TRUE(join.JoinActionExecute());
    loop.exec();
    EXPECT_TRUE(rec.questions.isEmpty());
}

// A full run through the command: progress, completion, errors shown once,
// then the follow-up steps; a path listed twice is joined once.
TEST_F(JoinCommandTest, JoinRunsToTheFollowUpSteps)
{
    Recorder rec;
    rec.chosen = dir.filePath("joined.wav");
    JoinCommand join(rec.callbacks());
    join.ActiveEncoderMode = emToWAVE;
    // a.wav twice, a missing file and b.wav: the repeat is joined once and the missing file adds
    // nothing, so the result holds exactly two tones.
    join.Rows = {dir.filePath("a.wav"), dir.filePath("a.wav"), dir.filePath("missing.wav"), dir.filePath("b.wav")};
    QEventLoop loop;
    QObject::connect(&join, &JoinCommand::JoinFinished, &loop, &QEventLoop::quit);
    ASSERT_TRUE(join.JoinActionExecute());
    // The join runs on after JoinActionExecute returns.
    EXPECT_TRUE(join.IsRunning());
    loop.exec();
    EXPECT_FALSE(join.IsRunning());
    EXPECT_GT(rec.progressUpdates, 1);
    EXPECT_EQ(rec.closed, 1);
    ASSERT_EQ(rec.errors.size(), 1); // one box with both lines of the missing file
    // The missing file's two lines are joined with CRLF in one message.
    EXPECT_EQ(rec.errors[0].split(QStringLiteral("\r\n")).size(), 2);
    EXPECT_EQ(rec.afterJoin, dir.filePath("joined.wav"));
    EXPECT_TRUE(join.LastOutputWritten());
    EXPECT_EQ(readWavPcm(dir.filePath("joined.wav")).size(), 2 * tonePcm(44100, 2, 0.5).size());
}

TEST_F(JoinCommandTest, CancelAnsweredNoGoesOnAndYesStops)
{
    Recorder rec;
    rec.chosen = dir.filePath("c.wav");
    JoinCommand join(rec.callbacks());
    join.ActiveEncoderMode = emToWAVE;
    join.Rows = {dir.filePath("a.wav"), dir.filePath("b.wav")};
    QEventLoop loop;
    QObject::connect(&join, &JoinCommand::JoinFinished, &loop, &QEventLoop::quit);
    // StopThreadActionExecute asks first; answered No, the join is not aborted and reaches its
    // follow-up step.
    rec.answer = false;
    ASSERT_TRUE(join.JoinActionExecute());
    join.StopThreadActionExecute();
    EXPECT_FALSE(join.Aborted());
    loop.exec();
    EXPECT_EQ(rec.afterJoin, dir.filePath("c.wav"));

    // Cleared so that an empty value shows the follow-up was skipped.
    rec.afterJoin.clear();
    rec.answer = true;
    ASSERT_TRUE(join.JoinActionExecute());
    join.StopThreadActionExecute();
    EXPECT_TRUE(join.Aborted());
    loop.exec();
    EXPECT_TRUE(rec.afterJoin.isEmpty()); // no follow-up after a cancel

    // Stopped without a question (the program is asked to end): the same end.
    rec.questions.clear();
    ASSERT_TRUE(join.JoinActionExecute());
    // AbortJoin stops without asking and ends the same way as a Yes.
    join.AbortJoin();
    EXPECT_TRUE(join.Aborted());
    loop.exec();
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_TRUE(rec.afterJoin.isEmpty());
    EXPECT_FALSE(join.LastOutputWritten());
}

// The joined file may not be one of the rows under another name, nor go into
// a folder that cannot take it; both are found before anything is encoded.
TEST_F(JoinCommandTest, AnOutputThatIsARowOrUnwritableIsRefusedFirst)
{
    // link.wav links to a.wav and same links to the folder itself, so each of the three names
    // reaches a.wav by another path.
    ASSERT_TRUE(QFile::link(dir.filePath("a.wav"), dir.filePath("link.wav")));
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("same")));
    // Kept to show that a.wav is unchanged after the refusals.
    const QByteArray original = readWavPcm(dir.filePath("a.wav"));
    for (const char *name : {"link.wav", "same/a.wav", "same/../a.wav"}) {
        SCOPED_TRACE(name);
        Recorder rec;
        rec.chosen = dir.filePath(QString::fromLatin1(name));
        JoinCommand join(rec.callbacks());
        join.ActiveEncoderMode = emToWAVE;
        join.Rows = {dir.filePath("a.wav"), dir.filePath("b.wav")};
        EXPECT_FALSE(join.JoinActionExecute());
        EXPECT_EQ(rec.errors.size(), 1); // its text: tests/e2e and the window's tests
        // No progress means the refusal came before any encoding.
        EXPECT_EQ(rec.progressUpdates, 0);
    }
    EXPECT_EQ(readWavPcm(dir.filePath("a.wav")), original);
    // A new name beside the rows is fine; a folder that is missing is not.
    EXPECT_TRUE(JoinCommand::CheckOutputFile(dir.filePath("new.wav"), {dir.filePath("a.wav")}).isEmpty());
    // An empty message means the output is accepted.
    EXPECT_FALSE(JoinCommand::CheckOutputFile(dir.filePath("missing/new.wav"), {dir.filePath("a.wav")}).isEmpty());
}

} // namespace
