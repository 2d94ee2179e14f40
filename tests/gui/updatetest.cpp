// The update check's dialog and its exchange with the settings, against a
// server on 127.0.0.1 (the setting "UpdateSite" points there). No proxy here:
// the proxy and the keychain have their own test binaries.
#include "guifixture.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/tavlolog.h"
#include "localhttpserver.h"
#include "ui/optionsform.h"
#include "ui/smallprogressform.h"
#include "ui/tavlomainform.h"
#include "ui/tavlomainformhooks.h"
#include "ui/updatecheckform.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

namespace {

class UpdateTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The short timeout keeps a test from hanging if a request to the local server never
        // completes.
        TUpdateCheckForm::SetTimeout(3000);
        // Instead of launching a browser, the opener records each URL in FOpened and reports
        // success, so tests can check which page would have opened.
        TPlixGlobal::SetDocumentOpener([this](const QUrl &AUrl) {
            FOpened << AUrl.toString();
            return true;
        });
    }
    void TearDown() override
    {
        TPlixGlobal::SetDocumentOpener({});
        TUpdateCheckForm::SetTimeout(TUpdateCheck::kDefaultTimeoutMs);
        GuiFixture::TearDown();
    }
    // Dereferences the global's settings unit; this needs a global to be installed while the test
    // runs.
    TOrskRegistryUnit &Reg() { return *PlixGlobal()->Reg(); }
    // The dialog is answered with AChoice and OK (or Cancel); FShown counts its showings.
    void Answer(TUpdateCheckForm::TChoice AChoice, bool AOK = true, int AIntervalIndex = -1)
    {
        // The count is reset here, so each Answer call starts counting showings from zero.
        FShown = 0;
        // The exec hook stands in for the modal run. It sets the radio buttons and the combo box
        // directly and returns the result code, so no window waits for input.
        TPlixDialogs::SetExecHook([this, AChoice, AOK, AIntervalIndex](QDialog *ADialog) {
            auto *form = qobject_cast<TUpdateCheckForm *>(ADialog);
            // Any other dialog shown through the hook is a failure and is rejected.
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            ++FShown;
            // The interval text is recorded before the hook changes the selection, so it shows
            // what the dialog offered from the stored setting.
            FIntervalShown = form->IntervalCombo()->currentText();
            // Every time the dialog opens, Proceed must already be the selected choice.
            EXPECT_TRUE(form->ProceedRadio()->isChecked());
            (AChoice == TUpdateCheckForm::TChoice::ucSkip      ? form->SkipRadio()
             : AChoice == TUpdateCheckForm::TChoice::ucDisable ? form->DisableRadio()
                                                               : form->ProceedRadio())
                ->setChecked(true);
            // An index of -1 leaves the combo box as the dialog set it up.
            if (AIntervalIndex >= 0)
                form->IntervalCombo()->setCurrentIndex(AIntervalIndex);
            return int(AOK ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // Writing the server's URL under the update-site key makes the check contact the local server.
    void PointAt(const TLocalHttpServer &AServer) { Reg().SetString(TPlixGlobal::UpdateSiteKey(), AServer.Url()); }
    // Returns 0 if no next check has been stored.
    int NextCheck() { return Reg().GetInteger(QStringLiteral("NextUpdateCheck"), 0); }
    static int Today() { return TOrskRegistryUnit::TodayDayNumber(); }

    // How often the dialog was shown since the last Answer call.
    int FShown = 0;
    // The interval text the dialog showed the last time it opened.
    QString FIntervalShown;
    // Every URL passed to the document opener, in order.
    QStringList FOpened;
};

TLocalHttpServer::THandler answering(const QByteArray &AText)
{
    // AText is captured by value, so the handler stays valid after the argument is gone; every
    // request gets the same 200 answer.
    return [AText](const TLocalHttpRequest &) { return TLocalHttpServer::Response(200, "text/plain", AText); };
}

} // namespace

TEST_F(UpdateTest, TheCheckIsDueWhenLessThanOneDayRemainsAndTheAutomaticCheckIsOn)
{
    const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0));
    // A day number taken at midnight is a whole number; the next line checks that it counts days
    // from the epoch written there.
    const int today = static_cast<int>(TUpdateCheckForm::DayNumber(QDateTime(QDate(2026, 12, 14), QTime(0, 0))));
    EXPECT_EQ(today, QDate(1899, 12, 30).daysTo(QDate(2026, 12, 14)));
    struct Case {
        bool automatic;
        int next;
        bool due;
    };
    const Case cases[] = {
        {true, today + 30, false},                          // first run
        {true, today + 2, false},                           // 1.5 days remain
        {true, today + 1, true},                            // half a day remains
        {true, today, true},       {true, today - 2, true}, // two days late
        {false, today - 2, false},
    };
    // Every case sets both settings itself, so the result does not depend on the previous case. At
    // noon, today + 1 leaves half a day and is due, while today + 2 leaves a day and a half and is
    // not.
    for (const Case &c : cases) {
        Reg().SetBoolean(QStringLiteral("AutoCheckForUpdates"), c.automatic);
        Reg().SetInteger(QStringLiteral("NextUpdateCheck"), c.next);
        // Printing the offset and the flag identifies which case failed.
        EXPECT_EQ(TUpdateCheckForm::CheckDue(Reg(), noon), c.due) << c.next - today << " " << c.automatic;
    }
}

