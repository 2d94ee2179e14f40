// Joining from the main window: the checks and questions before a join, the
// save dialog, the progress window, Cancel, and the summary at the end.
#include "guifixture.h"
#include "testsupport.h"

#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "core/format.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "join/joincommand.h"
#include "ui/mainlistmodel.h"
#include "ui/plixsummaryform.h"
#include "ui/tavlomainform.h"
#include "ui/transcodeprogressform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// What the summary window showed, copied inside the exec hook because the window has been accepted
// and destroyed by the time JoinActionExecute returns. Tests reset it with {} before each join.
struct SummarySeen {
    bool shown = false;
    QString result;
    QString file;
    bool analysisVisible = false;
    QString analysisText;
    bool cueVisible = false;
    bool tagsVisible = false;
    QString tagsText;
    QString chaptersText; // empty while the line is hidden
};

class JoinTest : public GuiFixture
{
protected:
    // The form is destroyed before the base TearDown, so it is gone before Stop runs and before
    // the hooks that capture this fixture are cleared.
    void TearDown() override
    {
        FForm.reset();
        GuiFixture::TearDown();
    }
    void Open(const TTavloMainFormHooks &AHooks = DefaultMainFormHooks())
    {
        FForm = std::make_unique<TTavloMainForm>(AHooks);
        FForm->show();
        // The summary is read and closed at once; every other window runs for real.
        TPlixDialogs::SetExecHook([this](QDialog *ADialog) {
            if (auto *summary = qobject_cast<TPlixSummaryForm *>(ADialog)) {
                // Showing the summary first makes isVisible report the labels' real state; it is
                // then accepted without running its own loop.
                summary->show();
                FSummary.shown = true;
                FSummary.result = summary->ResultLabel()->text();
                FSummary.file = summary->ResultFileEdit()->text();
                FSummary.analysisVisible = summary->AnalysisLabel()->isVisible();
                FSummary.analysisText = summary->AnalysisLabel()->text();
                FSummary.cueVisible = summary->CueLabel()->isVisible();
                FSummary.tagsVisible = summary->TagsLabel()->isVisible();
                FSummary.tagsText = summary->TagsLabel()->text();
                // chaptersText stays empty for a hidden label, which lets tests check for its
                // absence with isEmpty.
                if (summary->ChaptersLabel()->isVisible())
                    FSummary.chaptersText = summary->ChaptersLabel()->text();
                return int(QDialog::Accepted);
            }
            // The progress window is flagged and handed to FOnProgress before its exec, so a
            // callback can schedule actions that fire inside that window's modal loop.
            if (auto *progress = qobject_cast<TTranscodeProgressForm *>(ADialog)) {
                FProgressSeen = true;
                if (FOnProgress)
                    FOnProgress(progress);
            }
            // Every window except the summary, progress included, runs its own modal loop.
            return ADialog->exec();
        });
    }
    void SelectFormat(TEncoderMode AMode)
    {
        // The index comes from the form's own mapping of modes to combo positions, not from a
        // fixed number.
        FForm->findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"))
            ->setCurrentIndex(TTavloMainForm::PositionOfMode(AMode));
    }

    std::unique_ptr<TTavloMainForm> FForm;
    SummarySeen FSummary;
    bool FProgressSeen = false;
    std::function<void(TTranscodeProgressForm *)> FOnProgress;
};

} // namespace

