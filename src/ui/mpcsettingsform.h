#pragma once
// "MPC Encoding Options": the quality profile and the user's own encoder
// parameters.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

class TMPCSettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    explicit TMPCSettingsForm(QWidget *AParent = nullptr);

    // Edits ASettings modally; true after OK.
    static bool MPCSettings(TMPCEncodeParams &ASettings, QWidget *AOwner = nullptr);

    void Load(const TMPCEncodeParams &ASettings);
    void Save(TMPCEncodeParams &ASettings) const;
};