TEST_F(UpdateTest, TheAutomaticCheckAsksOnlyWhenDueAndNeverAgainOnceDisabled)
{
    TLocalHttpServer server(answering("No updates found."));
    PointAt(server);
    Answer(TUpdateCheckForm::TChoice::ucDisable);
    // First run: the next check is 30 days ahead.
    EXPECT_EQ(NextCheck(), Today() + 30);
    // On first run the stored next check is already 30 days ahead, so the automatic check does not
    // ask.
    TUpdateCheckForm::CheckForUpdates(nullptr, true);
    EXPECT_EQ(FShown, 0);
    // Two days after the due date the dialog comes; disabling turns the setting off.
    Reg().SetInteger(QStringLiteral("NextUpdateCheck"), Today() - 2);
    TUpdateCheckForm::CheckForUpdates(nullptr, true);
    EXPECT_EQ(FShown, 1);
    EXPECT_FALSE(Reg().GetBoolean(QStringLiteral("AutoCheckForUpdates")));
    // Disabling still moves the next check 30 days ahead.
    EXPECT_EQ(NextCheck(), Today() + 30);
    // Neither disabling nor the earlier quiet run contacted the server.
    EXPECT_TRUE(server.Requests().isEmpty());
    Reg().SetInteger(QStringLiteral("NextUpdateCheck"), Today() - 2);
    FShown = 0;
    // With the automatic check turned off, it stays silent even when the check is two days
    // overdue.
    TUpdateCheckForm::CheckForUpdates(nullptr, true);
    EXPECT_EQ(FShown, 0);
    // Asked for by the user, it comes all the same.
    TUpdateCheckForm::CheckForUpdates(nullptr, false);
    EXPECT_EQ(FShown, 1);
    // On failure, the messages are joined with | so they can all be printed.
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
}

