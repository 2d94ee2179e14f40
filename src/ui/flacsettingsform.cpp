/*
 * A dialog on the shared encoder settings form for FLAC: a compression preset list with levels 0
 * to 8 and a normalization switch, moved in and out of TFLACEncodeParams by Load and Save.
 */
#include "flacsettingsform.h"

TFLACSettingsForm::TFLACSettingsForm(QWidget *AParent, bool AShowNormalize)
    : TEncoderSettingsForm(AParent, QStringLiteral("FLACSettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmSwitch, AShowNormalize)
{
    AddPresetRows("CompressionLabel", "CompressionComboBox",
                  {QStringLiteral("0 (Low)"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("4 (Medium)"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                   QStringLiteral("8 (High)")});
    FinishSettingsForm();
}

bool TFLACSettingsForm::FLACSettings(TFLACEncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner)
{
    return Execute<TFLACSettingsForm>(AOwner, ASettings, AShowNormalize);
}

void TFLACSettingsForm::Load(const TFLACEncodeParams &ASettings)
{
    // Load and Save touch the same three fields: the preset with its custom string, and the gain
    // switch.
    LoadPreset(ASettings.FLACCompression, ASettings.CustomString);
    LoadGain(ASettings.UseFLACGain);
}

void TFLACSettingsForm::Save(TFLACEncodeParams &ASettings) const
{
    SavePreset(ASettings.FLACCompression, ASettings.CustomString);
    SaveGain(ASettings.UseFLACGain);
}
