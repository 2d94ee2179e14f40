#pragma once
// Preset tables of the encoders, the parameter strings built from them, and
// the one-line description of a format's settings shown under the format box.
#include "encodeparams.h"

// The ten description texts ("Variable bitrate", "Constant bitrate" ...). They
// start with built-in English and are replaced from the active language
// (MiscStrings 56 to 65) at start-up.
void LoadEncoderDescriptionTexts();

QString GetLamePreset(const TMP3EncodeParams &AParams);
QString GetMPCPreset(const TMPCEncodeParams &AParams);
QString GetWAVPackPreset(const TWAVPackEncodeParams &AParams);
QString GetAACQualityOption(const TAACEncodeParams &AParams);
// The record of AMode among AAC, MP4 and M4A, which share one encoder (AAC's for other modes).
const TAACEncodeParams &GetAACEncodeParams(const TEncodeParams &AParams, TEncoderMode AMode);

// The MP3 constant bitrate for a preset index (kbit/s).
int LameCBRBitrate(int APreset);

// The description of the settings of AMode, from the per-format records of ASettings.
QString GetEncoderSettingsDescription(TEncoderMode AMode, const TEncodeParams &ASettings);