TEST_F(UpdateTest, CancelAndSkipSetTheNextCheckWithoutAskingTheService)
{
    TLocalHttpServer server(answering("No updates found."));
    PointAt(server);
    struct Case {
        TUpdateCheckForm::TChoice choice;
        bool ok;
        int storedInterval; // before
        int intervalIndex;  // chosen, -1: as shown
        const char *shown;
        int interval; // after
    };
    // Combo index 0 means 7 days and index 1 means 30. Cancel keeps the stored interval whatever
    // the choice, and the next check is always today plus the resulting interval.
    const Case cases[] = {
        {TUpdateCheckForm::TChoice::ucProceed, false, 7, -1, "One week", 7},
        {TUpdateCheckForm::TChoice::ucSkip, true, 7, 1, "One week", 30},
        {TUpdateCheckForm::TChoice::ucSkip, true, 30, 0, "One month", 7},
        {TUpdateCheckForm::TChoice::ucSkip, false, 30, 0, "One month", 30}, // Cancel keeps the interval
    };
    for (const Case &c : cases) {
        Reg().SetInteger(QStringLiteral("UpdateCheckInterval"), c.storedInterval);
        // Automatic checking is switched on again for every case, so the check at the end shows
        // that neither Skip nor Cancel turns it off.
        Reg().SetBoolean(QStringLiteral("AutoCheckForUpdates"), true);
        Answer(c.choice, c.ok, c.intervalIndex);
        TUpdateCheckForm::CheckForUpdates(nullptr, false);
        EXPECT_EQ(FIntervalShown, QString::fromLatin1(c.shown));
        EXPECT_EQ(Reg().GetInteger(QStringLiteral("UpdateCheckInterval")), c.interval) << c.shown;
        EXPECT_EQ(NextCheck(), Today() + c.interval) << c.shown;
        EXPECT_TRUE(Reg().GetBoolean(QStringLiteral("AutoCheckForUpdates")));
    }
    // Across all cases, neither Skip nor Cancel asks the service.
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(UpdateTest, TheAnswerIsShownAndOnlyYesOpensTheDownloadPage)
{
    struct Case {
        QByteArray answer;
        bool yes;
        QString message;
        bool opens;
    };
    // When the answer reports an update, the message is followed by a blank line and the download
    // question.
    const QString question = QStringLiteral("\n\n") + Misc(47);
    // Line endings are trimmed from the answer. The upper-case "NO UPDATES" answer still counts as
    // no update, and it is shown as it came.
    const Case cases[] = {
        {"No updates found.\r\n", true, QStringLiteral("No updates found."), false},
        {"NO UPDATES found.", true, QStringLiteral("NO UPDATES found."), false},
        {"Version 2.0 is out.\n", true, QStringLiteral("Version 2.0 is out.") + question, true},
        {"Version 2.0 is out.", false, QStringLiteral("Version 2.0 is out.") + question, false},
    };
    for (const Case &c : cases) {
        // A fresh server for each case means Requests holds only that case's request.
        TLocalHttpServer server(answering(c.answer));
        PointAt(server);
        FMessages.clear();
        FOpened.clear();
        // The fixture's answer callback gives c.yes to whatever question is asked.
        FAnswer = [&c](const QString &) { return c.yes; };
        Reg().SetInteger(QStringLiteral("UpdateCheckInterval"), 7);
        Answer(TUpdateCheckForm::TChoice::ucProceed);
        TUpdateCheckForm::CheckForUpdates(nullptr, false);
        EXPECT_EQ(server.Requests().size(), 1);
        EXPECT_EQ(FMessages, QStringList{c.message});
        EXPECT_EQ(FOpened, c.opens ? QStringList{TPlixGlobal::GetDownloadURL()} : QStringList());
        // A completed check moves the next one ahead by the stored interval of 7 days.
        EXPECT_EQ(NextCheck(), Today() + 7);
    }
}

TEST_F(UpdateTest, AFailureShowsTheErrorTextLogsTheReasonAndStillSetsTheNextCheck)
{
    TLocalHttpServer server([](const TLocalHttpRequest &) {
        return TLocalHttpServer::Response(500, "text/html", "<h1>Server error</h1>");
    });
    PointAt(server);
    // The check is overdue, so the automatic run goes ahead.
    Reg().SetInteger(QStringLiteral("NextUpdateCheck"), Today() - 2);
    Answer(TUpdateCheckForm::TChoice::ucProceed);
    TUpdateCheckForm::CheckForUpdates(nullptr, true);
    // The user sees a fixed text, not the server's HTML.
    EXPECT_EQ(FMessages, QStringList{Misc(46)});
    // Even after a failure, the next check moves 30 days ahead.
    EXPECT_EQ(NextCheck(), Today() + 30);
    EXPECT_TRUE(FOpened.isEmpty());
    QFile log(TTavloLog::Filename());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log records the HTTP status as the reason.
    EXPECT_TRUE(log.readAll().contains("Update check: The service answered 500"));
}

TEST_F(UpdateTest, TheProgressWindowsCancelEndsTheRequestWithoutAMessage)
{
    // The handler returns an empty answer; this test relies on the request not finishing before
    // Cancel is clicked.
    TLocalHttpServer server([](const TLocalHttpRequest &) { return TLocalHttpServer::TAnswer(); });
    PointAt(server);
    // The 20000 ms timeout is well above the 10000 ms bound below, so finishing under that bound
    // shows the cancel ended the request, not the timeout.
    TUpdateCheckForm::SetTimeout(20000);
    Answer(TUpdateCheckForm::TChoice::ucProceed);
    bool cancelled = false;
    QTimer poll;
    // The timer fires while CheckForUpdates is still processing events. Every 100 ms it looks
    // among the top-level windows for a visible progress form and clicks its Cancel.
    QObject::connect(&poll, &QTimer::timeout, [this, &cancelled] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TSmallProgressForm *>(w); progress && progress->isVisible()) {
                EXPECT_EQ(progress->StatusLabel()->text(), Misc(931));
                progress->CancelButton()->click();
                cancelled = true;
            }
    });
    poll.start(100);
    QElapsedTimer clock;
    clock.start();
    TUpdateCheckForm::CheckForUpdates(nullptr, false);
    poll.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    // A cancelled check still moves the next check 30 days ahead.
    EXPECT_EQ(NextCheck(), Today() + 30);
}

