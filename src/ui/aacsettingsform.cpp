/*
 * Builds the AAC encoder's settings dialog on the shared encoder settings form. It has one preset
 * row of eleven quality choices, each labelled with an approximate bitrate range. The caption and
 * info text are picked by output mode. Load and Save move the record's VBRQuality and CustomString
 * into and out of that preset row, and AACSettings runs the dialog modally through Execute.
 */
#include "aacsettingsform.h"

#include "i18n/texts.h"

#include <QLabel>

TAACSettingsForm::TAACSettingsForm(QWidget *AParent, TEncoderMode AType)
    : TEncoderSettingsForm(AParent, QStringLiteral("AACSettingsForm"), QStringLiteral("EncoderGroupBox"),
                           TNormalize::nmNone, false)
{
    AddPresetRows("QualityLabel", "QualityComboBox",
                  {QStringLiteral("~25-35 kbps"), QStringLiteral("~65-75 kbps"), QStringLiteral("~120-145 kbps"),
                   QStringLiteral("~175-205 kbps"), QStringLiteral("~200-230 kbps"), QStringLiteral("~220-250 kbps"),
                   QStringLiteral("~235-270 kbps"), QStringLiteral("~250-285 kbps"), QStringLiteral("~260-300 kbps"),
                   QStringLiteral("~275-310 kbps"), QStringLiteral("~285-320 kbps")});
    FinishSettingsForm();
    // Any mode other than emToMP4 and emToM4A gets the AAC texts.
    const bool mp4 = AType == emToMP4;
    const bool m4a = AType == emToM4A;
    setWindowTitle(Text(mp4   ? TMiscText::MP4SettingsCaption
                        : m4a ? TMiscText::M4ASettingsCaption
                              : TMiscText::AACSettingsCaption));
    // The header label copies the caption, so it must come after setWindowTitle.
    ToolNameLabel()->setText(windowTitle());
    InfoLabel()->setText(Text(mp4   ? TMiscText::MP4SettingsInfo
                              : m4a ? TMiscText::M4ASettingsInfo
                                    : TMiscText::AACSettingsInfo));
}

bool TAACSettingsForm::AACSettings(TAACEncodeParams &ASettings, TEncoderMode AType, QWidget *AOwner)
{
    return Execute<TAACSettingsForm>(AOwner, ASettings, AType);
}

void TAACSettingsForm::Load(const TAACEncodeParams &ASettings)
{
    // The two fields travel as a pair, and Save reads them back in the same way.
    LoadPreset(ASettings.VBRQuality, ASettings.CustomString);
}

void TAACSettingsForm::Save(TAACEncodeParams &ASettings) const
{
    SavePreset(ASettings.VBRQuality, ASettings.CustomString);
}
