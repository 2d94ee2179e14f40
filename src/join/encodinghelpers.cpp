/*
 * Looks up the output format for a mode or a name and returns one of its facts, or an empty string
 * or emUnknown when no format matches.
 */
#include "encodinghelpers.h"

#include "outputformat.h"

QString TEncodingHelpers::GetFileExtByType(TEncoderMode AType)
{
    const TOutputFormat *format = TOutputFormat::Find(AType);
    return format ? format->Ext() : QString();
}

QString TEncodingHelpers::GetOutputFormatName(TEncoderMode AType)
{
    const TOutputFormat *format = TOutputFormat::Find(AType);
    return format ? format->Name() : QString();
}

TEncoderMode TEncodingHelpers::ModeFromName(const QString &AName)
{
    const TOutputFormat *format = TOutputFormat::FromName(AName);
    return format ? format->Mode : emUnknown;
}