TEST_F(UpdateTest, TheDialogEnablesTheIntervalOnlyForSkipAndTheOptionsWindowOffersTheCheck)
{
    TUpdateCheckForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Update Check - Nimbal Audio Joiner"));
    EXPECT_TRUE(form.ProceedRadio()->isChecked());
    // The interval combo box and its label are enabled only while Skip is selected.
    EXPECT_FALSE(form.IntervalCombo()->isEnabled());
    EXPECT_FALSE(form.AskAgainLabel()->isEnabled());
    form.SkipRadio()->setChecked(true);
    EXPECT_TRUE(form.IntervalCombo()->isEnabled());
    EXPECT_TRUE(form.AskAgainLabel()->isEnabled());
    form.DisableRadio()->setChecked(true);
    EXPECT_FALSE(form.IntervalCombo()->isEnabled());
    EXPECT_EQ(form.IntervalCombo()->itemText(0), QStringLiteral("One week"));
    EXPECT_EQ(form.IntervalCombo()->itemText(1), QStringLiteral("One month"));
    EXPECT_EQ(form.OptionsButton()->text(), QStringLiteral("Options..."));

    // The program's hooks carry the check, so the options window shows its button.
    const TTavloMainFormHooks hooks = DefaultMainFormHooks();
    ASSERT_TRUE(static_cast<bool>(hooks.CheckForUpdates));
    // The options form receives a callback, which here runs the program's check hook as a check
    // the user asked for.
    TOptionsForm options(nullptr, [&hooks](QWidget *AOwner) { hooks.CheckForUpdates(AOwner, false); });
    // isHidden is used because the options window is never shown, which would make isVisible false
    // anyway.
    EXPECT_FALSE(options.CheckUpdatesButton()->isHidden());
    EXPECT_EQ(options.CheckUpdatesButton()->text(), QStringLiteral("Check for Updates..."));
    Answer(TUpdateCheckForm::TChoice::ucSkip);
    // Clicking runs the check through the hook; choosing Skip in the dialog keeps it from
    // contacting the service.
    options.CheckUpdatesButton()->click();
    EXPECT_EQ(FShown, 1);
}

TEST_F(UpdateTest, TheMainWindowAsksOnShowingOnlyWhenTheCheckIsDue)
{
    TLocalHttpServer server(answering("No updates found."));
    PointAt(server);
    // A late value of -30 puts the next check 30 days ahead, while 2 makes it two days overdue.
    for (const int late : {-30, 2}) {
        Reg().SetInteger(QStringLiteral("NextUpdateCheck"), Today() - late);
        // Skip with index 0 schedules the next check 7 days ahead when the dialog appears.
        Answer(TUpdateCheckForm::TChoice::ucSkip, true, 0);
        TTavloMainForm form(DefaultMainFormHooks());
        form.show();
        // The wait is long only when the dialog is expected; the case where nothing should appear
        // waits just 500 ms.
        WaitFor([this] { return FShown > 0; }, late > 0 ? 5000 : 500);
        EXPECT_EQ(FShown, late > 0 ? 1 : 0) << late;
        // If the dialog did not appear, the stored value stays at Today() + 30, as written above.
        EXPECT_EQ(NextCheck(), late > 0 ? Today() + 7 : Today() + 30) << late;
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}
