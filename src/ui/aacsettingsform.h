#pragma once
// The AAC encoder's options for one of its three outputs (AAC, MP4, M4A):
// the quality and the user's own encoder parameters. The caption and the
// header line name the output.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

class TAACSettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    // AType: emToAAC, emToMP4 or emToM4A (other modes are shown as AAC).
    explicit TAACSettingsForm(QWidget *AParent = nullptr, TEncoderMode AType = emToAAC);

    // Edits ASettings, the record of AType, modally; true after OK.
    static bool AACSettings(TAACEncodeParams &ASettings, TEncoderMode AType, QWidget *AOwner = nullptr);

    void Load(const TAACEncodeParams &ASettings);
    void Save(TAACEncodeParams &ASettings) const;
};
