/*
 * Builds the frame that the encoder settings dialogs share: a group with a two-column grid for the
 * encoder rows and, when asked for, a Normalization group with a switch and, for track/album
 * forms, two radios. A derived form adds its rows with the New* helpers and AddRow, then calls
 * FinishSettingsForm at the end of its constructor. LoadPreset/SavePreset and LoadGain/SaveGain
 * move a record's values into the controls and back. Each toggle of a watched button re-runs the
 * virtual UpdateEnabling, which here enables the gain radios only while the switch is checked.
 */
#include "encodersettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// FShowNormalize is false for nmNone even when AShowNormalize is true, because no switch exists
// then; SaveGain tests this flag before reading the switch.
TEncoderSettingsForm::TEncoderSettingsForm(QWidget *AParent, const QString &AName, const QString &AGroupName,
                                           TNormalize ANormalize, bool AShowNormalize)
    : TPlixBaseForm(AParent, AName), FShowNormalize(AShowNormalize && ANormalize != TNormalize::nmNone)
{
    // A fixed border: the window takes the size its contents ask for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FEncoderGroup = new QGroupBox(this);
    FEncoderGroup->setObjectName(AGroupName);
    FEncoderGrid = new QGridLayout(FEncoderGroup);
    FEncoderGrid->setHorizontalSpacing(12);
    // Column 1 holds the controls; the stretch and the 220-pixel minimum give it the width the
    // labels in column 0 do not take.
    FEncoderGrid->setColumnStretch(1, 1);
    FEncoderGrid->setColumnMinimumWidth(1, 220);
    Body()->addWidget(FEncoderGroup);

    // With nmNone the group and its controls stay nullptr, which is what UpdateEnabling and
    // LoadGain test for.
    if (ANormalize != TNormalize::nmNone) {
        FNormalizeGroup = new QGroupBox(this);
        FNormalizeGroup->setObjectName(QStringLiteral("NormalizeGroupBox"));
        auto *box = new QVBoxLayout(FNormalizeGroup);
        FUseNormalizeCheckBox = new QCheckBox(FNormalizeGroup);
        FUseNormalizeCheckBox->setObjectName(QStringLiteral("UseNormalizeCheckBox"));
        box->addWidget(FUseNormalizeCheckBox);
        // Watched so that turning the switch on or off enables or disables the radios at once.
        WatchToggles(FUseNormalizeCheckBox);
        if (ANormalize == TNormalize::nmTrackAlbum) {
            auto *radios = new QVBoxLayout;
            // The 20-pixel left margin sets the radios in under the switch they depend on.
            radios->setContentsMargins(20, 0, 0, 0);
            FTrackGainRadioButton = new QRadioButton(FNormalizeGroup);
            FTrackGainRadioButton->setObjectName(QStringLiteral("TrackGainRadioButton"));
            FAlbumGainRadioButton = new QRadioButton(FNormalizeGroup);
            FAlbumGainRadioButton->setObjectName(QStringLiteral("AlbumGainRadioButton"));
            radios->addWidget(FTrackGainRadioButton);
            radios->addWidget(FAlbumGainRadioButton);
            box->addLayout(radios);
        }
        Body()->addWidget(FNormalizeGroup);
        // Built and loaded even when hidden; only its visibility follows FShowNormalize.
        FNormalizeGroup->setVisible(FShowNormalize);
    }
    // The stretch keeps the groups at the top.
    Body()->addStretch(1);
}

void TEncoderSettingsForm::SelectPosition(QComboBox *AList, int AIndex)
{
    // Out-of-range indexes become -1: a record index of 5 in a list of 3 items selects nothing, as
    // does -1 itself.
    AList->setCurrentIndex(AIndex >= 0 && AIndex < AList->count() ? AIndex : -1);
}

QLabel *TEncoderSettingsForm::NewLabel(const char *AName)
{
    auto *label = new QLabel(FEncoderGroup);
    label->setObjectName(QString::fromLatin1(AName));
    return label;
}

QRadioButton *TEncoderSettingsForm::NewRadio(const char *AName)
{
    auto *radio = new QRadioButton(FEncoderGroup);
    radio->setObjectName(QString::fromLatin1(AName));
    WatchToggles(radio);
    return radio;
}

