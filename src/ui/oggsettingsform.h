#pragma once
// "Ogg Vorbis Encoding Options": the quality level, the user's own encoder
// parameters and the Vorbis normalization.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

class TOggSettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    explicit TOggSettingsForm(QWidget *AParent = nullptr, bool AShowNormalize = true);

    // Edits ASettings modally; true after OK.
    static bool OggSettings(TOggEncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner = nullptr);

    void Load(const TOggEncodeParams &ASettings);
    void Save(TOggEncodeParams &ASettings) const;
};
