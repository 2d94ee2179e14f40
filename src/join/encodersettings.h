#pragma once
// The per-format encoder settings as the settings store keeps them: the keys
// and fields are those of each output format's row (outputformat.h).
#include "encodeparams.h"

class TOrskRegistryUnit;

// Fills the per-format records from the store; a missing number reads -1.
// Custom texts, the MP3 parameter string and tool locations start empty.
TEncodeParams LoadEncoderSettings(const TOrskRegistryUnit &AReg);
// Writes the per-format records back, the verbose gain flags included.
void SaveEncoderSettings(TOrskRegistryUnit &AReg, const TEncodeParams &ASettings);