QComboBox *TEncoderSettingsForm::NewList(const char *AName, const QStringList &AItems)
{
    auto *list = new QComboBox(FEncoderGroup); // a drop-down list: no typing
    list->setObjectName(QString::fromLatin1(AName));
    list->addItems(AItems);
    // The list takes the width of its longest item.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

QLineEdit *TEncoderSettingsForm::NewEdit(const char *AName)
{
    auto *edit = new QLineEdit(FEncoderGroup);
    edit->setObjectName(QString::fromLatin1(AName));
    return edit;
}

void TEncoderSettingsForm::AddRow(QWidget *ALeft, QWidget *AControl)
{
    // Each call appends a row below those added before.
    const int row = FEncoderGrid->rowCount();
    if (AControl) {
        FEncoderGrid->addWidget(ALeft, row, 0);
        FEncoderGrid->addWidget(AControl, row, 1);
    } else {
        // Without a control the left widget spans both columns, e.g. a radio button or a label on
        // its own line.
        FEncoderGrid->addWidget(ALeft, row, 0, 1, 2);
    }
}

void TEncoderSettingsForm::AddPresetRows(const char *ALabelName, const char *AListName, const QStringList &AItems)
{
    // Sets FPresetList and FCustomEdit, which LoadPreset and SavePreset use, so those need this
    // call first.
    FPresetList = NewList(AListName, AItems);
    AddRow(NewLabel(ALabelName), FPresetList);
    FCustomEdit = NewEdit("CustomEdit");
    AddRow(NewLabel("CustomLabel"), FCustomEdit);
}

void TEncoderSettingsForm::LoadPreset(int AIndex, const QString &ACustom)
{
    SelectPosition(FPresetList, AIndex);
    FCustomEdit->setText(ACustom);
}

void TEncoderSettingsForm::SavePreset(int &AIndex, QString &ACustom) const
{
    // An index that SelectPosition turned into no selection saves back as -1 unless the user picks
    // an item: a stored 7 in a 4-item list is written back as -1.
    AIndex = FPresetList->currentIndex();
    ACustom = FCustomEdit->text();
}

void TEncoderSettingsForm::LoadGain(bool AUse, bool ATrack, bool AAlbum)
{
    FUseNormalizeCheckBox->setChecked(AUse);
    // Only nmTrackAlbum forms have the radios.
    if (FTrackGainRadioButton) {
        // With neither in the record, neither is selected (a selected
        // exclusive radio cannot be cleared while it is exclusive).
        const QList<QRadioButton *> radios{FTrackGainRadioButton, FAlbumGainRadioButton};
        for (QRadioButton *radio : radios)
            radio->setAutoExclusive(false);
        FTrackGainRadioButton->setChecked(ATrack);
        // ATrack wins when both flags are set: true, true checks Track only; false, false leaves
        // both clear.
        FAlbumGainRadioButton->setChecked(AAlbum && !ATrack);
        for (QRadioButton *radio : radios)
            radio->setAutoExclusive(true);
    }
    // setChecked emits toggled only on a change, so the enabling is brought up to date here in any
    // case.
    UpdateEnabling();
}

void TEncoderSettingsForm::SaveGain(bool &AUse, bool &ATrack, bool &AAlbum) const
{
    if (!FShowNormalize)
        return;
    AUse = FUseNormalizeCheckBox->isChecked();
    ATrack = FTrackGainRadioButton->isChecked();
    AAlbum = FAlbumGainRadioButton->isChecked();
}

void TEncoderSettingsForm::SaveGain(bool &AUse) const
{
    if (FShowNormalize)
        AUse = FUseNormalizeCheckBox->isChecked();
}

void TEncoderSettingsForm::UpdateEnabling()
{
    // Forms with nmNone or nmSwitch have no radios to enable.
    if (!FTrackGainRadioButton)
        return;
    const bool use = FUseNormalizeCheckBox->isChecked();
    FTrackGainRadioButton->setEnabled(use);
    FAlbumGainRadioButton->setEnabled(use);
}

void TEncoderSettingsForm::WatchToggles(QAbstractButton *AButton)
{
    // The toggled state is ignored; each toggle re-runs the virtual UpdateEnabling, so a derived
    // override sees it too.
    connect(AButton, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
}

void TEncoderSettingsForm::FinishSettingsForm()
{
    AddOKCancelButtons(FOKButton, FCancelButton);
    FinishCreation();
    // Called from the derived constructor, so this virtual call reaches the derived override,
    // whose controls exist by then.
    UpdateEnabling();
}
