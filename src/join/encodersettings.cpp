/*
 * Reads and writes the encoder settings of every output format by walking each format's setting
 * rows. Each row names a registry key and a function that reaches either an integer field or a
 * flag field of TEncodeParams.
 */
#include "encodersettings.h"

#include "core/orskregistryunit.h"
#include "outputformat.h"

TEncodeParams LoadEncoderSettings(const TOrskRegistryUnit &AReg)
{
    TEncodeParams s;
    for (const TOutputFormat &format : TOutputFormat::All())
        for (const TFormatSetting &setting : format.Settings) {
            const QString key = QLatin1String(setting.Key);
            if (setting.Number)
                setting.Number(s) = AReg.GetInteger(key, -1);
            else
                setting.Flag(s) = AReg.GetBoolean(key);
        }
    // Only the track switches are stored; album gain is their other side.
    s.MP3EncodeParams.UseMP3AlbumGain = !s.MP3EncodeParams.UseMP3TrackGain;
    s.OggEncodeParams.UseVorbisAlbumGain = !s.OggEncodeParams.UseVorbisTrackGain;
    s.WAVPackEncodeParams.UseWVPackAlbumGain = !s.WAVPackEncodeParams.UseWVPackTrackGain;
    return s;
}

void SaveEncoderSettings(TOrskRegistryUnit &AReg, const TEncodeParams &ASettings)
{
    TEncodeParams s = ASettings; // a copy: the rows reach the fields through functions that could change them
    for (const TOutputFormat &format : TOutputFormat::All())
        for (const TFormatSetting &setting : format.Settings) {
            const QString key = QLatin1String(setting.Key);
            if (setting.Number)
                AReg.SetInteger(key, setting.Number(s));
            else
                AReg.SetBoolean(key, setting.Flag(s));
        }
}
