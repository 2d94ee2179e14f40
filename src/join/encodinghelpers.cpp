#include "encodinghelpers.h"

namespace {
struct ModeInfo {
    TEncoderMode mode;
    const char *ext;
    const char *display;
};
const ModeInfo kModes[] = {
    {emToWAVE, ".wav", "Wave"},     {emToMP3, ".mp3", "MP3"},      {emToFLAC, ".flac", "Flac"},
    {emToOgg, ".ogg", "Ogg Vorbis"}, {emToMPC, ".mpc", "MPC"},      {emToWAVPack, ".wv", "WAVPack"},
    {emToWMA, ".wma", "WMA"},       {emToAAC, ".aac", "AAC"},      {emToMP4, ".mp4", "MP4"},
    {emToM4A, ".m4a", "M4A"},
};
} // namespace

QString TEncodingHelpers::GetFileExtByType(TEncoderMode AType)
{
    for (const ModeInfo &m : kModes)
        if (m.mode == AType)
            return QString::fromLatin1(m.ext);
    return {};
}

QString TEncodingHelpers::GetOutputFormatName(TEncoderMode AType)
{
    for (const ModeInfo &m : kModes)
        if (m.mode == AType)
            return QString::fromLatin1(m.display);
    return {};
}

TEncoderMode TEncodingHelpers::ModeFromName(const QString &AName)
{
    QString name = AName.trimmed().toLower();
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    for (const ModeInfo &m : kModes)
        if (name == QLatin1String(m.ext + 1))
            return m.mode;
    return emUnknown;
}
