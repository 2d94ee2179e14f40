#pragma once
// The output formats of a join, one descriptor each. Every fact about a format
// that is data rather than code lives in its row of the table in
// outputformat.cpp: its names, its place in the window's format box, the
// program that encodes it and how the join starts it, its gain tool, the
// settings it keeps in Options.dat and the tags its result takes. The join,
// the settings store, the main window and the command-line tool read the
// table, and the encoder settings dialogs bind their controls through it (the
// settings' fields, the gain tool's switches); none keeps a list of its own.
//
// Adding an output format:
//  1. Give it a TEncoderMode value and, when it has settings, a parameter
//     record in TEncodeParams (encodeparams.h) that
//     JoinCommand::BuildEncodeParams copies into the job.
//  2. Add its row to kFormats in outputformat.cpp: mode, extension, display
//     name, command-line name, box position (the rows' positions must stay
//     0..N-1 without gaps; move the ones behind it), log name, how the
//     encoder is started, the encoder tool and the record field that holds
//     its path, the gain tool when there is one, where its tags go, and its
//     settings (key in Options.dat plus the record field). Keys with a
//     built-in default also go into the store's defaults (core's
//     TOrskRegistryUnit).
//  3. For an encoder program, build its command line in
//     GetEncoderCommandLine (encodercommand.cpp): the arguments are code, as
//     each encoder wants them in its own order.
//  4. Describe its settings in GetEncoderSettingsDescription
//     (encoderpresets.cpp), and give it its settings dialog.
//  5. Under the names in EncoderTool and Gain.Name, the build lays out links
//     in Encoders/ to the system's tools (data/CMakeLists.txt).
//  6. Add it to the formats the end-to-end tests join (tests/e2e) and to the
//     README's list of formats.
// Nothing else needs to change: the format box, "nimbal join -f",
// "nimbal formats", loading and saving the settings, "--set" of its keys,
// the working file's extension, the encoder's path, starting the encoder,
// the gain step and the choice of the tag writer follow the row.
#include "encodeparams.h"

#include <QString>
#include <QStringList>

#include <span>

// How the join's PCM reaches the output file.
enum class TEncoderStart : quint8 {
    Process,   // an encoder program reading WAV on standard input
    WavWriter, // our WAV writer
    WmaWriter, // our WMA writer, in the rate and channel count of the format's settings
};

// The tag format the result takes. The tag writer picks it by the result's
// extension, so it holds for any file of that extension.
enum class TTagTarget : quint8 {
    None,       // no tags at all
    MPEG,       // ID3v2 and ID3v1 (APEv2 instead when the user prefers it)
    APE,        // APEv2
    VorbisOgg,  // Vorbis comment in an Ogg stream
    VorbisFLAC, // Vorbis comment in a FLAC metadata block
    M4A,        // MP4 atoms
    WAV,        // RIFF chunks
    ASF,        // ASF attributes
};

// Reaches one field of a job record. Rows hold such functions instead of field
// names, so the settings store, the join and the dialogs all fill and read the
// same field.
using TNumberField = int &(*)(TEncodeParams &);
using TFlagField = bool &(*)(TEncodeParams &);
using TTextField = QString &(*)(TEncodeParams &);

// One setting of a format as Options.dat keeps it.
struct TFormatSetting {
    constexpr TFormatSetting(const char *AKey, TNumberField ANumber) : Key(AKey), Number(ANumber) {}
    constexpr TFormatSetting(const char *AKey, TFlagField AFlag, bool AHasDefault = true)
        : Key(AKey), Flag(AFlag), HasDefault(AHasDefault)
    {
    }

    const char *Key;               // "MP3_CBRPreset"
    TNumberField Number = nullptr; // a number (read as -1 when missing) ...
    TFlagField Flag = nullptr;     // ... or a switch (read as false when missing)
    // False for keys the store has no built-in default for (the verbose
    // switches of the gain tools): they are read all the same, and may be set.
    bool HasDefault = true;
};

// A format's gain tool: it changes the finished file in place.
struct TGainTool {
    const char *Name = nullptr; // in Encoders/, as the program names it; nullptr: no gain tool
    const char *TrackArgs = ""; // before the file, run once per file ("-r -c")
    // Before every file of the working folder with the format's extension, run
    // once; nullptr: the tool only works file by file.
    const char *AlbumArgs = nullptr;
    TTextField Path = nullptr;      // the record field that holds the tool's path
    TFlagField Use = nullptr;       // the user's switch that runs it
    TFlagField TrackMode = nullptr; // file by file rather than album; nullptr: always file by file
    TFlagField Verbose = nullptr;   // the tool's output goes to the join's log

    QStringList TrackArguments() const;
    QStringList AlbumArguments() const;
};

struct TOutputFormat {
    TEncoderMode Mode = emUnknown;
    const char *Extension = "";   // ".mp3": of the result and of the working files
    const char *DisplayName = ""; // "MP3": the format box, the save dialog, the progress caption
    const char *CliName = "";     // "mp3": nimbal join -f, nimbal formats
    int BoxPosition = -1;         // place in the window's format box (stored as "ActiveEncoderType")
    const char *LogName = "";     // "ToMP3": names the encoder's command in the join's log
    TEncoderStart Start = TEncoderStart::Process;
    const char *EncoderTool = nullptr; // in Encoders/, as the program names it; nullptr for our writers
    TTextField EncoderPath = nullptr;  // the record field that holds the encoder's path
    TGainTool Gain{};
    TTagTarget Tags = TTagTarget::None;
    // What the format keeps in Options.dat, in the order it is written.
    std::span<const TFormatSetting> Settings{};

    QString Ext() const { return QString::fromLatin1(Extension); }
    QString Name() const { return QString::fromLatin1(DisplayName); }
    QString Cli() const { return QString::fromLatin1(CliName); }
    bool HasGainTool() const { return Gain.Name != nullptr; }
    // "*.mp3": the files of a folder the album mode of the gain tool takes.
    QString GainFilePattern() const { return QLatin1Char('*') + Ext(); }

    // Every format, in the order their settings are written to Options.dat.
    static std::span<const TOutputFormat> All();
    // nullptr for emUnknown.
    static const TOutputFormat *Find(TEncoderMode AMode);
    // By a command-line name or an extension, with or without its dot, in any
    // case, surrounding spaces ignored ("mp3", ".MP3", " wv "); nullptr for none.
    static const TOutputFormat *FromName(const QString &AName);
    // By a file's extension exactly as given (with its dot, any case).
    static const TOutputFormat *FromExtension(const QString &AExtension);
    // The format at a position of the window's format box; nullptr outside it.
    static const TOutputFormat *AtBoxPosition(int APosition);
    // The formats in the order of the window's format box.
    static QList<const TOutputFormat *> InBoxOrder();
    // The setting stored under AKey; nullptr when no format has it.
    static const TFormatSetting *FindSetting(const QString &AKey);
};
