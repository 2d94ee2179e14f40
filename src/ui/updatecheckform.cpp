/*
 * Asks the user about an update check, runs it and shows its answer, keeping the schedule in the
 * registry. CheckForUpdates is the entry point. For automatic runs it first consults CheckDue,
 * then shows the form and stores the chosen on/off flag and interval. For Proceed it runs
 * RunRequest and hands the result to ShowResult; in every outcome it moves the next check date
 * forward. RunRequest builds proxy settings from the registry, starts a TUpdateCheck and blocks in
 * a local event loop behind a modal progress window until the check finishes. The request timeout
 * is one process-wide value, set through SetTimeout.
 */
#include "updatecheckform.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/proxypasswordstore.h"
#include "core/tavlolog.h"
#include "i18n/texts.h"
#include "plixdialogs.h"
#include "proxyform.h"
#include "smallprogressform.h"

#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {
int &timeoutMs()
{
    // Shared by all calls; RunRequest reads it when each request starts, so SetTimeout affects
    // only later requests.
    static int ms = TUpdateCheck::kDefaultTimeoutMs;
    return ms;
}

const QString kAutoCheck = QStringLiteral("AutoCheckForUpdates");
const QString kInterval = QStringLiteral("UpdateCheckInterval");
const QString kNextCheck = QStringLiteral("NextUpdateCheck");
constexpr int kMinimumWidth = 440;
} // namespace

TUpdateCheckForm::TUpdateCheckForm(QWidget *AParent) : TPlixBaseForm(AParent, QStringLiteral("UpdateCheckForm"))
{
    setMinimumWidth(kMinimumWidth); // the notes wrap into a few lines, not many
    for (const char *name : {"Note1Label", "Note2Label", "Note3Label"}) {
        auto *note = new QLabel(this);
        note->setObjectName(QString::fromLatin1(name));
        note->setWordWrap(true);
        Body()->addWidget(note);
        FNotes << note;
    }
    Body()->addSpacing(6);
    FProceedRadio = new QRadioButton(this);
    FProceedRadio->setObjectName(QStringLiteral("ProceedRadio"));
    FProceedRadio->setChecked(true);
    Body()->addWidget(FProceedRadio);
    FSkipRadio = new QRadioButton(this);
    FSkipRadio->setObjectName(QStringLiteral("SkipRadio"));
    Body()->addWidget(FSkipRadio);
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addSpacing(24);
    FAskAgainLabel = new QLabel(this);
    FAskAgainLabel->setObjectName(QStringLiteral("AskAgainLabel"));
    intervalRow->addWidget(FAskAgainLabel);
    FIntervalCombo = new QComboBox(this);
    FIntervalCombo->setObjectName(QStringLiteral("IntervalComboBox"));
    FIntervalCombo->addItems({QStringLiteral("One week"), QStringLiteral("One month")});
    FAskAgainLabel->setBuddy(FIntervalCombo);
    intervalRow->addWidget(FIntervalCombo);
    intervalRow->addStretch(1);
    Body()->addLayout(intervalRow);
    FDisableRadio = new QRadioButton(this);
    FDisableRadio->setObjectName(QStringLiteral("DisableRadio"));
    Body()->addWidget(FDisableRadio);
    Body()->addStretch(1);

    FOptionsButton = AddButton(QStringLiteral("OptionsButton"));
    AddOKCancelButtons(FOKButton, FCancelButton);
    for (QRadioButton *radio : {FProceedRadio, FSkipRadio, FDisableRadio})
        connect(radio, &QRadioButton::toggled, this, &TUpdateCheckForm::UpdateControls);
    connect(FOptionsButton, &QPushButton::clicked, this, [this] { TProxyForm::ChangeProxySettings(this); });
    UpdateControls();
    FinishCreation();
    // The notes' height for the narrowest window, measured with their
    // translated texts: a wider window only needs less.
    const QMargins margins = Body()->contentsMargins();
    for (QLabel *note : std::as_const(FNotes))
        note->setMinimumHeight(note->heightForWidth(kMinimumWidth - margins.left() - margins.right()));
}

void TUpdateCheckForm::UpdateControls()
{
    const bool skip = FSkipRadio->isChecked();
    FAskAgainLabel->setEnabled(skip);
    FIntervalCombo->setEnabled(skip);
}

void TUpdateCheckForm::SetInterval(int ADays)
{
    // Only 7 selects one week. Any other stored value, such as 14, shows as one month and is saved
    // back as 30 after OK.
    FIntervalCombo->setCurrentIndex(ADays == 7 ? 0 : 1);
}

int TUpdateCheckForm::Interval() const
{
    return FIntervalCombo->currentIndex() == 0 ? 7 : 30;
}

TUpdateCheckForm::TChoice TUpdateCheckForm::Choice() const
{
    if (FSkipRadio->isChecked())
        return TChoice::ucSkip;
    if (FDisableRadio->isChecked())
        return TChoice::ucDisable;
    return TChoice::ucProceed;
}

double TUpdateCheckForm::DayNumber(const QDateTime &ANow)
{
    // Whole days since the base date plus the elapsed fraction of the day: at 18:00 the fraction
    // is 64,800,000 / 86,400,000 = 0.75.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(ANow.date())) +
           ANow.time().msecsSinceStartOfDay() / 86400000.0;
}

