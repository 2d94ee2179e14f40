#pragma once
#include "encodeparams.h"

// Shorthands for the most asked facts of an output format (outputformat.h).
class TEncodingHelpers
{
public:
    // ".wav", ".mp3" ... ; empty for emUnknown.
    static QString GetFileExtByType(TEncoderMode AType);
    // "Wave", "MP3", "Flac" ... ; empty for emUnknown.
    static QString GetOutputFormatName(TEncoderMode AType);
    // The mode for a short name ("wav", "mp3", "ogg" ...) or an extension; emUnknown when none.
    static TEncoderMode ModeFromName(const QString &AName);
};
