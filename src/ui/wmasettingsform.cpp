/*
 * Builds the WMA options form and keeps its two rate lists matched to the chosen frequency and
 * channel count. Rates come from a replaceable static source, and otherwise from
 * WmaWriter::GetRates. RebuildRates refills both lists whenever frequency or channels change,
 * except during Load, and UpdateEnabling enables each radio only when its list has items, and OK
 * only when the checked mode's list has a selection. Load sets the radios, channels and frequency,
 * rebuilds the lists and then selects the stored rates; Save reads the numbers back from the item
 * texts.
 */
#include "wmasettingsform.h"

#include "core/format.h"
#include "platform/wmawriter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A function-local static shared by every form; while the std::function is empty, the writer is
// asked instead.
TWMASettingsForm::TRateSource &rateSource()
{
    static TWMASettingsForm::TRateSource source;
    return source;
}

QList<int> offeredRates(int ARate, int AChannels, bool AVBR)
{
    // An empty std::function converts to false, so the writer's lists are used.
    if (const TWMASettingsForm::TRateSource &source = rateSource())
        return source(ARate, AChannels, AVBR);
    return WmaWriter::GetRates(ARate, AChannels, AVBR);
}

// The number of an item text ("128 kbps" -> 128), AFallback when there is none.
int itemNumber(const QComboBox *AList, int AFallback)
{
    // " kbps" is five characters long; quality items have no unit and are parsed as they are. A
    // list without a selection has empty text, which fails toInt and returns AFallback.
    QString text = AList->currentText();
    const qsizetype unit = text.indexOf(QLatin1String(" kbps"));
    if (unit >= 0)
        text.remove(unit, 5);
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : AFallback;
}

} // namespace

TWMASettingsForm::TWMASettingsForm(QWidget *AParent)
    : TEncoderSettingsForm(AParent, QStringLiteral("WMASettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmNone, false)
{
    // Indented labels sit under the radio button they belong to.
    const auto indented = [this](const char *AName) {
        QLabel *label = NewLabel(AName);
        label->setIndent(20);
        return label;
    };
    FCBRRadioButton = NewRadio("CBRRadioButton");
    AddRow(FCBRRadioButton);
    FBitrateLabel = indented("BitrateLabel");
    FBitrateComboBox = NewList("BitrateComboBox", {});
    AddRow(FBitrateLabel, FBitrateComboBox);
    FVBRRadioButton = NewRadio("VBRRadioButton");
    AddRow(FVBRRadioButton);
    FQualityLabel = indented("QualityLabel");
    FQualityComboBox = NewList("QualityComboBox", {});
    AddRow(FQualityLabel, FQualityComboBox);
    // Index 1 means 48000; ChosenFrequency reads every other index, -1 included, as 44100.
    FFrequencyComboBox = NewList("FrequencyComboBox", {QStringLiteral("44100"), QStringLiteral("48000")});
    AddRow(NewLabel("FrequencyLabel"), FFrequencyComboBox);
    FChannelsComboBox = NewList("ChannelsComboBox", {QStringLiteral("2 channels"), QStringLiteral("5.1 channels"),
                                                     QStringLiteral("7.1 channels")});
    AddRow(NewLabel("ChannelsLabel"), FChannelsComboBox);
    FinishSettingsForm();
    // Connected after the translation, which refills the lists.
    for (QComboBox *list : {FFrequencyComboBox, FChannelsComboBox})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                RebuildRates();
        });
    for (QComboBox *list : {FBitrateComboBox, FQualityComboBox})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
    // Fills the rate lists for the default frequency and channels before any Load.
    RebuildRates();
}

void TWMASettingsForm::SetRateSource(TRateSource ASource)
{
    rateSource() = std::move(ASource);
}

bool TWMASettingsForm::WMASettings(TWMAEncodeParams &ASettings, QWidget *AOwner)
{
    return Execute<TWMASettingsForm>(AOwner, ASettings);
}

int TWMASettingsForm::ChosenFrequency() const
{
    return FFrequencyComboBox->currentIndex() == 1 ? 48000 : 44100;
}