TEST_F(JoinTest, ChecksBeforeTheJoinStopWithTheirMessages)
{
    Open();
    const QString wav = MakeWav(QStringLiteral("a.wav"), 0.2);
    // With a single row the join stops at its first check: exactly one box and no save dialog.
    ASSERT_TRUE(FForm->AddItems({wav}, false));
    FForm->JoinActionExecute();
    EXPECT_EQ(FMessages, QStringList{Misc(35)});
    EXPECT_EQ(FSaveCalls, 0);

    // Lossless and lossy together ask first; No stops without a message.
    const QString mp3 =
        MakeMp3(QStringLiteral("b.mp3"), 0.5, QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("L"), 2000);
    // The first check above has already run when lame is missing.
    if (mp3.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ASSERT_TRUE(FForm->AddItems({mp3}, false));
    FMessages.clear();
    // Answering No to the question must stop the join before the save dialog.
    FAnswer = [](const QString &) { return false; };
    FForm->JoinActionExecute();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("Mixed file types. Continue?")});
    EXPECT_EQ(FSaveCalls, 0);

    // Without the warning there is no question; cancelling the save dialog stops with its message.
    PlixGlobal()->Reg()->SetBoolean(QStringLiteral("WarnMixedFileModes"), false);
    SelectFormat(emToMP3);
    FMessages.clear();
    // An empty FSaveAs makes the save hook behave as a cancelled dialog.
    FSaveAs.clear();
    FForm->JoinActionExecute();
    EXPECT_EQ(FSaveCalls, 1);
    EXPECT_EQ(FSaveDefault, QStringLiteral("joined.mp3"));
    EXPECT_EQ(FMessages, QStringList{Misc(34)});
    EXPECT_FALSE(FSummary.shown);

    // A name that leads to one of the rows (here through a link) is refused
    // before anything is encoded, and the row stays as it was.
    ASSERT_TRUE(QFile::link(mp3, Dir() + QStringLiteral("link.mp3")));
    // The source's bytes before the attempt, compared at the end to show it was not overwritten.
    const QByteArray before = [&] {
        QFile f(mp3);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    FMessages.clear();
    FSaveAs = Dir() + QStringLiteral("link.mp3");
    FForm->JoinActionExecute();
    // The message names the resolved source path, not the link.
    EXPECT_EQ(FMessages, QStringList{Format(Misc(902), {mp3})});
    EXPECT_FALSE(FProgressSeen);
    QFile after(mp3);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(JoinTest, AJoinToMP3EndsInTheSummaryWithTheTagsCueSheetAndAnalysis)
{
    if (!testsupport::haveTool(QStringLiteral("lame")) || !testsupport::haveMutagen())
        GTEST_SKIP() << "lame or python3-mutagen is not installed";
    Open(DefaultMainFormHooks());
    SelectFormat(emToMP3);
    const QStringList sources{MakeWav(QStringLiteral("one.wav"), 1.0, 1), MakeWav(QStringLiteral("two.wav"), 1.5, 2)};
    ASSERT_TRUE(FForm->AddItems(sources, false));
    FForm->findChild<QLineEdit *>(QStringLiteral("TitleEdit"))->setText(QStringLiteral("Both Tones"));
    FForm->findChild<QSpinBox *>(QStringLiteral("TrackEdit"))->setValue(4);
    FForm->findChild<QCheckBox *>(QStringLiteral("PostAnalyseCheckBox"))->setChecked(true);
    // The output goes into a subfolder, so the cue sheet is looked for beside the output and not
    // beside the sources.
    FSaveAs = Dir() + QStringLiteral("out/joined.mp3");
    QDir().mkpath(Dir() + QStringLiteral("out"));
    QStringList labelsSeen;
    // A maximum of 2 on the overall bar matches the two sources.
    FOnProgress = [&labelsSeen](TTranscodeProgressForm *AForm) {
        labelsSeen << AForm->windowTitle();
        EXPECT_EQ(AForm->OverallBar()->maximum(), 2);
        EXPECT_TRUE(AForm->MinimizeButton()->isVisibleTo(AForm));
    };
    const QString titleBefore = FForm->windowTitle();
    FForm->JoinActionExecute();

    EXPECT_TRUE(FProgressSeen);
    // Exactly one progress window for the whole join.
    EXPECT_EQ(labelsSeen, QStringList{Format(Misc(3), {2, QStringLiteral("MP3")})});
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(FSummary.shown);
    EXPECT_EQ(FSummary.result, Format(Misc(36), {2}));
    EXPECT_EQ(FSummary.file, FSaveAs);
    EXPECT_TRUE(FSummary.cueVisible);
    EXPECT_TRUE(FSummary.analysisVisible);
    EXPECT_EQ(FSummary.analysisText, Misc(37)); // a file fresh from the encoder passes the check
    EXPECT_FALSE(FSummary.tagsVisible);
    // A chapter per source, after the tags (which would otherwise replace them).
    EXPECT_EQ(FSummary.chaptersText, Misc(940));
    const QList<testsupport::ProbedChapter> chapters = testsupport::ffprobeChapters(FSaveAs);
    ASSERT_EQ(chapters.size(), 2);
    // The second chapter starts at 1000 ms, the 1.0 s length of the first source, within 1 ms.
    EXPECT_NEAR(chapters[1].start, 1000, 1);
    const QByteArray tags = testsupport::mutagenId3View(FSaveAs);
    EXPECT_TRUE(tags.contains("\"TIT2\": \"Both Tones\"")) << tags.constData();
    EXPECT_TRUE(tags.contains("\"TRCK\": \"4\"")) << tags.constData();
    // The title also reached an ID3v1 tag, next to the ID3v2 TIT2 frame.
    EXPECT_TRUE(tags.contains("\"v1title\": \"Both Tones\"")) << tags.constData();
    QFile cue(Dir() + QStringLiteral("out/joined.cue"));
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QByteArray sheet = cue.readAll();
    EXPECT_TRUE(sheet.contains("FILE \"joined.mp3\" MP3\r\n"));
    EXPECT_EQ(sheet.count("  TRACK "), 2);
    // In cue notation mm:ss:ff, 00:01:00 is 0 minutes, 1 second and 0 frames.
    EXPECT_TRUE(sheet.endsWith("    INDEX 01 00:01:00\r\n")) << sheet.constData(); // the second source starts at 1.0 s
    EXPECT_EQ(testsupport::ffprobeCodec(FSaveAs), QStringLiteral("mp3"));
    // 1.0 s plus 1.5 s of sources gives 2.5 s, with 0.15 s tolerance.
    EXPECT_NEAR(testsupport::ffprobeDuration(FSaveAs), 2.5, 0.15);
    EXPECT_EQ(FForm->windowTitle(), titleBefore); // the progress in the title is gone
}

TEST_F(JoinTest, WithoutACueWriterTheSummaryClaimsNoCueSheet)
{
    // Empty hooks leave the form without a cue writer.
    Open(TTavloMainFormHooks{});
    SelectFormat(emToWAVE);
    ASSERT_TRUE(FForm->AddItems({MakeWav(QStringLiteral("a.wav"), 0.3), MakeWav(QStringLiteral("b.wav"), 0.3)}, false));
    FSaveAs = Dir() + QStringLiteral("joined.wav");
    FForm->JoinActionExecute();
    ASSERT_TRUE(FSummary.shown);
    EXPECT_FALSE(FSummary.cueVisible);
    EXPECT_FALSE(FSummary.analysisVisible);
    EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("joined.cue")));
    // The cue option is not merely ignored; its checkbox is not visible at all.
    EXPECT_FALSE(FForm->findChild<QWidget *>(QStringLiteral("GenerateCueCheckBox"))->isVisibleTo(FForm.get()));
}

