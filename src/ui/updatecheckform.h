#pragma once
// "Update Check": asks whether to check for a newer version now, skip this
// time (and when to ask again) or stop checking automatically, then asks the
// update service, with the small progress window and its Cancel, and shows
// the answer.
#include "plixbaseform.h"
#include "update/updatecheck.h"

#include <QDateTime>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TOrskRegistryUnit;

class TUpdateCheckForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    enum class TChoice { ucProceed, ucSkip, ucDisable };

    explicit TUpdateCheckForm(QWidget *AParent = nullptr);

    // The whole exchange. AAutomatic (the main window on showing): only when
    // the automatic check is on and due.
    static void CheckForUpdates(QWidget *AOwner, bool AAutomatic);
    // "AutoCheckForUpdates" is on and "NextUpdateCheck" minus ANow, truncated
    // to whole days, is 0 or less.
    static bool CheckDue(const TOrskRegistryUnit &AReg, const QDateTime &ANow = QDateTime::currentDateTime());
    // ANow as days since 30 December 1899, the time of day as the fraction.
    static double DayNumber(const QDateTime &ANow);

    // Asks the update service (the small progress window shows meanwhile, its
    // Cancel ends the request). The failure's reason goes to the log.
    static TUpdateCheckResult RunRequest(QWidget *AOwner);
    // The answer: information for "No updates found." (in any case), else the
    // text with the download question; Yes opens the download page. A failure
    // shows the update check's error text; a cancelled request nothing.
    static void ShowResult(QWidget *AOwner, const TUpdateCheckResult &AResult);
    // How long a request may take (tests shorten it).
    static void SetTimeout(int AMs);

    // Shows "One week" for 7 and "One month" otherwise.
    void SetInterval(int ADays);
    int Interval() const;
    TChoice Choice() const;

    QRadioButton *ProceedRadio() const { return FProceedRadio; }
    QRadioButton *SkipRadio() const { return FSkipRadio; }
    QRadioButton *DisableRadio() const { return FDisableRadio; }
    QLabel *AskAgainLabel() const { return FAskAgainLabel; }
    QComboBox *IntervalCombo() const { return FIntervalCombo; }
    QPushButton *OptionsButton() const { return FOptionsButton; }

private:
    void UpdateControls();

    QRadioButton *FProceedRadio;
    QRadioButton *FSkipRadio;
    QRadioButton *FDisableRadio;
    QLabel *FAskAgainLabel;
    QComboBox *FIntervalCombo;
    QPushButton *FOptionsButton;
    QPushButton *FOKButton;
    QPushButton *FCancelButton;
    QList<QLabel *> FNotes;
};