int TWMASettingsForm::ChosenChannels() const
{
    // Index 1 is 5.1 (6 channels) and index 2 is 7.1 (8 channels); anything else is stereo.
    switch (FChannelsComboBox->currentIndex()) {
    case 1:
        return 6;
    case 2:
        return 8;
    default:
        return 2;
    }
}

void TWMASettingsForm::Load(const TWMAEncodeParams &ASettings)
{
    // FLoading stops the two list changes below from each rebuilding the rates; a single
    // RebuildRates follows.
    FLoading = true;
    FCBRRadioButton->setChecked(ASettings.IsCBR);
    FVBRRadioButton->setChecked(!ASettings.IsCBR);
    // Channel counts other than 6 or 8 load as stereo; a frequency not in the list makes findText
    // return -1, which ChosenFrequency then reads as 44100.
    FChannelsComboBox->setCurrentIndex(ASettings.Channels == 6 ? 1 : ASettings.Channels == 8 ? 2 : 0);
    FFrequencyComboBox->setCurrentIndex(FFrequencyComboBox->findText(QString::number(ASettings.Frequency)));
    FLoading = false;
    RebuildRates();
    // A stored rate the writer does not offer here leaves its list without a selection.
    FBitrateComboBox->setCurrentIndex(
        FBitrateComboBox->findText(Format(QStringLiteral("%d kbps"), {ASettings.CBRBitrate})));
    FQualityComboBox->setCurrentIndex(FQualityComboBox->findText(Format(QStringLiteral("%d"), {ASettings.VBRBitrate})));
    UpdateEnabling();
}

void TWMASettingsForm::Save(TWMAEncodeParams &ASettings) const
{
    ASettings.Frequency = ChosenFrequency();
    ASettings.Channels = ChosenChannels();
    ASettings.IsCBR = FCBRRadioButton->isChecked();
    // CBRBitrate is stored in kbps as shown in the item, or -1 without a selection; VBRBitrate
    // falls back to 100.
    ASettings.CBRBitrate = itemNumber(FBitrateComboBox, -1);
    ASettings.VBRBitrate = itemNumber(FQualityComboBox, 100);
}

void TWMASettingsForm::RebuildRates()
{
    const int rate = ChosenFrequency();
    const int channels = ChosenChannels();
    // Blocked so that clearing and refilling do not call UpdateEnabling for every item; it runs
    // once at the end.
    const QSignalBlocker blockBitrates(FBitrateComboBox);
    const QSignalBlocker blockQualities(FQualityComboBox);
    FBitrateComboBox->clear();
    FQualityComboBox->clear();
    for (int bitrate : offeredRates(rate, channels, false))
        FBitrateComboBox->addItem(Format(QStringLiteral("%d kbps"), {bitrate / 1000}));
    for (int level : offeredRates(rate, channels, true))
        FQualityComboBox->addItem(Format(QStringLiteral("%d"), {level}));
    FBitrateComboBox->setCurrentIndex(FBitrateComboBox->count() > 0 ? 0 : -1);
    FQualityComboBox->setCurrentIndex(FQualityComboBox->count() > 0 ? 0 : -1);
    UpdateEnabling();
}

void TWMASettingsForm::UpdateEnabling()
{
    // Does nothing until the constructor has created the channel list, the last of the widgets
    // used here.
    if (!FChannelsComboBox) // still being built
        return;
    const bool haveBitrates = FBitrateComboBox->count() > 0;
    const bool haveQualities = FQualityComboBox->count() > 0;
    FCBRRadioButton->setEnabled(haveBitrates);
    FVBRRadioButton->setEnabled(haveQualities);
    FBitrateComboBox->setEnabled(haveBitrates && FCBRRadioButton->isChecked());
    FQualityComboBox->setEnabled(haveQualities && FVBRRadioButton->isChecked());
    FBitrateLabel->setEnabled(FBitrateComboBox->isEnabled());
    FQualityLabel->setEnabled(FQualityComboBox->isEnabled());
    // With neither radio checked there is no active list, and OK stays disabled.
    const QComboBox *active = FCBRRadioButton->isChecked()   ? FBitrateComboBox
                              : FVBRRadioButton->isChecked() ? FQualityComboBox
                                                             : nullptr;
    OKButton()->setEnabled(active && active->currentIndex() >= 0);
}
