// The options window, the language chooser, the summary and the small progress window.
#include "guifixture.h"

#include "core/format.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "ui/optionsform.h"
#include "ui/plixsummaryform.h"
#include "ui/savewizardtemplatedialogform.h"
#include "ui/smallprogressform.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// Fixture for the dialog tests; it adds only a shortcut to the registry that the dialogs read and
// write.
class DialogsTest : public GuiFixture
{
protected:
    // Dereferences the global object's registry with no null check, so the global object and its
    // registry must exist while a test runs.
    TOrskRegistryUnit &Reg() { return *PlixGlobal()->Reg(); }
};

} // namespace

// The test stores 2 first, so the edit showing 2 proves the form reads the registry when it opens.
TEST_F(DialogsTest, OptionsStoreTheirValuesAndNegativeSilenceAsZero)
{
    Reg().SetInteger(QStringLiteral("InsertSilenceSeconds"), 2);
    // The exec hook takes the place of the modal run: it gets the dialog, checks what it shows,
    // edits its controls as a user would, and returns the result code that ShowOptions acts on.
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        auto *form = qobject_cast<TOptionsForm *>(ADialog);
        EXPECT_EQ(form->SilenceEdit()->value(), 2);
        EXPECT_TRUE(form->WarnMixedCheckBox()->isChecked());
        EXPECT_EQ(form->VersionLabel()->text(), Format(QStringLiteral("%d.%d.%d  (Build %d)"),
                                                       {TPlixGlobal::VersionMajor(), TPlixGlobal::VersionMinor(),
                                                        TPlixGlobal::VersionRelease(), TPlixGlobal::VersionBuild()}));
        EXPECT_EQ(form->LanguageLabel()->text(), QStringLiteral("English")); // native.xml without a chosen language
        EXPECT_FALSE(form->CheckUpdatesButton()->isVisibleTo(form));         // no update check yet
        // After the dialog is accepted, -3 must come back from the registry as 0, so a negative
        // silence is never stored.
        form->SilenceEdit()->setValue(-3);
        form->WarnMixedCheckBox()->setChecked(false);
        return int(QDialog::Accepted);
    });
    // ShowOptions returns true only because the hook answered Accepted.
    EXPECT_TRUE(TOptionsForm::ShowOptions(nullptr));
    EXPECT_EQ(Reg().GetInteger(QStringLiteral("InsertSilenceSeconds"), -1), 0);
    EXPECT_FALSE(Reg().GetBoolean(QStringLiteral("WarnMixedFileModes")));

    // Cancel stores nothing.
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        // The edit changes to 9, but the dialog is rejected, so the 0 stored by the first run must
        // stay.
        qobject_cast<TOptionsForm *>(ADialog)->SilenceEdit()->setValue(9);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TOptionsForm::ShowOptions(nullptr));
    EXPECT_EQ(Reg().GetInteger(QStringLiteral("InsertSilenceSeconds"), -1), 0);
}

// The stored silence of 1 and the edited 7 tell whether the options were saved when the language
// chooser closed them.
TEST_F(DialogsTest, ChangingTheLanguageClosesTheOptionsWithoutStoringTheirOtherValues)
{
    Reg().SetInteger(QStringLiteral("InsertSilenceSeconds"), 1);
    const QString native = TPlixGlobal::GetLanguagePath() + QStringLiteral("native.xml");
    QStringList chooserRows;
    // One hook serves two dialogs, the language chooser opened from inside the options form and
    // the options form itself, and qobject_cast tells them apart by type.
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        if (auto *chooser = qobject_cast<TSaveWizardTemplateDialogForm *>(ADialog)) {
            EXPECT_EQ(chooser->windowTitle(), Misc(52));
            EXPECT_FALSE(chooser->OKButton()->isEnabled()); // nothing chosen yet
            // The rows are recorded so the test can check later that English is offered.
            for (int i = 0; i < chooser->List()->model()->rowCount(); ++i)
                chooserRows << chooser->List()->model()->index(i, 0).data().toString();
            // The path is selected in upper case, and OK must still become enabled.
            chooser->SelectFile(native.toUpper()); // paths compare without regard to case
            EXPECT_TRUE(chooser->OKButton()->isEnabled());
            return int(QDialog::Accepted);
        }
        auto *form = qobject_cast<TOptionsForm *>(ADialog);
        form->SilenceEdit()->setValue(7);
        // With a delay of 0, the click is queued until form->exec() has started its event loop.
        // The real exec then runs the form modally, and the chooser it opens comes back through
        // this hook.
        QTimer::singleShot(0, form,
                           [form] { form->findChild<QPushButton *>(QStringLiteral("ChangeLanguageButton"))->click(); });
        return form->exec();
    });
    // The language change closes the options without accepting them, so ShowOptions returns false
    // and the silence stays 1 rather than 7.
    EXPECT_FALSE(TOptionsForm::ShowOptions(nullptr));
    EXPECT_TRUE(chooserRows.contains(QStringLiteral("English")));
    EXPECT_EQ(Reg().GetString(QStringLiteral("ActiveLanguage")), native);
    EXPECT_TRUE(PlixGlobal()->NeedsRestart());
    EXPECT_EQ(Reg().GetInteger(QStringLiteral("InsertSilenceSeconds"), -1), 1);
    // The restart flag is global state, so it is cleared to keep it from leaking into later tests.
    PlixGlobal()->SetNeedsRestart(false);
}

