/*
 * Builds the modal MP3 encoder options dialog on top of TEncoderSettingsForm: three radio rows
 * (constant-bitrate preset, variable-bitrate preset, free-text encoder parameters), then a
 * frame-copy checkbox, then the base form's normalization controls. MP3Settings hands ASettings to
 * the base Execute template. Load copies a TMP3EncodeParams into the widgets and Save copies the
 * widget state back. UpdateEnabling enables each preset list or edit only while its own radio
 * button is checked.
 */
#include "mp3settingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

TMP3SettingsForm::TMP3SettingsForm(QWidget *AParent, bool AShowNormalize)
    : TEncoderSettingsForm(AParent, QStringLiteral("MP3SettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmTrackAlbum, AShowNormalize)
{
    FCBRRadioButton = NewRadio("CBRRadioButton");
    FCBRComboBox =
        NewList("CBRComboBox", {QStringLiteral("96 kbps"), QStringLiteral("128 kbps"), QStringLiteral("160 kbps"),
                                QStringLiteral("192 kbps"), QStringLiteral("256 kbps"), QStringLiteral("320 kbps")});
    AddRow(FCBRRadioButton, FCBRComboBox);
    FVBRRadioButton = NewRadio("VBRRadioButton");
    FVBRComboBox = NewList("VBRComboBox", {QStringLiteral("96-128 kbps"), QStringLiteral("128-160 kbps"),
                                           QStringLiteral("160-192 kbps"), QStringLiteral("192-256 kbps"),
                                           QStringLiteral("256-320 kbps")});
    AddRow(FVBRRadioButton, FVBRComboBox);
    FCustomRadioButton = NewRadio("CustomRadioButton");
    FCustomParamsEdit = NewEdit("CustomParamsEdit");
    AddRow(FCustomRadioButton, FCustomParamsEdit);
    FJoinWithoutReencodingCheckBox = new QCheckBox(EncoderGroup());
    FJoinWithoutReencodingCheckBox->setObjectName(QStringLiteral("JoinWithoutReencodingCheckBox"));
    AddRow(FJoinWithoutReencodingCheckBox);
    // Called only after every row has been added.
    FinishSettingsForm();
}

bool TMP3SettingsForm::MP3Settings(TMP3EncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner)
{
    return Execute<TMP3SettingsForm>(AOwner, ASettings, AShowNormalize);
}

void TMP3SettingsForm::Load(const TMP3EncodeParams &ASettings)
{
    // CBR and VBR are set from the flag first. The custom radio below is checked afterwards, so
    // custom parameters win whenever they are present.
    FCBRRadioButton->setChecked(ASettings.EncodeInCBR);
    FVBRRadioButton->setChecked(!ASettings.EncodeInCBR);
    // Both preset positions are loaded whatever mode is active, so each list keeps its place if
    // the user switches modes.
    SelectPosition(FCBRComboBox, ASettings.CBRPreset);
    SelectPosition(FVBRComboBox, ASettings.VBRPreset);
    if (!ASettings.CustomLameParams.isEmpty()) {
        FCustomRadioButton->setChecked(true);
        FCustomParamsEdit->setText(ASettings.CustomLameParams);
    }
    FJoinWithoutReencodingCheckBox->setChecked(ASettings.JoinWithoutReencoding);
    LoadGain(ASettings.UseMP3Gain, ASettings.UseMP3TrackGain, ASettings.UseMP3AlbumGain);
}

void TMP3SettingsForm::Save(TMP3EncodeParams &ASettings) const
{
    ASettings.EncodeInCBR = FCBRRadioButton->isChecked();
    // Both preset indexes are saved even when the other mode or the custom mode is selected.
    ASettings.CBRPreset = FCBRComboBox->currentIndex();
    ASettings.VBRPreset = FVBRComboBox->currentIndex();
    // The text is kept only while Custom is checked, and it is trimmed. An edit holding only
    // spaces saves as empty, so the next Load leaves Custom unchecked.
    ASettings.CustomLameParams = FCustomRadioButton->isChecked() ? FCustomParamsEdit->text().trimmed() : QString();
    ASettings.JoinWithoutReencoding = FJoinWithoutReencodingCheckBox->isChecked();
    SaveGain(ASettings.UseMP3Gain, ASettings.UseMP3TrackGain, ASettings.UseMP3AlbumGain);
}

void TMP3SettingsForm::UpdateEnabling()
{
    TEncoderSettingsForm::UpdateEnabling();
    // Runs after the base update, so these three enablings are applied on top of it.
    FCBRComboBox->setEnabled(FCBRRadioButton->isChecked());
    FVBRComboBox->setEnabled(FVBRRadioButton->isChecked());
    FCustomParamsEdit->setEnabled(FCustomRadioButton->isChecked());
}
