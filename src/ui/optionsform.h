#pragma once
// "Options": silence between tracks, the lossless/lossy warning, the language
// (with the chooser behind "Change...") and the program's version.
#include "plixbaseform.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TOptionsForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    // ACheckForUpdates: the update check; without one its button stays hidden.
    explicit TOptionsForm(QWidget *AParent = nullptr, std::function<void(QWidget *)> ACheckForUpdates = {});

    // Shows the options modally; true after OK (the settings were stored).
    static bool ShowOptions(QWidget *AOwner, std::function<void(QWidget *)> ACheckForUpdates = {});

    // Fills the controls from the settings.
    void LoadOptions();
    // Stores the controls' values (negative seconds as 0).
    void SaveOptions();
    // "Change...": the language chooser; a confirmed choice is stored, a
    // restart is marked and the window closes as if cancelled.
    void ChangeLanguageButtonClick();

    // "1.0.0  (Build 1)".
    static QString VersionText();
    // The display name of the active language (native.xml when none is set or it is missing).
    static QString ActiveLanguageName();

    QSpinBox *SilenceEdit() const { return FSilenceEdit; }
    QCheckBox *WarnMixedCheckBox() const { return FWarnMixedCheckBox; }
    QLabel *LanguageLabel() const { return FLanguageLabel; }
    QLabel *VersionLabel() const { return FVersionLabel; }
    QPushButton *CheckUpdatesButton() const { return FCheckUpdatesButton; }

private:
    QSpinBox *FSilenceEdit;
    QCheckBox *FWarnMixedCheckBox;
    QLabel *FLanguageLabel;
    QLabel *FVersionLabel;
    QPushButton *FChangeLanguageButton;
    QPushButton *FCheckUpdatesButton;
    QPushButton *FOKButton;
    QPushButton *FCancelButton;
    std::function<void(QWidget *)> FCheckForUpdates;
};
