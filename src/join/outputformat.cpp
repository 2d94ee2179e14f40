/*
 * Defines the table of output formats and the lookups over it. Each row of kFormats is a
 * compile-time TOutputFormat whose field accessors are plain functions made from templates: a pair
 * of member pointers (the format's record in TEncodeParams and a field in it) becomes a function
 * that returns a reference to that field of any job. Each row's Settings span covers one of the
 * per-format settings arrays built from the same accessors. Every lookup scans the table from its
 * first row and returns a pointer into it, which stays valid for the whole run.
 */
#include "outputformat.h"

namespace {

// The field AField of the record ARecord of a job.
template <auto ARecord, auto AField>
auto &field(TEncodeParams &AParams)
{
    // The .* operator groups from the left, so this is (AParams.*ARecord).*AField: first the
    // format's record, then its field. The result is a reference, so assigning through it changes
    // the job itself.
    return AParams.*ARecord.*AField;
}

// Short names for the fields of each format's record: mp3<&TMP3EncodeParams::CBRPreset>.
template <auto AField>
constexpr auto mp3 = &field<&TEncodeParams::MP3EncodeParams, AField>;
template <auto AField>
constexpr auto mpc = &field<&TEncodeParams::MPCEncodeParams, AField>;
template <auto AField>
constexpr auto ogg = &field<&TEncodeParams::OggEncodeParams, AField>;
template <auto AField>
constexpr auto flac = &field<&TEncodeParams::FLACEncodeParams, AField>;
template <auto AField>
constexpr auto wavPack = &field<&TEncodeParams::WAVPackEncodeParams, AField>;
template <auto AField>
constexpr auto wma = &field<&TEncodeParams::WMAEncodeParams, AField>;
template <auto AField>
constexpr auto aac = &field<&TEncodeParams::AACEncodeParams, AField>;
template <auto AField>
constexpr auto mp4 = &field<&TEncodeParams::MP4EncodeParams, AField>;
template <auto AField>
constexpr auto m4a = &field<&TEncodeParams::M4AEncodeParams, AField>;

using MP3 = TMP3EncodeParams;
using MPC = TMPCEncodeParams;
using Ogg = TOggEncodeParams;
using FLAC = TFLACEncodeParams;
using WavPack = TWAVPackEncodeParams;
using WMA = TWMAEncodeParams;
using AAC = TAACEncodeParams;

// Only flag settings take this third argument. The number constructor has no such parameter, so
// every number setting keeps HasDefault true. The only keys marked here are the gain tools'
// verbose switches.
constexpr bool kNoDefault = false;

// The constructor is picked by the accessor's type. An int field makes a Number setting and a bool
// field makes a Flag one. A QString field matches neither, so text fields such as tool paths
// cannot be listed. The key is the name in Options.dat and need not match the field:
// MP3_UseTrackGain reaches UseMP3TrackGain. Within an array, the order is the order in which the
// keys are written.
constexpr TFormatSetting kMP3Settings[] = {
    {"MP3_EncodeInCBR", mp3<&MP3::EncodeInCBR>},
    {"MP3_CBRPreset", mp3<&MP3::CBRPreset>},
    {"MP3_VBRPreset", mp3<&MP3::VBRPreset>},
    {"MP3_UseMP3Gain", mp3<&MP3::UseMP3Gain>},
    {"MP3_UseTrackGain", mp3<&MP3::UseMP3TrackGain>},
    {"MP3_VerboseGain", mp3<&MP3::VerboseMP3Gain>, kNoDefault},
    {"MP3_JoinWithoutReencoding", mp3<&MP3::JoinWithoutReencoding>},
};
constexpr TFormatSetting kMPCSettings[] = {
    {"MPC_Quality", mpc<&MPC::Quality>},
};
constexpr TFormatSetting kOggSettings[] = {
    {"OGG_Quality", ogg<&Ogg::OggQuality>},
    {"OGG_UseVorbisGain", ogg<&Ogg::UseVorbisGain>},
    {"OGG_UseTrackGain", ogg<&Ogg::UseVorbisTrackGain>},
    {"OGG_VerboseGain", ogg<&Ogg::VerboseVorbisGain>, kNoDefault},
};
constexpr TFormatSetting kFLACSettings[] = {
    {"FLAC_Compression", flac<&FLAC::FLACCompression>},
    {"FLAC_UseFLACGain", flac<&FLAC::UseFLACGain>},
    {"FLAC_VerboseGain", flac<&FLAC::VerboseFLACGain>, kNoDefault},
};
constexpr TFormatSetting kWavPackSettings[] = {
    {"WAVPACK_Quality", wavPack<&WavPack::Quality>},
    {"WAVPACK_UseVolumeGain", wavPack<&WavPack::UseWVPackGain>},
    {"WAVPACK_UseTrackGain", wavPack<&WavPack::UseWVPackTrackGain>},
    {"WAVPACK_VerboseGain", wavPack<&WavPack::VerboseWVPackGain>, kNoDefault},
};
constexpr TFormatSetting kWMASettings[] = {
    {"WMA_Frequency", wma<&WMA::Frequency>},   {"WMA_Channels", wma<&WMA::Channels>},
    {"WMA_EncodeInCBR", wma<&WMA::IsCBR>},     {"WMA_CBRBitrate", wma<&WMA::CBRBitrate>},
    {"WMA_VBRBitrate", wma<&WMA::VBRBitrate>},
};
constexpr TFormatSetting kAACSettings[] = {{"AAC_VBRQuality", aac<&AAC::VBRQuality>}};
// MP4 and M4A apply the AAC record's member pointer, an int TAACEncodeParams::*. This compiles
// only because MP4EncodeParams and M4AEncodeParams have that record's type or derive from it. The
// mp4 and m4a helpers still reach each format's own record in the job.
constexpr TFormatSetting kMP4Settings[] = {{"MP4_VBRQuality", mp4<&AAC::VBRQuality>}};
constexpr TFormatSetting kM4ASettings[] = {{"M4A_VBRQuality", m4a<&AAC::VBRQuality>}};

// One row per output format. The rows are in the order the settings are
// written to Options.dat (keys the file does not hold yet are added in that
// order); the format box has its own order, BoxPosition.
constexpr TOutputFormat kFormats[] = {
    {.Mode = emToWAVE,
     .Extension = ".wav",
     .DisplayName = "Wave",
     .CliName = "wav",
     .BoxPosition = 7,
     .LogName = "ToWave",
     .Start = TEncoderStart::WavWriter,
     .Tags = TTagTarget::WAV},
    {.Mode = emToMP3,
     .Extension = ".mp3",
     .DisplayName = "MP3",
     .CliName = "mp3",
     .BoxPosition = 3,
     .LogName = "ToMP3",
     .Start = TEncoderStart::Process,
     .EncoderTool = "lame",
     .EncoderPath = mp3<&MP3::LameLocation>,
     // -r: track gain, -a: album gain, -c: no questions about clipping.
     .Gain = {.Name = "mp3gain",
              .TrackArgs = "-r -c",
              .AlbumArgs = "-a -c",
              .Path = mp3<&MP3::MP3GainPath>,
              .Use = mp3<&MP3::UseMP3Gain>,
              .TrackMode = mp3<&MP3::UseMP3TrackGain>,
              .Verbose = mp3<&MP3::VerboseMP3Gain>},
     .Tags = TTagTarget::MPEG,
     .Settings = kMP3Settings},
    {.Mode = emToMPC,
     .Extension = ".mpc",
     .DisplayName = "MPC",
     .CliName = "mpc",
     .BoxPosition = 5,
     .LogName = "ToMPC",
     .Start = TEncoderStart::Process,
     .EncoderTool = "mpcenc",
     .EncoderPath = mpc<&MPC::MPCEncLocation>,
     .Tags = TTagTarget::APE,
     .Settings = kMPCSettings},
    {.Mode = emToOgg,
     .Extension = ".ogg",
     .DisplayName = "Ogg Vorbis",
     .CliName = "ogg",
     .BoxPosition = 6,
     .LogName = "ToOgg",
     .Start = TEncoderStart::Process,
     .EncoderTool = "oggenc2",
     .EncoderPath = ogg<&Ogg::OggLocation>,
     .Gain = {.Name = "VorbisGain",
              .TrackArgs = "",
              .AlbumArgs = "-a",
              .Path = ogg<&Ogg::VorbisGainPath>,
              .Use = ogg<&Ogg::UseVorbisGain>,
              .TrackMode = ogg<&Ogg::UseVorbisTrackGain>,
              .Verbose = ogg<&Ogg::VerboseVorbisGain>},
     .Tags = TTagTarget::VorbisOgg,
     .Settings = kOggSettings},
    {.Mode = emToFLAC,
     .Extension = ".flac",
     .DisplayName = "Flac",
     .CliName = "flac",
     .BoxPosition = 1,
     .LogName = "ToFLAC",
     .Start = TEncoderStart::Process,
     .EncoderTool = "flac",
     .EncoderPath = flac<&FLAC::FLACLocation>,
     .Gain = {.Name = "metaflac",
              .TrackArgs = "--add-replay-gain",
              .AlbumArgs = nullptr,
              .Path = flac<&FLAC::MetaFlacPath>,
              .Use = flac<&FLAC::UseFLACGain>,
              .TrackMode = nullptr,
              .Verbose = flac<&FLAC::VerboseFLACGain>},
     .Tags = TTagTarget::VorbisFLAC,
     .Settings = kFLACSettings},
    {.Mode = emToWAVPack,
     .Extension = ".wv",
     .DisplayName = "WAVPack",
     .CliName = "wv",
     .BoxPosition = 8,
     .LogName = "ToWAVPack",
     .Start = TEncoderStart::Process,
     .EncoderTool = "wavpack",
     .EncoderPath = wavPack<&WavPack::WAVPackLocation>,
     .Gain = {.Name = "wvgain",
              .TrackArgs = "",
              .AlbumArgs = "-a",
              .Path = wavPack<&WavPack::WVPackGainPath>,
              .Use = wavPack<&WavPack::UseWVPackGain>,
              .TrackMode = wavPack<&WavPack::UseWVPackTrackGain>,
              .Verbose = wavPack<&WavPack::VerboseWVPackGain>},
     .Tags = TTagTarget::APE,
     .Settings = kWavPackSettings},
    {.Mode = emToWMA,
     .Extension = ".wma",
     .DisplayName = "WMA",
     .CliName = "wma",
     .BoxPosition = 9,
     .LogName = "ToWMA",
     .Start = TEncoderStart::WmaWriter,
     .Tags = TTagTarget::ASF,
     .Settings = kWMASettings},
    {.Mode = emToAAC,
     .Extension = ".aac",
     .DisplayName = "AAC",
     .CliName = "aac",
     .BoxPosition = 0,
     .LogName = "ToAAC",
     .Start = TEncoderStart::Process,
     .EncoderTool = "faac",
     .EncoderPath = aac<&AAC::FAACLocation>,
     .Tags = TTagTarget::APE,
     .Settings = kAACSettings},
    {.Mode = emToMP4,
     .Extension = ".mp4",
     .DisplayName = "MP4",
     .CliName = "mp4",
     .BoxPosition = 4,
     .LogName = "ToMP4",
     .Start = TEncoderStart::Process,
     .EncoderTool = "faac",
     .EncoderPath = mp4<&AAC::FAACLocation>,
     .Tags = TTagTarget::M4A,
     .Settings = kMP4Settings},
    {.Mode = emToM4A,
     .Extension = ".m4a",
     .DisplayName = "M4A",
     .CliName = "m4a",
     .BoxPosition = 2,
     .LogName = "ToM4A",
     .Start = TEncoderStart::Process,
     .EncoderTool = "faac",
     .EncoderPath = m4a<&AAC::FAACLocation>,
     .Tags = TTagTarget::M4A,
     .Settings = kM4ASettings},
};

// Splits on single spaces and drops empty parts. "-r -c" gives -r and -c, "" gives an empty list,
// and "  -a " gives just -a. No quoting is understood, so an argument that contains a space cannot
// be written in a row.
QStringList splitArguments(const char *AText)
{
    return QString::fromLatin1(AText).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList TGainTool::TrackArguments() const
{
    // Every row keeps a string here, the default being empty, so VorbisGain and wvgain get an
    // empty list in track mode.
    return splitArguments(TrackArgs);
}

QStringList TGainTool::AlbumArguments() const
{
    // A null AlbumArgs, as the metaflac row has, yields the same empty list as an empty string.
    // Only AlbumArgs itself tells "no album mode" from "album mode without switches".
    return AlbumArgs ? splitArguments(AlbumArgs) : QStringList();
}

// The span views the static array itself, in row order, which is the order the settings are
// written; nothing is copied.
std::span<const TOutputFormat> TOutputFormat::All()
{
    return kFormats;
}

// The first row with the mode wins. No row has emUnknown, so it gives nullptr like any other mode
// without a row.
const TOutputFormat *TOutputFormat::Find(TEncoderMode AMode)
{
    for (const TOutputFormat &format : kFormats)
        if (format.Mode == AMode)
            return &format;
    return nullptr;
}

// Normalises, then matches either name. " .MP3 " is trimmed to ".MP3", lowered to ".mp3" and
// stripped of one leading dot to "mp3", the MP3 row's CliName. Only one dot is removed, so "..mp3"
// finds nothing. In every row each CliName equals its extension without the dot, so the second
// test matters only for a row where they differ.
const TOutputFormat *TOutputFormat::FromName(const QString &AName)
{
    QString name = AName.trimmed().toLower();
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    for (const TOutputFormat &format : kFormats)
        if (name == QLatin1String(format.CliName) || name == QLatin1String(format.Extension + 1))
            return &format;
    return nullptr;
}

const TOutputFormat *TOutputFormat::FromExtension(const QString &AExtension)
{
    // No trimming and no dot is added. ".mp3" and ".MP3" match the MP3 row; "mp3" and " .mp3"
    // match nothing.
    for (const TOutputFormat &format : kFormats)
        if (AExtension.compare(QLatin1String(format.Extension), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

const TOutputFormat *TOutputFormat::AtBoxPosition(int APosition)
{
    // With two rows at one position, only the earlier row is ever found.
    for (const TOutputFormat &format : kFormats)
        if (format.BoxPosition == APosition)
            return &format;
    return nullptr;
}

QList<const TOutputFormat *> TOutputFormat::InBoxOrder()
{
    QList<const TOutputFormat *> formats;
    // Probes positions 0, 1, 2 … and stops at the first one with no row. The table fills positions
    // 0 to 9, so all ten formats come back, AAC first and Flac second. A gap at some position
    // would leave out every format placed after it.
    for (int position = 0; const TOutputFormat *format = AtBoxPosition(position); ++position)
        formats << format;
    return formats;
}

const TFormatSetting *TOutputFormat::FindSetting(const QString &AKey)
{
    // Keys carry their format's prefix, so the first match is the only one. The comparison is
    // exact: "MP3_CBRPreset" is found, "mp3_cbrpreset" is not.
    for (const TOutputFormat &format : kFormats)
        for (const TFormatSetting &setting : format.Settings)
            if (AKey == QLatin1String(setting.Key))
                return &setting;
    return nullptr;
}
