#pragma once
// "MP3 Encoding Options": constant bitrate, variable bitrate or the user's own
// encoder parameters, joining MP3 sources without re-encoding (frame copy),
// and the MP3 normalization.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

class TMP3SettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    explicit TMP3SettingsForm(QWidget *AParent = nullptr, bool AShowNormalize = true);

    // Edits ASettings modally; true after OK.
    static bool MP3Settings(TMP3EncodeParams &ASettings, bool AShowNormalize, QWidget *AOwner = nullptr);

    void Load(const TMP3EncodeParams &ASettings);
    void Save(TMP3EncodeParams &ASettings) const;

    QRadioButton *CBRRadioButton() const { return FCBRRadioButton; }
    QRadioButton *VBRRadioButton() const { return FVBRRadioButton; }
    QRadioButton *CustomRadioButton() const { return FCustomRadioButton; }
    QComboBox *CBRComboBox() const { return FCBRComboBox; }
    QComboBox *VBRComboBox() const { return FVBRComboBox; }
    QLineEdit *CustomParamsEdit() const { return FCustomParamsEdit; }
    // "Join MP3 files without re-encoding" (MP3_JoinWithoutReencoding).
    QCheckBox *JoinWithoutReencodingCheckBox() const { return FJoinWithoutReencodingCheckBox; }

protected:
    void UpdateEnabling() override;

private:
    QRadioButton *FCBRRadioButton = nullptr;
    QRadioButton *FVBRRadioButton = nullptr;
    QRadioButton *FCustomRadioButton = nullptr;
    QComboBox *FCBRComboBox = nullptr;
    QComboBox *FVBRComboBox = nullptr;
    QLineEdit *FCustomParamsEdit = nullptr;
    QCheckBox *FJoinWithoutReencodingCheckBox = nullptr;
};
