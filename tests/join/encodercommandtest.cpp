/*
 * Checks the encoder settings code. It turns each encoder's settings into a preset string, a
 * description for display, and a command, which is both a one-line text for the log and the list
 * of arguments actually passed to the program. Indexes outside a preset table fall back to a
 * default entry, and custom parameter text replaces the table entry.
 */
#include "join/encodercommand.h"
#include "join/encoderpresets.h"

#include <gtest/gtest.h>

namespace {

TEST(EncoderPresets, ParameterStrings)
{
    TMP3EncodeParams mp3;
    mp3.EncodeInCBR = true;
    mp3.CBRPreset = 5;
    // With CBR on, CBRPreset 5 selects 320 kbps.
    EXPECT_EQ(GetLamePreset(mp3), QStringLiteral("-h -b 320"));
    mp3.CBRPreset = 17; // outside the table
    // Index 17 is outside the table and gives the same text as the default.
    EXPECT_EQ(GetLamePreset(mp3), QStringLiteral("-h -b 160"));
    mp3.EncodeInCBR = false;
    mp3.VBRPreset = 4;
    EXPECT_EQ(GetLamePreset(mp3), QStringLiteral("-h --vbr-new -b 256 -B 320"));
    mp3.VBRPreset = -1;
    // A negative VBR index also falls back to the default range.
    EXPECT_EQ(GetLamePreset(mp3), QStringLiteral("-h --vbr-new -b 160 -B 192"));
    mp3.CustomLameParams = QStringLiteral("-V 2");
    // Custom parameters take the place of the whole table entry, whatever the presets say.
    EXPECT_EQ(GetLamePreset(mp3), QStringLiteral("-V 2"));

    TMPCEncodeParams mpc;
    mpc.Quality = 2;
    EXPECT_EQ(GetMPCPreset(mpc), QStringLiteral("--standard - "));
    mpc.Quality = 9;
    // Quality 9 is outside the table, so only the stdin marker is left.
    EXPECT_EQ(GetMPCPreset(mpc), QStringLiteral(" - "));
    TWAVPackEncodeParams wv;
    wv.Quality = 1;
    EXPECT_EQ(GetWAVPackPreset(wv), QStringLiteral("-i -h - "));
    wv.Quality = 5;
    EXPECT_EQ(GetWAVPackPreset(wv), QStringLiteral(" - "));
    const struct {
        int index;
        const char *option;
    } aac[] = {{0, "-q 10"}, {2, "-q 100"}, {3, "-q 150"}, {10, "-q 500"}, {11, "-q 100"}, {-1, "-q 100"}};
    for (const auto &c : aac) {
        TAACEncodeParams p;
        p.VBRQuality = c.index;
        EXPECT_EQ(GetAACQualityOption(p), QString::fromLatin1(c.option)) << c.index;
    }
}

TEST(EncoderPresets, Descriptions)
{
    TEncodeParams s;
    s.MP3EncodeParams.EncodeInCBR = true;
    s.MP3EncodeParams.CBRPreset = 5;
    s.MP3EncodeParams.UseMP3Gain = true;
    s.MP3EncodeParams.UseMP3TrackGain = true;
    s.OggEncodeParams.OggQuality = 4;
    s.FLACEncodeParams.FLACCompression = 8;
    s.FLACEncodeParams.UseFLACGain = true;
    s.WAVPackEncodeParams.Quality = 0;
    s.WAVPackEncodeParams.UseWVPackGain = true;
    // The two WMA checks show that with the third field false the description reads variable
    // bitrate with the fifth value as quality, and with it true it reads constant bitrate with the
    // fourth value as kbps. Six channels are written as 5.1.
    s.WMAEncodeParams = TWMAEncodeParams{48000, 6, false, 128, 75};
    s.AACEncodeParams.VBRQuality = 2;
    // MP4 uses this custom text, while M4A keeps its defaults, which give "~25-35 kbps".
    s.MP4EncodeParams.CustomString = QStringLiteral("-q 90");
    s.MPCEncodeParams.Quality = 4;
    const struct {
        TEncoderMode mode;
        const char *text;
    } cases[] = {
        {emToWAVE, "Wave"},
        {emToMP3, "Constant bitrate, 320 kbps, normalize volume (track)"},
        {emToOgg, "Variable bitrate, 128-160 kbps"},
        {emToFLAC, "Compression 8, normalize volume"},
        {emToWAVPack, "Fast mode, normalize volume (album)"},
        {emToWMA, "Variable bitrate, quality: 75, 48000 Hz, 5.1 channels"},
        {emToAAC, "~120-145 kbps"},
        {emToMP4, "Custom: -q 90"},
        {emToM4A, "~25-35 kbps"},
        {emToMPC, "Variable bitrate, ~240 kbps"},
        {emUnknown, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetEncoderSettingsDescription(c.mode, s), QString::fromLatin1(c.text)) << int(c.mode);

    // MP3 is reset to its defaults, so only the VBR index counts.
    s.MP3EncodeParams = TMP3EncodeParams{};
    s.MP3EncodeParams.VBRPreset = 1;
    EXPECT_EQ(GetEncoderSettingsDescription(emToMP3, s), QStringLiteral("Variable bitrate, ~128-160 kbps"));
    s.MP3EncodeParams.CustomLameParams = QStringLiteral("-V 0");
    EXPECT_EQ(GetEncoderSettingsDescription(emToMP3, s), QStringLiteral("Custom: -V 0"));
    s.WMAEncodeParams = TWMAEncodeParams{44100, 2, true, 192, 0};
    EXPECT_EQ(GetEncoderSettingsDescription(emToWMA, s),
              QStringLiteral("Constant bitrate, 192 kbps, 44100 Hz, 2 channels"));
}

// The classic one-line form for the log, and the argument list that is really run.
TEST(EncoderCommand, LinesAndArguments)
{
    // The space in the path is quoted in Line, but in Arguments it remains one element.
    const QString dest = QStringLiteral("/tmp/work dir/{ID}.x");
    TEncodeParams p;
    p.MP3EncodeParams.LameLocation = QStringLiteral("/enc/lame");
    p.MP3EncodeParams.LamePreset = QStringLiteral("-h -b 320");
    p.FLACEncodeParams.FLACLocation = QStringLiteral("/enc/flac");
    p.FLACEncodeParams.FLACCompression = 8;
    p.OggEncodeParams.OggLocation = QStringLiteral("/enc/oggenc2");
    p.OggEncodeParams.OggQuality = 4;
    p.MPCEncodeParams.MPCEncLocation = QStringLiteral("/enc/mpcenc");
    p.MPCEncodeParams.Quality = 2;
    p.WAVPackEncodeParams.WAVPackLocation = QStringLiteral("/enc/wavpack");
    p.WAVPackEncodeParams.Quality = 1;
    p.AACEncodeParams = TAACEncodeParams{QStringLiteral("/enc/faac"), 3, {}};
    p.MP4EncodeParams = TAACEncodeParams{QStringLiteral("/enc/faac"), 2, {}};
    p.M4AEncodeParams = TAACEncodeParams{QStringLiteral("/enc/faac"), 2, QStringLiteral("-q 80 -c 16000")};
    const struct {
        TEncoderMode mode;
        const char *line;
        QStringList args;
    } cases[] = {
        {emToMP3, "/enc/lame -h -b 320 - \"%1\"", {"-h", "-b", "320", "-", dest}},
        {emToFLAC, "/enc/flac -8 -f -o \"%1\" -", {"-8", "-f", "-o", dest, "-"}},
        {emToOgg, "/enc/oggenc2 -q 4 -o \"%1\" -", {"-q", "4", "-o", dest, "-"}},
        {emToMPC, "/enc/mpcenc --standard -  \"%1\"", {"--standard", "-", dest}},
        {emToWAVPack, "/enc/wavpack -i -h -  \"%1\"", {"-i", "-h", "-", "-o", dest}},
        {emToAAC, "/enc/faac -q 150 -o \"%1\" -", {"-q", "150", "-o", dest, "-"}},
        {emToMP4, "/enc/faac -q 100 -w -o \"%1\" -", {"-q", "100", "-w", "-o", dest, "-"}},
        {emToM4A, "/enc/faac -q 80 -c 16000 \"%1\" -", {"-q", "80", "-c", "16000", dest, "-"}},
    };
    for (const auto &c : cases) {
        p.EncoderMode = c.mode;
        // Line and Arguments must agree for every mode. WAVPack names its output with -o only in
        // the argument list.
        const TEncoderCommand cmd = GetEncoderCommandLine(p, dest);
        EXPECT_EQ(cmd.Line, QString::fromLatin1(c.line).arg(dest)) << int(c.mode);
        EXPECT_EQ(cmd.Arguments, c.args) << int(c.mode);
        EXPECT_FALSE(cmd.Program.isEmpty());
    }
    // WAVE needs no encoder, so there is no program and Line is only the destination.
    p.EncoderMode = emToWAVE;
    EXPECT_FALSE(GetEncoderCommandLine(p, dest).HasProgram());
    EXPECT_EQ(GetEncoderCommandLine(p, dest).Line, dest);
}

// A custom text is split like a shell would, without one: quotes group, and
// nothing in it can run anything.
TEST(EncoderCommand, CustomTextsBecomeArgumentsAsWritten)
{
    TEncodeParams p;
    p.EncoderMode = emToOgg;
    p.OggEncodeParams.OggLocation = QStringLiteral("oggenc2");
    // Double quotes group a value into one argument. Single quotes do not group, and stay inside
    // the words they split into.
    p.OggEncodeParams.CustomString = QStringLiteral("-q 6 -t \"My Song; rm -rf ~\" --comment 'A=B C'");
    const TEncoderCommand cmd = GetEncoderCommandLine(p, QStringLiteral("-weird.ogg"));
    // A destination that starts with "-" gets "./" in front, so the encoder does not read it as an
    // option.
    EXPECT_EQ(cmd.Arguments, (QStringList{"-q", "6", "-t", "My Song; rm -rf ~", "--comment", "'A=B", "C'", "-o",
                                          "./-weird.ogg", "-"}));
}

} // namespace
