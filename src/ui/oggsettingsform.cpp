/*
 * Sets up the Ogg Vorbis options on the shared encoder-settings form and maps them to
 * TOggEncodeParams. The constructor adds eleven quality presets, numbered 0 to 10, and calls
 * FinishSettingsForm last, after all rows exist. Load and Save move the preset together with the
 * custom string, and the three Vorbis gain flags, between the form and the settings.
 */
#include "oggsettingsform.h"

// Track and album normalization is what this form offers; AShowNormalize decides whether that part
// is shown.
TOggSettingsForm::TOggSettingsForm(QWidget *AParent, bool AShowNormalize)
    : TEncoderSettingsForm(AParent, QStringLiteral("OggSettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmTrackAlbum, AShowNormalize)
{
    // Each text begins with its quality level, 0 to 10, in list order, followed by the rough
    // bitrate and its range.
    AddPresetRows("QualityLabel", "QualityComboBox",
                  {QStringLiteral("0 (~64 kbps (64-80 kbps))"), QStringLiteral("1 (~80 kbps (80-96 kbps))"),
                   QStringLiteral("2 (~96 kbps (96-112 kbps))"), QStringLiteral("3 (~112 kbps (112-128 kbps))"),
                   QStringLiteral("4 (~128 kbps (128-160 kbps))"), QStringLiteral("5 (~160 kbps (160-192 kbps))"),
                   QStringLiteral("6 (~192 kbps (192-224 kbps))"), QStringLiteral("7 (~224 kbps (224-256 kbps))"),
                   QStringLiteral("8 (~256 kbps (256-320 kbps))"), QStringLiteral("9 (~320 kbps (320-500 kbps))"),
                   QStringLiteral("10 (~500 kbps (500-1000 kbps))")});
    FinishSettingsForm();
}

bool TOggSettingsForm::OggSettings(TOggEncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner)
{
    return Execute<TOggSettingsForm>(AOwner, ASettings, AShowNormalize);
}

void TOggSettingsForm::Load(const TOggEncodeParams &ASettings)
{
    LoadPreset(ASettings.OggQuality, ASettings.CustomString);
    LoadGain(ASettings.UseVorbisGain, ASettings.UseVorbisTrackGain, ASettings.UseVorbisAlbumGain);
}

void TOggSettingsForm::Save(TOggEncodeParams &ASettings) const
{
    SavePreset(ASettings.OggQuality, ASettings.CustomString);
    SaveGain(ASettings.UseVorbisGain, ASettings.UseVorbisTrackGain, ASettings.UseVorbisAlbumGain);
}