// Tags the user filled in are written into the joined file and the summary
// names no failure; tags that could not be written (here: no room left for
// the rewrite) are named in the summary (in red), so the file is not taken
// for tagged; an empty panel says nothing.
TEST_F(JoinTest, TheSummarySaysWhenTheTagsCouldNotBeWritten)
{
    Open(DefaultMainFormHooks());
    SelectFormat(emToWAVE);
    ASSERT_TRUE(FForm->AddItems({MakeWav(QStringLiteral("a.wav"), 0.3), MakeWav(QStringLiteral("b.wav"), 0.3)}, false));
    // First join with an empty tag panel: no tags line in the summary.
    FSaveAs = Dir() + QStringLiteral("plain.wav");
    FForm->JoinActionExecute();
    ASSERT_TRUE(FSummary.shown);
    EXPECT_FALSE(FSummary.tagsVisible);
    // Wave keeps no chapters: the box is greyed and the summary claims none.
    EXPECT_FALSE(FForm->findChild<QCheckBox *>(QStringLiteral("WriteChaptersCheckBox"))->isEnabled());
    EXPECT_TRUE(FSummary.chaptersText.isEmpty()) << FSummary.chaptersText.toStdString();

    FForm->findChild<QLineEdit *>(QStringLiteral("TitleEdit"))->setText(QStringLiteral("Both"));
    // Reset so that the next check of shown reflects only this join.
    FSummary = {};
    FSaveAs = Dir() + QStringLiteral("titled.wav");
    FForm->JoinActionExecute();
    ASSERT_TRUE(FSummary.shown);
    EXPECT_FALSE(FSummary.tagsVisible) << FSummary.tagsText.toStdString();
    // Reading the WAV back confirms that the title reached the file itself.
    TVexaAudioFile titled;
    ASSERT_TRUE(titled.LoadFromFile(FSaveAs));
    EXPECT_EQ(titled.GetTitle(), QStringLiteral("Both"));

    // The volume has no room: the writer gives up before touching the file.
    QStringList asked;
    // A probe that reports zero free bytes makes the tag writer ask; the handler records the
    // question and answers drAbort.
    TVexaAudioFileHelper::SetFreeSpaceProbe([](const QString &) { return qint64(0); });
    TVexaAudioFileHelper::SetMessageHandler([&asked](const QString &AText, bool) {
        asked << AText;
        return drAbort;
    });
    // The guard restores the global probe and handler even when an assertion returns early, so
    // later tests see real free space.
    const auto restore = qScopeGuard([] {
        TVexaAudioFileHelper::SetFreeSpaceProbe(nullptr);
        TVexaAudioFileHelper::SetMessageHandler(nullptr);
    });
    FSummary = {};
    FSaveAs = Dir() + QStringLiteral("full.wav");
    FForm->JoinActionExecute();
    ASSERT_TRUE(FSummary.shown);
    // The tag writer asks exactly once for this join.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(FSummary.tagsVisible);
    // The tags text starts with the form's own line and a newline, followed by the writer's
    // failure texts.
    EXPECT_TRUE(FSummary.tagsText.startsWith(Misc(904) + QLatin1Char('\n'))) << FSummary.tagsText.toStdString();
    EXPECT_TRUE(FSummary.tagsText.contains(QStringLiteral("Could not apply tags to file: ") + FSaveAs))
        << FSummary.tagsText.toStdString();
    EXPECT_TRUE(FSummary.tagsText.contains(QStringLiteral("Not enough free space"))) << FSummary.tagsText.toStdString();
    TVexaAudioFile full;
    ASSERT_TRUE(full.LoadFromFile(FSaveAs));
    // The output still loads but carries no title.
    EXPECT_TRUE(full.GetTitle().isEmpty());
}