namespace {
// The contrast of two colours as the accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor &A, const QColor &B)
{
    // Relative luminance is the weighted sum of the three linearised channels, and green weighs
    // most.
    const auto luminance = [](const QColor &c) {
        // Channel values at or below 0.03928 use the linear segment. Larger values use the power
        // curve.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double a = luminance(A);
    const double b = luminance(B);
    // The 0.05 offset keeps the ratio finite. For example, white (1.0) against black (0.0) gives
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
} // namespace

TEST_F(DialogsTest, SummaryLines)
{
    struct Case {
        bool analysed;
        bool ok;
        bool cue;
    };
    // The three cases are: not analysed with a CUE line, analysed and failed without one, and
    // analysed and passed with one.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        TPlixSummaryForm form;
        form.SetResultFilename(QStringLiteral("/music/out/joined.mp3"));
        // The count of 3 passed here is the number the headline must show through Misc(36).
        form.Populate(3, c.analysed, c.ok, c.cue);
        form.show();
        EXPECT_EQ(form.ResultLabel()->text(), Format(Misc(36), {3}));
        // The headline is read at a glance: full contrast with the window.
        EXPECT_GE(contrastRatio(form.ResultLabel()->palette().color(QPalette::WindowText),
                                form.ResultLabel()->palette().color(QPalette::Window)),
                  7.0);
        // The folder is the result filename cut after its last slash, and it keeps the trailing
        // slash.
        EXPECT_EQ(form.ResultFolder(), QStringLiteral("/music/out/"));
        EXPECT_EQ(form.AnalysisLabel()->isVisible(), c.analysed);
        EXPECT_EQ(form.CueLabel()->isVisible(), c.cue);
        if (c.analysed) {
            EXPECT_EQ(form.AnalysisLabel()->text(), Misc(c.ok ? 37 : 38));
            // The analysis text is red exactly when the analysis failed.
            EXPECT_EQ(form.AnalysisLabel()->palette().color(QPalette::WindowText) == QColor(Qt::red), !c.ok);
        }
    }
    // Without an analysis the CUE line stands where the analysis line would.
    TPlixSummaryForm withAnalysis;
    withAnalysis.Populate(2, true, true, true);
    withAnalysis.show();
    TPlixSummaryForm withoutAnalysis;
    withoutAnalysis.Populate(2, false, false, true);
    // Both forms get the same size, so their label positions come from the same layout and can be
    // compared.
    withoutAnalysis.resize(withAnalysis.size());
    withoutAnalysis.show();
    EXPECT_EQ(withoutAnalysis.CueLabel()->y(), withAnalysis.AnalysisLabel()->y());
}

TEST_F(DialogsTest, SmallProgressWindow)
{
    TSmallProgressForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Working..."));
    // After this call the title changes, the bar's minimum is 1 and its value is 3.
    form.SetParams(3, 10, QStringLiteral("three"), QStringLiteral("Adding"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Adding"));
    EXPECT_EQ(form.ProgressBar()->minimum(), 1);
    EXPECT_EQ(form.ProgressBar()->value(), 3);
    EXPECT_EQ(form.StatusLabel()->text(), QStringLiteral("three"));
    // Activating the filename hides the cancel button.
    form.ActivateFilename(true);
    EXPECT_FALSE(form.CancelButton()->isVisible());
    // The call with 0 and -1 hides the progress bar.
    form.SetParams(0, -1, QString());
    EXPECT_FALSE(form.ProgressBar()->isVisible());
}

// A name typed into a folder that does not exist is not taken: the user is
// told and chooses again (the join would otherwise fail only at its end).
TEST_F(DialogsTest, TheSaveDialogAsksAgainForAFolderThatDoesNotExist)
{
    // Clearing the save hook makes GetSaveFileName open a real QFileDialog, which the exec hook
    // below then drives.
    TPlixDialogs::SetSaveHook({});
    const QString fine = Dir() + QStringLiteral("joined.mp3");
    // The dialog's answers, as if typed: first into a missing folder, then fine.
    QStringList offered{QStringLiteral("missing/sub/joined.mp3"), QStringLiteral("joined.mp3")};
    // Each run pops one answer. A dialog of another type, or no answers left, gives Rejected, so a
    // save dialog that keeps asking cannot loop forever.
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *dialog = qobject_cast<QFileDialog *>(ADialog);
        if (!dialog || offered.isEmpty())
            return int(QDialog::Rejected);
        // With the directory set, relative answers resolve inside the test folder.
        dialog->setDirectory(Dir());
        dialog->selectFile(offered.takeFirst());
        return int(QDialog::Accepted);
    });
    const QString chosen = TPlixDialogs::GetSaveFileName(nullptr, QStringLiteral("joined"), QStringLiteral(".mp3"),
                                                         QStringLiteral("MP3 files (*.mp3)|*.mp3"));
    EXPECT_EQ(chosen, fine);
    // Exactly one message is expected: the warning for the missing folder. The second answer is
    // taken without any.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(),
              Format(Misc(901), {QDir::toNativeSeparators(Dir() + QStringLiteral("missing/sub"))}));
}
