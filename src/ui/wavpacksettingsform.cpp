/*
 * Sets up the WavPack options on the shared encoder settings form, with a two-item preset list and
 * track-and-album normalization. Load and Save map the quality, custom string and three gain flags
 * of TWAVPackEncodeParams onto the base form's preset and gain helpers, and WavPackSettings runs
 * the form modally through Execute.
 */
#include "wavpacksettingsform.h"

TWAVPackSettingsForm::TWAVPackSettingsForm(QWidget *AParent, bool AShowNormalize)
    : TEncoderSettingsForm(AParent, QStringLiteral("WAVPackSettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmTrackAlbum, AShowNormalize)
{
    AddPresetRows("QualityLabel", "QualityComboBox", {QStringLiteral("Fast mode"), QStringLiteral("High quality")});
    FinishSettingsForm();
}

bool TWAVPackSettingsForm::WavPackSettings(TWAVPackEncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner)
{
    return Execute<TWAVPackSettingsForm>(AOwner, ASettings, AShowNormalize);
}

void TWAVPackSettingsForm::Load(const TWAVPackEncodeParams &ASettings)
{
    LoadPreset(ASettings.Quality, ASettings.CustomString);
    // The overall gain flag and the track and album flags travel separately; Save writes all three
    // back.
    LoadGain(ASettings.UseWVPackGain, ASettings.UseWVPackTrackGain, ASettings.UseWVPackAlbumGain);
}

void TWAVPackSettingsForm::Save(TWAVPackEncodeParams &ASettings) const
{
    SavePreset(ASettings.Quality, ASettings.CustomString);
    SaveGain(ASettings.UseWVPackGain, ASettings.UseWVPackTrackGain, ASettings.UseWVPackAlbumGain);
}