TEST_F(JoinTest, CancelOrClosingTheProgressWindowAsksAndLeavesNoOutput)
{
    Open();
    SelectFormat(emToWAVE);
    QStringList sources;
    // Three 30 s sources keep the join running long enough for an action 50 ms in to land while it
    // is still working.
    for (int i = 0; i < 3; ++i)
        sources << MakeWav(Format(QStringLiteral("long%d.wav"), {i}), 30, i);
    ASSERT_TRUE(FForm->AddItems(sources, false));
    // The cancel question must arrive while the join still runs; answering true confirms the
    // cancel.
    FAnswer = [this](const QString &AText) {
        EXPECT_EQ(AText, Misc(1));
        EXPECT_TRUE(FForm->Join()->IsRunning());
        return true;
    };
    // The Cancel button, and Escape (closing the window), both ask first.
    const std::function<void(TTranscodeProgressForm *)> ways[] = {
        [](TTranscodeProgressForm *AForm) { AForm->CancelButton()->click(); },
        [](TTranscodeProgressForm *AForm) { QTest::keyClick(AForm, Qt::Key_Escape); },
    };
    int n = 0;
    for (const auto &way : ways) {
        FSaveAs = Dir() + Format(QStringLiteral("cancelled%d.wav"), {n++});
        FMessages.clear();
        FProgressSeen = false;
        // The single shot is parented to the progress window, so it is dropped if that window goes
        // first, and it fires inside the window's own loop.
        FOnProgress = [way](TTranscodeProgressForm *AForm) {
            QTimer::singleShot(50, AForm, [AForm, way] { way(AForm); });
        };
        FForm->JoinActionExecute();
        EXPECT_TRUE(FProgressSeen);
        EXPECT_TRUE(FForm->Join()->Aborted());
        // Aborted is already set on return, but the worker may still be stopping; wait for it
        // before checking the output file.
        ASSERT_TRUE(WaitFor([this] { return !FForm->Join()->IsRunning(); }));
        EXPECT_FALSE(QFile::exists(FSaveAs));
        EXPECT_FALSE(FSummary.shown);
        // The only box is the cancel question: no error box and no summary follow a cancel.
        EXPECT_EQ(FMessages, QStringList{Misc(1)});
    }
}

