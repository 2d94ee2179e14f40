/*
 * Builds the modal MPC encoder options dialog. It has a single row of five quality profiles plus
 * custom parameters, kept through the base form's preset helpers. Normalization is fixed to nmNone
 * and hidden. MPCSettings runs it through Execute. Load and Save only forward Quality and
 * CustomString to LoadPreset and SavePreset.
 */
#include "mpcsettingsform.h"

TMPCSettingsForm::TMPCSettingsForm(QWidget *AParent)
    : TEncoderSettingsForm(AParent, QStringLiteral("MPCSettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmNone, false)
{
    AddPresetRows("QualityLabel", "QualityComboBox",
                  {QStringLiteral("Low/Medium (~90 kbps)"), QStringLiteral("Medium (~130 kbps)"),
                   QStringLiteral("High (~180 kbps)"), QStringLiteral("Excellent (~210 kbps)"),
                   QStringLiteral("Insane (~240 kbps)")});
    FinishSettingsForm();
}

bool TMPCSettingsForm::MPCSettings(TMPCEncodeParams &ASettings, QWidget *AOwner)
{
    return Execute<TMPCSettingsForm>(AOwner, ASettings);
}

void TMPCSettingsForm::Load(const TMPCEncodeParams &ASettings)
{
    LoadPreset(ASettings.Quality, ASettings.CustomString);
}

void TMPCSettingsForm::Save(TMPCEncodeParams &ASettings) const
{
    SavePreset(ASettings.Quality, ASettings.CustomString);
}
