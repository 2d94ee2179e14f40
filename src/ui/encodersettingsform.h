#pragma once
// The frame the encoder settings dialogs share: the encoder group with its
// rows (a label or radio button beside a list or an edit), the optional
// "Normalization" group, OK and Cancel. The window has a fixed size that
// follows its contents, so it shrinks when the Normalization group is hidden.
//
// Each dialog edits one per-format record: Load() copies the record into the
// controls, Save() writes them back; the class functions run Execute(), which
// saves only after OK.
#include "plixbaseform.h"
#include "plixdialogs.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TEncoderSettingsForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    QPushButton *OKButton() const { return FOKButton; }
    QPushButton *CancelButton() const { return FCancelButton; }
    QGroupBox *EncoderGroup() const { return FEncoderGroup; }
    // The Normalization group and its controls; nullptr in dialogs without
    // them (MPC, WMA, AAC have no group, FLAC has the switch only).
    QGroupBox *NormalizeGroup() const { return FNormalizeGroup; }
    QCheckBox *UseNormalizeCheckBox() const { return FUseNormalizeCheckBox; }
    QRadioButton *TrackGainRadioButton() const { return FTrackGainRadioButton; }
    QRadioButton *AlbumGainRadioButton() const { return FAlbumGainRadioButton; }
    // The preset list and the custom edit of the dialogs that have the pair
    // (all but MP3 and WMA; MP3 has its own edit).
    QComboBox *PresetList() const { return FPresetList; }
    QLineEdit *CustomEdit() const { return FCustomEdit; }

    // Selects the list item at a record's index; no item when the index is
    // outside the list.
    static void SelectPosition(QComboBox *AList, int AIndex);

protected:
    enum class TNormalize { nmNone, nmSwitch, nmTrackAlbum };

    // AGroupName: the object name of the encoder group (its caption in the
    // language file). AShowNormalize false hides the Normalization group.
    TEncoderSettingsForm(QWidget *AParent, const QString &AName, const QString &AGroupName, TNormalize ANormalize,
                         bool AShowNormalize);

    QLabel *NewLabel(const char *AName);
    QRadioButton *NewRadio(const char *AName);
    QComboBox *NewList(const char *AName, const QStringList &AItems);
    QLineEdit *NewEdit(const char *AName);
    // A row of the encoder group; ALeft alone spans the row when AControl is null.
    void AddRow(QWidget *ALeft, QWidget *AControl = nullptr);
    // The rows "<label> <list>" and "Custom parameters: <edit>" (PresetList(), CustomEdit()).
    void AddPresetRows(const char *ALabelName, const char *AListName, const QStringList &AItems);
    void LoadPreset(int AIndex, const QString &ACustom);
    void SavePreset(int &AIndex, QString &ACustom) const;

    // The Normalization group. The radios are loaded also while the switch is
    // off, so that saving keeps the stored choice.
    void LoadGain(bool AUse, bool ATrack = false, bool AAlbum = false);
    // Nothing is written while the group is hidden: the flags keep their values.
    void SaveGain(bool &AUse, bool &ATrack, bool &AAlbum) const;
    void SaveGain(bool &AUse) const;

    // Enables the controls that depend on others; runs after loading and on
    // every toggle of a watched button.
    virtual void UpdateEnabling();
    void WatchToggles(QAbstractButton *AButton);
    // Call at the end of the derived constructor: OK and Cancel, the
    // translation, the enabling.
    void FinishSettingsForm();

    // The modal run of the class functions: load, show, save after OK.
    template <typename TForm, typename TParams, typename... TArgs>
    static bool Execute(QWidget *AOwner, TParams &ASettings, TArgs... AArgs)
    {
        TForm form(AOwner, AArgs...);
        form.Load(ASettings);
        form.CenterOn(AOwner);
        if (TPlixDialogs::Exec(&form) != QDialog::Accepted)
            return false;
        form.Save(ASettings);
        return true;
    }

private:
    QGroupBox *FEncoderGroup = nullptr;
    QGridLayout *FEncoderGrid = nullptr;
    QGroupBox *FNormalizeGroup = nullptr;
    QCheckBox *FUseNormalizeCheckBox = nullptr;
    QRadioButton *FTrackGainRadioButton = nullptr;
    QRadioButton *FAlbumGainRadioButton = nullptr;
    QComboBox *FPresetList = nullptr;
    QLineEdit *FCustomEdit = nullptr;
    QPushButton *FOKButton = nullptr;
    QPushButton *FCancelButton = nullptr;
    bool FShowNormalize = false;
};