bool TUpdateCheckForm::CheckDue(const TOrskRegistryUnit &AReg, const QDateTime &ANow)
{
    if (!AReg.GetBoolean(kAutoCheck))
        return false;
    const double remaining = AReg.GetInteger(kNextCheck, 0) - DayNumber(ANow);
    // Truncation toward zero makes the check due once less than one full day remains. For example,
    // 0.6 days left truncates to 0 (due), 1.4 truncates to 1 (not due), and a past date gives zero
    // or less.
    return std::trunc(remaining) <= 0;
}

void TUpdateCheckForm::SetTimeout(int AMs)
{
    timeoutMs() = AMs;
}

TUpdateCheckResult TUpdateCheckForm::RunRequest(QWidget *AOwner)
{
    TOrskRegistryUnit *reg = PlixGlobal()->Reg();
    QString password;
    TProxySettings proxy = TProxySettings::FromSettings(*reg);
    if (proxy.Enabled()) {
        QString reason;
        // A password that cannot be read is only logged as a warning; the check still runs through
        // the proxy.
        if (!TProxyPasswordStore::Read(*reg, password, &reason))
            TTavloLog::WriteLogEvent(
                QStringLiteral("Update check: the proxy password could not be read (%1)").arg(reason),
                TLogEventLevel::lelWarning);
        proxy.Password = password;
    }
    const QUrl url(TPlixGlobal::GetUpdatesURL());
    TTavloLog::WriteLogEvent(QStringLiteral("Update check: ") + url.toString());

    TUpdateCheck check;
    check.SetTimeout(timeoutMs());
    TSmallProgressForm progress(AOwner);
    progress.setWindowModality(Qt::WindowModal);
    progress.SetParams(0, 0, Text(TMiscText::CheckingForUpdates), Text(TMiscText::CheckingForUpdates));
    QEventLoop loop;
    connect(&check, &TUpdateCheck::Finished, &loop, &QEventLoop::quit);
    connect(&progress, &TSmallProgressForm::CancelClicked, &check, &TUpdateCheck::Cancel);
    check.Start(url, proxy);
    progress.show();
    // Running is checked before exec because quitting a loop that is not yet running does nothing.
    // If the check had already finished during Start, exec would then wait forever.
    if (check.Running())
        loop.exec();
    progress.hide();
    const TUpdateCheckResult result = check.Result();
    // Cancellation is logged as information, any other failure as an error.
    if (!result.Answered)
        TTavloLog::WriteLogEvent(QStringLiteral("Update check: ") + result.Reason,
                                 result.Cancelled ? TLogEventLevel::lelInformation : TLogEventLevel::lelError);
    return result;
}

void TUpdateCheckForm::ShowResult(QWidget *AOwner, const TUpdateCheckResult &AResult)
{
    if (AResult.Cancelled)
        return;
    if (!AResult.Answered) {
        TPlixDialogs::ShowError(AOwner, Text(TMiscText::UpdateCheckFailed));
        return;
    }
    // Only this exact reply text, ignoring case, counts as up to date; any other answered text is
    // offered as a new version.
    if (AResult.Text.compare(QLatin1String("No updates found."), Qt::CaseInsensitive) == 0) {
        TPlixDialogs::ShowInformation(AOwner, AResult.Text);
        return;
    }
    if (TPlixDialogs::AskYesNo(AOwner, AResult.Text + QStringLiteral("\n\n") + Text(TMiscText::DownloadNewVersion)))
        TPlixGlobal::ExecuteDocument(TPlixGlobal::GetDownloadURL());
}

void TUpdateCheckForm::CheckForUpdates(QWidget *AOwner, bool AAutomatic)
{
    TPlixGlobal *g = PlixGlobal();
    if (!g)
        return;
    TOrskRegistryUnit *reg = g->Reg();
    // A manual check always shows the form; an automatic one shows it only when CheckDue allows.
    if (AAutomatic && !CheckDue(*reg))
        return;
    const auto setNextCheck = [reg] {
        reg->SetInteger(kNextCheck, reg->GetInteger(kInterval, 30) + TOrskRegistryUnit::TodayDayNumber());
    };
    TUpdateCheckForm form(AOwner);
    form.SetInterval(reg->GetInteger(kInterval, 30));
    form.CenterOn(AOwner);
    // Cancelling the form still moves the next check forward, so an automatic run does not ask
    // again before the stored interval has passed.
    if (TPlixDialogs::Exec(&form) != QDialog::Accepted) {
        setNextCheck();
        return;
    }
    const TChoice choice = form.Choice();
    // Only Disable turns automatic checks off; Skip keeps them on and just postpones the next one.
    reg->SetBoolean(kAutoCheck, choice != TChoice::ucDisable);
    // The interval is stored before setNextCheck runs, so the new choice sets the date: picking
    // one week makes the next check TodayDayNumber() + 7.
    reg->SetInteger(kInterval, form.Interval());
    if (choice == TChoice::ucProceed) {
        const TUpdateCheckResult result = RunRequest(AOwner);
        // The next check is due after the interval whatever the answer was.
        setNextCheck();
        ShowResult(AOwner, result);
        return;
    }
    setNextCheck();
}
