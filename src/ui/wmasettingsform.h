#pragma once
// "WMA Encoding Options": constant bitrate or VBR quality, frequency and
// channels. The two rate lists hold what the WMA writer offers for the chosen
// frequency and channel count and are rebuilt when either changes; a list the
// writer leaves empty disables its radio. OK waits for an item of the selected
// list, so that no rate the writer cannot do is stored.
#include "encodersettingsform.h"
#include "join/encodeparams.h"

#include <QList>

#include <functional>

class TWMASettingsForm : public TEncoderSettingsForm
{
    Q_OBJECT
public:
    explicit TWMASettingsForm(QWidget *AParent = nullptr);

    // Edits ASettings modally; true after OK.
    static bool WMASettings(TWMAEncodeParams &ASettings, QWidget *AOwner = nullptr);

    void Load(const TWMAEncodeParams &ASettings);
    void Save(TWMAEncodeParams &ASettings) const;
    // Fills the bitrate and quality lists for the chosen frequency and
    // channels and selects their first items.
    void RebuildRates();

    // The offered rates: bit/s for constant bitrate, quality levels for VBR
    // (AVBR), ascending. The WMA writer's lists unless replaced (tests).
    using TRateSource = std::function<QList<int>(int ARate, int AChannels, bool AVBR)>;
    static void SetRateSource(TRateSource ASource);

    QRadioButton *CBRRadioButton() const { return FCBRRadioButton; }
    QRadioButton *VBRRadioButton() const { return FVBRRadioButton; }
    QLabel *BitrateLabel() const { return FBitrateLabel; }
    QLabel *QualityLabel() const { return FQualityLabel; }
    QComboBox *BitrateComboBox() const { return FBitrateComboBox; }
    QComboBox *QualityComboBox() const { return FQualityComboBox; }
    QComboBox *FrequencyComboBox() const { return FFrequencyComboBox; }
    QComboBox *ChannelsComboBox() const { return FChannelsComboBox; }

protected:
    void UpdateEnabling() override;

private:
    int ChosenFrequency() const;
    int ChosenChannels() const;

    QRadioButton *FCBRRadioButton = nullptr;
    QRadioButton *FVBRRadioButton = nullptr;
    QLabel *FBitrateLabel = nullptr;
    QLabel *FQualityLabel = nullptr;
    QComboBox *FBitrateComboBox = nullptr;
    QComboBox *FQualityComboBox = nullptr;
    QComboBox *FFrequencyComboBox = nullptr;
    QComboBox *FChannelsComboBox = nullptr;
    bool FLoading = false;
};