TEST_F(JoinTest, TheSummaryCountsOnlyTheSourcesThatWereJoined)
{
    Open();
    SelectFormat(emToWAVE);
    // 4000 bytes of 'x' with no audio header give a source that cannot be joined.
    QFile broken(Dir() + QStringLiteral("broken.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4000, 'x'));
    broken.close();
    const QString a = MakeWav(QStringLiteral("a.wav"), 0.3);
    // A file listed twice is joined once.
    ASSERT_TRUE(FForm->AddItems({a, broken.fileName(), MakeWav(QStringLiteral("b.wav"), 0.3), a}, false));
    FSaveAs = Dir() + QStringLiteral("partly.wav");
    FForm->JoinActionExecute();
    ASSERT_EQ(FMessages.size(), 1); // the error box lists the failed source
    EXPECT_TRUE(FMessages.constFirst().contains(broken.fileName()));
    ASSERT_TRUE(FSummary.shown);
    EXPECT_EQ(FSummary.result, Format(Misc(36), {2}));

    // When nothing could be joined there is no result to sum up.
    FForm->ListModel()->removeRows(0, 4);
    // A copy under another name, because the same file listed twice is joined once and would not
    // give two failing sources.
    QFile::copy(broken.fileName(), Dir() + QStringLiteral("broken2.wav"));
    ASSERT_TRUE(FForm->AddItems({broken.fileName(), Dir() + QStringLiteral("broken2.wav")}, false));
    FSummary = SummarySeen{};
    FMessages.clear();
    FSaveAs = Dir() + QStringLiteral("nothing.wav");
    FForm->JoinActionExecute();
    // With zero sources joined there is one box, no summary and no output file.
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_FALSE(FSummary.shown);
    EXPECT_FALSE(QFile::exists(FSaveAs));
}

// Minimised during the join, the window comes back as it was before:
// maximised stays maximised, also when every source failed.
TEST_F(JoinTest, AMinimisedWindowComesBackAsItWas)
{
    Open();
    SelectFormat(emToWAVE);
    // Maximised before the join; the progress callback then minimises it from the progress window.
    FForm->showMaximized();
    FOnProgress = [](TTranscodeProgressForm *AForm) { AForm->MinimizeButton()->click(); };
    ASSERT_TRUE(FForm->AddItems({MakeWav(QStringLiteral("a.wav"), 0.3), MakeWav(QStringLiteral("b.wav"), 0.3)}, false));
    // The first pass joins two good sources; the second replaces them with two broken ones so that
    // every source fails.
    for (const char *name : {"ok.wav", "none.wav"}) {
        if (QLatin1String(name) == QLatin1String("none.wav")) {
            FForm->ListModel()->removeRows(0, 2);
            QStringList broken;
            for (const QString &file : {QStringLiteral("broken1.wav"), QStringLiteral("broken2.wav")}) {
                QFile f(Dir() + file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(4000, 'x'));
                broken << f.fileName();
            }
            ASSERT_TRUE(FForm->AddItems(broken, false));
        }
        FSaveAs = Dir() + QString::fromLatin1(name);
        FForm->JoinActionExecute();
        // After each join the window must be restored from minimised and still be maximised.
        EXPECT_FALSE(FForm->windowState() & Qt::WindowMinimized) << name;
        EXPECT_TRUE(FForm->windowState() & Qt::WindowMaximized) << name;
    }
}
