#pragma once
// "WavPack Encoding Options": fast or high quality mode, the user's own
// encoder parameters and the WavPack normalization.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

class TWAVPackSettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    explicit TWAVPackSettingsForm(QWidget *AParent = nullptr, bool AShowNormalize = true);

    // Edits ASettings modally; true after OK.
    static bool WavPackSettings(TWAVPackEncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner = nullptr);

    void Load(const TWAVPackEncodeParams &ASettings);
    void Save(TWAVPackEncodeParams &ASettings) const;
};
