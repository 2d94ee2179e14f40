#pragma once
// "FLAC Encoding Options": the compression level, the user's own encoder
// parameters and the FLAC normalization switch.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

class TFLACSettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    explicit TFLACSettingsForm(QWidget *AParent = nullptr, bool AShowNormalize = true);

    // Edits ASettings modally; true after OK.
    static bool FLACSettings(TFLACEncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner = nullptr);

    void Load(const TFLACEncodeParams &ASettings);
    void Save(TFLACEncodeParams &ASettings) const;
};
