#include "encodersettings.h"

#include "core/orskregistryunit.h"

TEncodeParams LoadEncoderSettings(const TOrskRegistryUnit &AReg)
{
    auto num = [&AReg](const char *key) { return AReg.GetInteger(QLatin1String(key), -1); };
    auto flag = [&AReg](const char *key) { return AReg.GetBoolean(QLatin1String(key)); };
    TEncodeParams s;
    TMP3EncodeParams &mp3 = s.MP3EncodeParams;
    mp3.EncodeInCBR = flag("MP3_EncodeInCBR");
    mp3.CBRPreset = num("MP3_CBRPreset");
    mp3.VBRPreset = num("MP3_VBRPreset");
    mp3.UseMP3Gain = flag("MP3_UseMP3Gain");
    mp3.UseMP3TrackGain = flag("MP3_UseTrackGain");
    mp3.UseMP3AlbumGain = !mp3.UseMP3TrackGain;
    mp3.VerboseMP3Gain = flag("MP3_VerboseGain");
    s.MPCEncodeParams.Quality = num("MPC_Quality");
    TOggEncodeParams &ogg = s.OggEncodeParams;
    ogg.OggQuality = num("OGG_Quality");
    ogg.UseVorbisGain = flag("OGG_UseVorbisGain");
    ogg.UseVorbisTrackGain = flag("OGG_UseTrackGain");
    ogg.UseVorbisAlbumGain = !ogg.UseVorbisTrackGain;
    ogg.VerboseVorbisGain = flag("OGG_VerboseGain");
    TFLACEncodeParams &flac = s.FLACEncodeParams;
    flac.FLACCompression = num("FLAC_Compression");
    flac.UseFLACGain = flag("FLAC_UseFLACGain");
    flac.VerboseFLACGain = flag("FLAC_VerboseGain");
    TWAVPackEncodeParams &wv = s.WAVPackEncodeParams;
    wv.Quality = num("WAVPACK_Quality");
    wv.UseWVPackGain = flag("WAVPACK_UseVolumeGain");
    wv.UseWVPackTrackGain = flag("WAVPACK_UseTrackGain");
    wv.UseWVPackAlbumGain = !wv.UseWVPackTrackGain;
    wv.VerboseWVPackGain = flag("WAVPACK_VerboseGain");
    TWMAEncodeParams &wma = s.WMAEncodeParams;
    wma.Frequency = num("WMA_Frequency");
    wma.Channels = num("WMA_Channels");
    wma.IsCBR = flag("WMA_EncodeInCBR");
    wma.CBRBitrate = num("WMA_CBRBitrate");
    wma.VBRBitrate = num("WMA_VBRBitrate");
    s.AACEncodeParams.VBRQuality = num("AAC_VBRQuality");
    s.MP4EncodeParams.VBRQuality = num("MP4_VBRQuality");
    s.M4AEncodeParams.VBRQuality = num("M4A_VBRQuality");
    return s;
}

void SaveEncoderSettings(TOrskRegistryUnit &AReg, const TEncodeParams &ASettings)
{
    auto num = [&AReg](const char *key, int value) { AReg.SetInteger(QLatin1String(key), value); };
    auto flag = [&AReg](const char *key, bool value) { AReg.SetBoolean(QLatin1String(key), value); };
    const TEncodeParams &s = ASettings;
    flag("MP3_EncodeInCBR", s.MP3EncodeParams.EncodeInCBR);
    num("MP3_CBRPreset", s.MP3EncodeParams.CBRPreset);
    num("MP3_VBRPreset", s.MP3EncodeParams.VBRPreset);
    flag("MP3_UseMP3Gain", s.MP3EncodeParams.UseMP3Gain);
    flag("MP3_UseTrackGain", s.MP3EncodeParams.UseMP3TrackGain);
    flag("MP3_VerboseGain", s.MP3EncodeParams.VerboseMP3Gain);
    num("MPC_Quality", s.MPCEncodeParams.Quality);
    num("OGG_Quality", s.OggEncodeParams.OggQuality);
    flag("OGG_UseVorbisGain", s.OggEncodeParams.UseVorbisGain);
    flag("OGG_UseTrackGain", s.OggEncodeParams.UseVorbisTrackGain);
    flag("OGG_VerboseGain", s.OggEncodeParams.VerboseVorbisGain);
    num("FLAC_Compression", s.FLACEncodeParams.FLACCompression);
    flag("FLAC_UseFLACGain", s.FLACEncodeParams.UseFLACGain);
    flag("FLAC_VerboseGain", s.FLACEncodeParams.VerboseFLACGain);
    num("WAVPACK_Quality", s.WAVPackEncodeParams.Quality);
    flag("WAVPACK_UseVolumeGain", s.WAVPackEncodeParams.UseWVPackGain);
    flag("WAVPACK_UseTrackGain", s.WAVPackEncodeParams.UseWVPackTrackGain);
    flag("WAVPACK_VerboseGain", s.WAVPackEncodeParams.VerboseWVPackGain);
    num("WMA_Frequency", s.WMAEncodeParams.Frequency);
    num("WMA_Channels", s.WMAEncodeParams.Channels);
    flag("WMA_EncodeInCBR", s.WMAEncodeParams.IsCBR);
    num("WMA_CBRBitrate", s.WMAEncodeParams.CBRBitrate);
    num("WMA_VBRBitrate", s.WMAEncodeParams.VBRBitrate);
    num("AAC_VBRQuality", s.AACEncodeParams.VBRQuality);
    num("MP4_VBRQuality", s.MP4EncodeParams.VBRQuality);
    num("M4A_VBRQuality", s.M4AEncodeParams.VBRQuality);
}
