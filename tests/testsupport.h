#pragma once
// Shared helpers for the tests: sample tones, WAV files, running tools.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace testsupport {

// Folder of the built programs (bin/), with Encoders/ and Languages/ beside them.
QString binDir();
// ../shared/corpus from the project's root; empty when it is not there.
QString corpusDir();
// tests/data: the small sample files checked in with the tests (scripts/make-fixtures.sh makes them).
QString fixturesDir();
// The files below tests/data and, when it is there, below the shared corpus,
// sorted, optionally only those whose names match a pattern ("*.mp3").
QStringList realWorldFiles(const QStringList &nameFilters = {});

// Interleaved signed 16-bit PCM: a sine per channel (different frequency per
// channel), deterministic for the given seed.
QByteArray tonePcm(int rate, int channels, double seconds, int seed = 0);
// A canonical 44-byte-header WAV file holding PCM; returns false on failure.
bool writeWav(const QString &path, const QByteArray &pcm, int rate, int channels);
// Reads the data chunk of a canonical WAV file (and its format); empty on failure.
QByteArray readWavPcm(const QString &path, int *rate = nullptr, int *channels = nullptr);

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program with arguments and waits (up to timeoutMs).
ToolResult run(const QString &program, const QStringList &args, int timeoutMs = 120000, const QString &workingDir = {});
// Whether a program is installed (on PATH).
bool haveTool(const QString &program);
// Decodes any audio file to interleaved s16 PCM with ffmpeg (rate/channels 0 = keep).
QByteArray ffmpegDecode(const QString &path, int rate = 0, int channels = 0);
// Duration in seconds reported by ffprobe (format duration), or -1.
double ffprobeDuration(const QString &path);
// The chapters ffprobe reads: start and end in milliseconds and the title.
struct ProbedChapter {
    double start = 0;
    double end = 0;
    QString title;
};
QList<ProbedChapter> ffprobeChapters(const QString &path);
// Codec name of the first audio stream reported by ffprobe, or empty.
QString ffprobeCodec(const QString &path);
// Makes a file in another format from PCM with ffmpeg (e.g. ".mp3", ".flac", ".ogg").
bool ffmpegEncode(const QByteArray &pcm, int rate, int channels, const QString &dest,
                  const QStringList &extraArgs = {});

// The size of the leading ID3v2 tag of a file's bytes, header included; 0
// without one.
qsizetype leadingID3v2Size(const QByteArray &AFile);

// The format tags ffprobe reads, as JSON with lower-case keys ({} when none);
// with streamTags also those of the audio streams (where Ogg keeps its comments).
QByteArray ffprobeTags(const QString &path, bool streamTags = false);

// python3-mutagen can be run (/usr/bin/python3, not a virtual environment's).
bool haveMutagen();
// The ID3v2 and ID3v1 texts of a file as mutagen reads them, as JSON: TIT2,
// TPE1, TALB, TCON, TRCK, year, "TXXX:<description>", v1title, v1year, v1track.
QByteArray mutagenId3View(const QString &path);
// The APEv2 items of a file as mutagen reads them, as a JSON object by key:
// text values as they are, binary values in hex.
QByteArray mutagenApeView(const QString &path);
// The Vorbis comments of a FLAC or Ogg Vorbis file as mutagen reads them, as
// JSON: vendor, comments (a list of [key, value] in file order) and pictures
// (FLAC: type, mime, description, width, height, size and sha1 of the data).
QByteArray mutagenVorbisView(const QString &path);
// The MP4 items of a file as mutagen reads them, as JSON: tags (by mutagen's
// key, "©nam", "trkn", "----:mean:name", ..., each a list of values: texts,
// numbers, true/false, [current, total] for "trkn" and "disk", {format, size,
// sha1} for covers, {format, data in hex} for freeform values), length,
// sample_rate and channels.
QByteArray mutagenMp4View(const QString &path);

// The ASF attributes of a file as mutagen reads them, as JSON: attributes (a
// list in mutagen's order of [name, type, value, language, stream]; the type
// as mutagen's class name without "ASF" and "Attribute" ("Unicode", "DWord",
// "GUID", ...), GUIDs in upper-case text form, WM/Picture values as {type,
// mime, description, size, sha1}, other binary values as {size, sha1};
// language and stream null where the object holds none), length, sample_rate,
// bitrate, channels and codec_name.
QByteArray mutagenAsfView(const QString &path);

// The items AtomicParsley -t lists, as a JSON object: the atom name
// (freeform items as "----:mean:name") and the text it shows for it.
QByteArray atomicParsleyView(const QString &path);

} // namespace testsupport
