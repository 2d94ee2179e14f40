/*
 * Builds the tool's help table once and serves it: the tool's summary, description, options, exit
 * status and settings file, plus each command's operands, texts and options. The same entries
 * produce the "--help" texts, the man page and the bash completion, so a change here shows in all
 * three. Entries use designated initialisers, and left-out fields take their defaults. A Value
 * shows an argument after the option and lets bash complete it by Kind; Required drops the usage
 * brackets and Repeatable appends "...".
 */
#include "clihelptable.h"

#include <cstring>

namespace {

using K = CliValueKind;

// Shared by join, formats and check-update. With no Short the long name stands in the usage line,
// and Repeatable appends "..." to it.
CliOptionHelp setOption()
{
    return {.Long = "--set",
            .Value = "KEY=VALUE",
            .Kind = K::Setting,
            .Text = "Takes VALUE for the setting KEY of Options.dat for this run only (true/false, yes/no or on/off "
                    "for switches); the file itself is never changed. May be given more than once.",
            .Repeatable = true};
}

// The tag values of "join" and "tag".
std::vector<CliOptionHelp> tagOptions()
{
    // A fresh vector each call, so join can place these entries after its own options and tag
    // before its own. --capitalize has no Value, so bash completes nothing after it.
    return {
        {.Long = "--title", .Value = "T", .Kind = K::Text, .Text = "The title."},
        {.Long = "--artist", .Value = "A", .Kind = K::Text, .Text = "The artist."},
        {.Long = "--album", .Value = "A", .Kind = K::Text, .Text = "The album."},
        {.Long = "--genre", .Value = "G", .Kind = K::Text, .Text = "The genre."},
        {.Long = "--year", .Value = "N", .Kind = K::Text, .Text = "The year (a number)."},
        {.Long = "--track", .Value = "N", .Kind = K::Text, .Text = "The track number."},
        {.Long = "--comment", .Value = "C", .Kind = K::Text, .Text = "The comment."},
        {.Long = "--capitalize",
         .Text = "Capitalises the given texts like \"Capitalize words in Tag information\" of the program."},
    };
}

// Appends the lists in argument order through a comma fold. That order becomes the option order in
// usage, help, the man page and completion.
template <typename... L>
std::vector<CliOptionHelp> concat(L &&...ALists)
{
    std::vector<CliOptionHelp> all;
    (all.insert(all.end(), ALists.begin(), ALists.end()), ...);
    return all;
}

CliToolHelp makeTable()
{
    CliToolHelp t;
    t.Summary = "join, tag and check audio files from the command line";
    // Wrapped at 79 columns in "--help" and written as one roff paragraph in the man page. The
    // wrap splits only at spaces.
    t.Description =
        "nimbal is the command-line tool of Nimbal Audio Joiner: it joins audio files into one file in one of ten "
        "output formats, writes tags, shows what the audio file library reads from a file and checks MP3 and FLAC "
        "files, with the same engine, settings and language as the program nimbal-audio-joiner. It reads the "
        "user's settings but never writes them.";
    // The tool's own options. Their names, together with the command names, are what bash offers
    // for the first word.
    t.Options = {
        {.Short = "-h", .Long = "--help", .Text = "Shows this help; after a command, the command's help."},
        {.Long = "--version", .Text = "Shows the version."},
    };
    // This order sets the command list in "--help", the man page's synopsis and sections, and the
    // completion's cases. OperandKind picks the operand completion: File and FileOrFolder use
    // compgen -f, which lists folders too, and Folder uses compgen -d. Text and None complete
    // nothing.
    t.Commands = {
        {.Name = "join",
         .Operands = "INPUT...",
         .OperandKind = K::File,
         .Summary = "join the inputs, in order, into one file",
         .Description =
             "Joins the inputs, in order, into OUTPUT. Every source is decoded and streamed, with the silence asked "
             "for between two sources, into one encoder; later sources are converted to the first source's sample "
             "rate and channels. A source that cannot be read is reported and skipped; a path given twice is joined "
             "once. OUTPUT is written through a temporary file beside it and replaced only by a complete result. "
             "Progress goes to standard error. \"--\" ends the options.",
         .Options = concat(
             std::vector<CliOptionHelp>{
                 {.Short = "-o",
                  .Long = "--output",
                  .Value = "OUTPUT",
                  .Kind = K::File,
                  .Text = "The file to write. It may not be one of the inputs.",
                  .Required = true},
                 {.Short = "-f",
                  .Long = "--format",
                  .Value = "FORMAT",
                  .Kind = K::Format,
                  .Text = "The output format (see \"nimbal formats\"); by default the one of OUTPUT's extension."},
                 {.Short = "-s",
                  .Long = "--silence",
                  .Value = "SECONDS",
                  .Kind = K::Text,
                  .Text = "Seconds of silence between two sources (0 to 3600); by default the setting "
                          "\"InsertSilenceSeconds\"."},
                 setOption(),
                 {.Long = "--cue",
                  .Text = "Also writes a CUE sheet beside the result (same name, \".cue\") with the true starts of "
                          "the sources."},
                 {.Long = "--chapters",
                  .Text = "Writes a chapter per joined source into the result (MP3, M4A, MP4, FLAC, Ogg Vorbis, "
                          "WMA), titled by its title tag or file name; by default the setting "
                          "\"AS_WriteChapters\" (on). Other formats say \"Chapters not written\"."},
                 {.Long = "--no-chapters", .Text = "Writes no chapters into the result."},
                 {.Long = "--copy",
                  .Text = "Joins MP3 sources into an MP3 file without re-encoding: their frames are copied behind a "
                          "new Xing/LAME header (lossless, at the speed of the disk); as the setting "
                          "\"MP3_JoinWithoutReencoding\". Every source must be MPEG Layer III with the first "
                          "source's sample rate and channel count; otherwise nothing is written and the source is "
                          "named."},
                 {.Long = "--analyse",
                  .Text = "Checks an MP3 or FLAC result once it is written and says whether it passed."},
             },
             tagOptions())},
        {.Name = "formats",
         .Summary = "list the output formats and their settings",
         .Description = "Prints one line per output format: its name, as -f of join takes it, and a description "
                        "of its encoder settings.",
         .Options = {setOption()}},
        {.Name = "info",
         .Operands = "FILE...",
         .OperandKind = K::File,
         .Summary = "show the audio properties and tags of files",
         .Description = "Shows what the audio file library reads from each file: audio properties, tag blocks and "
                        "tag properties.",
         .Options =
             {
                 {.Long = "--json",
                  .Text = "Prints one JSON object per file (an array for several files); the keys are in the "
                          "README."},
                 {.Long = "--details", .Text = "Also lists every tag and field, as the properties window does."},
             }},
        {.Name = "tag",
         .Operands = "FILE...",
         .OperandKind = K::File,
         .Summary = "write tags into files",
         .Description = "Writes the given tag values into each file the way a join writes its result's tags. Each "
                        "file is rewritten through a new file beside it, so a failed write leaves it as it was.",
         .Options = concat(
             tagOptions(),
             std::vector<CliOptionHelp>{
                 {.Long = "--cover",
                  .Value = "PICTURE",
                  .Kind = K::File,
                  .Text = "A JPEG or PNG file that becomes the front cover (not in Ogg Vorbis files)."},
                 {.Long = "--ape", .Text = "MP3 and MP2 files get APEv2 and ID3v1 tags; their ID3v2 tag is kept."},
                 {.Long = "--lyrics3", .Text = "MP3 and MP2 files also get a Lyrics3v2 tag (not with --ape)."},
                 {.Long = "--from",
                  .Value = "SOURCE",
                  .Kind = K::File,
                  .Text = "Copies the tags, pictures and replay gain values of SOURCE onto each file, below the "
                          "values given."},
             })},
        {.Name = "analyse",
         .Operands = "FILE|FOLDER...",
         .OperandKind = K::FileOrFolder,
         .Summary = "check MP3, MP2 and FLAC files",
         .Description = "Checks MP3 and MP2 files frame by frame and tests FLAC files by decoding them with an MD5 "
                        "check; each file gets a quality: good, medium, poor or bad. A folder stands for the MP3, MP2 "
                        "and FLAC files in it and in its subfolders.",
         .Options =
             {
                 {.Long = "--json", .Text = "Prints one JSON object per file (an array for several files)."},
                 {.Long = "--report",
                  .Value = "DIR",
                  .Kind = K::Folder,
                  .Text = "Writes the HTML report of each file into DIR, named as the file with \".html\"."},
             }},
        {.Name = "check-update",
         .Summary = "ask the update service for a newer version",
         .Description = "Asks the update service as the program's update check does, with the user's proxy "
                        "settings, and prints its answer.",
         .Options = {setOption()}},
        {.Name = "repair",
         .Operands = "FILE",
         .OperandKind = K::File,
         .Summary = "copy the good frames of an MP3 file into a new file",
         .Description = "Copies the good frames of one MP3 file behind a new Xing/LAME header: garbage, a truncated "
                        "last frame, frames of another layer, rate or channel count and the old VBR header are "
                        "dropped and counted. FILE is only read.",
         .Options =
             {
                 {.Short = "-o",
                  .Long = "--output",
                  .Value = "OUT",
                  .Kind = K::File,
                  .Text = "The repaired file (not FILE itself).",
                  .Required = true},
             }},
    };
    // Shown under "Exit status:" in "--help" and in the man page's EXIT STATUS section. Its 0, 1
    // and 2 must agree with ExitOk, ExitPartial and ExitFailed.
    t.ExitStatus = "0 all went well; 1 the output was written (or some files were done) but some inputs failed, "
                   "their errors on standard error; 2 nothing was written: a usage error, unreadable inputs, or "
                   "every file failed. A join stopped by a signal ends with 128 + the signal's number.";
    // Used only in the man page's FILES section, not in "--help".
    t.Files = "~/.local/share/Corvantis Software/Nimbal Audio Joiner/Options.dat: the settings, shared with "
              "nimbal-audio-joiner (XDG_DATA_HOME moves the folder).";
    // Returned by value into the static of NimbalHelp, its only caller here.
    return t;
}

} // namespace

const CliToolHelp &NimbalHelp()
{
    // Built on the first call and kept for the run; the language makes this initialisation happen
    // once even with several threads. The names and texts point at string literals, so they stay
    // valid for the whole run.
    static const CliToolHelp table = makeTable();
    return table;
}

// Linear search by exact, case-sensitive name. Returns nullptr for an unknown or empty name;
// otherwise returns a pointer into the static table that stays valid for the program's life.
const CliCommandHelp *FindCommandHelp(const char *AName)
{
    for (const CliCommandHelp &c : NimbalHelp().Commands)
        if (std::strcmp(c.Name, AName) == 0)
            return &c;
    return nullptr;
}
