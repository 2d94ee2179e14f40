/*
 * Helpers shared by the tests. They give the build, fixture and corpus directories, and generate a
 * 16-bit sine tone. They write and read plain WAV files and run a program to completion with a
 * timeout. Other helpers ask ffmpeg, ffprobe, Python's mutagen and AtomicParsley for a file's
 * audio, duration, codec, chapters or tags, returning a small value or compact JSON. A tool that
 * is absent or fails gives empty output or -1, not an error, and callers decide whether to skip.
 */
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <cmath>

namespace testsupport {

QString binDir()
{
    return QStringLiteral(NIMBAL_BIN_DIR);
}

QString corpusDir()
{
    // The corpus is looked for next to the source tree. An empty string means it is absent, and
    // realWorldFiles then passes over it.
    const QString dir = QDir::cleanPath(QStringLiteral(NIMBAL_SOURCE_DIR "/../shared/corpus"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString fixturesDir()
{
    return QStringLiteral(NIMBAL_SOURCE_DIR "/tests/data");
}

QStringList realWorldFiles(const QStringList &nameFilters)
{
    QStringList files;
    // Fixtures come first, then the corpus. Each list is sorted on its own, so the order of the
    // files stays the same from run to run.
    for (const QString &root : {fixturesDir(), corpusDir()}) {
        if (root.isEmpty())
            continue;
        QStringList found;
        QDirIterator it(root, nameFilters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        files << found;
    }
    return files;
}

QByteArray tonePcm(int rate, int channels, double seconds, int seed)
{
    // Frames are rounded to the nearest whole one, for example 44100 × 1.5 = 66150. The buffer
    // holds frames × channels × 2 bytes.
    const qint64 frames = static_cast<qint64>(std::llround(rate * seconds));
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(pcm.data());
    for (qint64 i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Channel c gets 220·(1+c) + 110·seed Hz. With seed 1, stereo sounds at 330 Hz on the
            // left and 550 Hz on the right, so each channel and each seed can be told apart.
            const double f = 220.0 * (1 + c) + 110.0 * seed;
            const double v = std::sin(2 * M_PI * f * static_cast<double>(i) / rate) * 12000.0;
            // Samples are written little-endian whatever the host order, as WAV and s16le expect.
            qToLittleEndian<qint16>(static_cast<qint16>(std::lrint(v)), out);
            out += 2;
        }
    }
    return pcm;
}

bool writeWav(const QString &path, const QByteArray &pcm, int rate, int channels)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The standard 44-byte PCM header has a RIFF size of 36 + data, a fmt chunk of 16 bytes with
    // format 1, the byte rate rate·channels·2 and the block align channels·2, at 16 bits. For
    // 44100 Hz stereo this gives 176400 and 4.
    QByteArray h(44, '\0');
    auto *p = reinterpret_cast<uchar *>(h.data());
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(static_cast<quint32>(36 + pcm.size()), p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(static_cast<quint16>(channels), p + 22);
    qToLittleEndian<quint32>(static_cast<quint32>(rate), p + 24);
    qToLittleEndian<quint32>(static_cast<quint32>(rate * channels * 2), p + 28);
    qToLittleEndian<quint16>(static_cast<quint16>(channels * 2), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(static_cast<quint32>(pcm.size()), p + 40);
    return f.write(h) == 44 && f.write(pcm) == pcm.size();
}

QByteArray readWavPcm(const QString &path, int *rate, int *channels)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // Anything that is not RIFF/WAVE gives an empty array.
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return {};
    qsizetype pos = 12;
    // Walks the chunks from their 8-byte headers and returns the first data chunk. fmt is read
    // only if it comes before data.
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        // Channels sit 10 bytes into the chunk and the rate 12 bytes into it, after the 8-byte
        // header and the 2-byte format tag.
        if (id == "fmt " && pos + 24 <= all.size()) {
            if (channels)
                *channels = qFromLittleEndian<quint16>(all.constData() + pos + 10);
            if (rate)
                *rate = static_cast<int>(qFromLittleEndian<quint32>(all.constData() + pos + 12));
        }
        // The data size is clipped to the bytes present, so a header claiming 0xFFFFFFFF yields
        // the rest of the file.
        if (id == "data")
            return all.mid(pos + 8, qMin<qint64>(size, all.size() - pos - 8));
        // Chunks of odd size are followed by a pad byte, which is skipped.
        pos += 8 + size + (size & 1);
    }
    return {};
}

// Blocks until the program ends. A program that fails to start, or runs past timeoutMs and is
// killed, returns the default result with no output. A crash sets the exit code to -1.
ToolResult run(const QString &program, const QStringList &args, int timeoutMs, const QString &workingDir)
{
    ToolResult r;
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    // Closing standard input lets programs that read it see the end of input, instead of waiting
    // until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool haveTool(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray ffmpegDecode(const QString &path, int rate, int channels)
{
    // Decodes to raw s16le on standard output. Resampling and channel mixing are asked for only
    // when rate or channels is positive; otherwise the source's values are kept.
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                        QStringLiteral("-f"), QStringLiteral("s16le")};
    if (rate > 0)
        args << QStringLiteral("-ar") << QString::number(rate);
    if (channels > 0)
        args << QStringLiteral("-ac") << QString::number(channels);
    args << QStringLiteral("-");
    return run(QStringLiteral("ffmpeg"), args).out;
}

double ffprobeDuration(const QString &path)
{
    const ToolResult r =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    bool ok = false;
    // default=nw=1:nk=1 prints the bare number. Output that does not parse, including none at all,
    // gives -1.
    const double d = QString::fromUtf8(r.out).trimmed().toDouble(&ok);
    return ok ? d : -1;
}

QList<ProbedChapter> ffprobeChapters(const QString &path)
{
    const ToolResult r =
        run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_chapters"),
                                        QStringLiteral("-of"), QStringLiteral("json"), path});
    QList<ProbedChapter> chapters;
    for (const QJsonValue v : QJsonDocument::fromJson(r.out).object().value(QStringLiteral("chapters")).toArray()) {
        const QJsonObject c = v.toObject();
        // ffprobe's JSON gives times as strings in seconds, which are turned into milliseconds
        // here.
        chapters << ProbedChapter{c.value(QStringLiteral("start_time")).toString().toDouble() * 1000,
                                  c.value(QStringLiteral("end_time")).toString().toDouble() * 1000,
                                  c.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString()};
    }
    return chapters;
}

QString ffprobeCodec(const QString &path)
{
    const ToolResult r =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
             QStringLiteral("default=nw=1:nk=1"), path});
    return QString::fromUtf8(r.out).trimmed();
}

qsizetype leadingID3v2Size(const QByteArray &AFile)
{
    // The ID3v2 size is four syncsafe bytes of 7 bits each, to which the 10-byte header is added.
    // For example, bytes 00 00 1F 76 give 31·128 + 118 = 4086, so the result is 4096.
    if (!AFile.startsWith("ID3") || AFile.size() < 10)
        return 0;
    return 10 + ((AFile[6] & 0x7F) << 21 | (AFile[7] & 0x7F) << 14 | (AFile[8] & 0x7F) << 7 | (AFile[9] & 0x7F));
}

QByteArray ffprobeTags(const QString &path, bool streamTags)
{
    const ToolResult r = run(QStringLiteral("ffprobe"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                              QStringLiteral("a"), QStringLiteral("-show_entries"),
                              streamTags ? QStringLiteral("format_tags:stream_tags") : QStringLiteral("format_tags"),
                              QStringLiteral("-of"), QStringLiteral("json"), path});
    const QJsonObject probed = QJsonDocument::fromJson(r.out).object();
    // Format tags are gathered first, then the tags of each audio stream. Keys are lowercased, so
    // a later stream tag overwrites an earlier tag of the same name in any case.
    QList<QJsonObject> found{probed[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject()};
    for (const QJsonValue &stream : probed[QStringLiteral("streams")].toArray())
        found << stream[QStringLiteral("tags")].toObject();
    QJsonObject tags;
    for (const QJsonObject &some : found)
        for (auto it = some.begin(); it != some.end(); ++it)
            tags[it.key().toLower()] = it.value();
    return QJsonDocument(tags).toJson(QJsonDocument::Compact);
}

bool ffmpegEncode(const QByteArray &pcm, int rate, int channels, const QString &dest, const QStringList &extraArgs)
{
    // The PCM goes to a temporary raw file, flushed so ffmpeg sees every byte. Success needs exit
    // code 0 and a non-empty destination file.
    QTemporaryFile raw;
    if (!raw.open() || raw.write(pcm) != pcm.size())
        return false;
    raw.flush();
    QStringList args = {QStringLiteral("-v"),  QStringLiteral("error"), QStringLiteral("-y"),
                        QStringLiteral("-f"),  QStringLiteral("s16le"), QStringLiteral("-ar"),
                        QString::number(rate), QStringLiteral("-ac"),   QString::number(channels),
                        QStringLiteral("-i"),  raw.fileName()};
    args << extraArgs << dest;
    return run(QStringLiteral("ffmpeg"), args).exitCode == 0 && QFileInfo(dest).size() > 0;
}

bool haveMutagen()
{
    // Python is called by its fixed path. Only a successful import of mutagen counts.
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import mutagen")}).exitCode ==
           0;
}

QByteArray mutagenId3View(const QString &path)
{
    // Reads ID3v2 as a version 2.3 view with the ID3v1 tag excluded. It takes five text frames,
    // the year from TYER or else TDRC, and each TXXX frame keyed by its description. It then
    // parses an ID3v1 tag from the file's last 128 bytes separately.
    const QString script = QStringLiteral(R"(
import sys, json
from mutagen.id3 import ID3, ParseID3v1
out = {}
t = ID3(sys.argv[1], v2_version=3, load_v1=False)
for k in ('TIT2', 'TPE1', 'TALB', 'TCON', 'TRCK'):
    if k in t: out[k] = str(t[k])
y = t.getall('TYER') or t.getall('TDRC')
if y: out['year'] = str(y[0])
for f in t.getall('TXXX'):
    out['TXXX:' + f.desc] = str(f)
data = open(sys.argv[1], 'rb').read()
v1 = ParseID3v1(data[-128:])
if v1:
    out['v1title'] = str(v1['TIT2'])
    if 'TDRC' in v1: out['v1year'] = str(v1['TDRC'])
    if 'TRCK' in v1: out['v1track'] = str(v1['TRCK'])
print(json.dumps(out))
)");
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}).out;
}

QByteArray mutagenApeView(const QString &path)
{
    // Binary APEv2 items are given as hex; the rest as text.
    const QString script = QStringLiteral(R"(
import sys, json
from mutagen.apev2 import APEv2, BINARY
print(json.dumps({k: v.value.hex() if v.kind == BINARY else str(v) for k, v in APEv2(sys.argv[1]).items()}))
)");
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}).out;
}

QByteArray mutagenVorbisView(const QString &path)
{
    // Comments are kept as ordered name/value pairs, so repeated names survive. Pictures are
    // summarised by their fields, size and SHA-1.
    const QString script = QStringLiteral(R"(
import sys, json, hashlib, mutagen
f = mutagen.File(sys.argv[1])
print(json.dumps({'vendor': f.tags.vendor, 'comments': [[k, v] for k, v in f.tags],
                  'pictures': [{'type': p.type, 'mime': p.mime, 'description': p.desc, 'width': p.width,
                                'height': p.height, 'size': len(p.data), 'sha1': hashlib.sha1(p.data).hexdigest()}
                               for p in getattr(f, 'pictures', [])]}))
)");
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}).out;
}

QByteArray mutagenMp4View(const QString &path)
{
    // Covers become format, size and SHA-1, and freeform items become format and hex. Values that
    // are not lists are wrapped in one, so every tag maps to a list.
    const QString script = QStringLiteral(R"(
import sys, json, hashlib
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm
f = MP4(sys.argv[1])
def value(v):
    if isinstance(v, MP4Cover):
        return {'format': int(v.imageformat), 'size': len(v), 'sha1': hashlib.sha1(v).hexdigest()}
    if isinstance(v, MP4FreeForm): return {'format': int(v.dataformat), 'data': bytes(v).hex()}
    if isinstance(v, tuple): return list(v)
    if isinstance(v, bytes): return v.hex()
    return v
tags = {k: [value(x) for x in (v if isinstance(v, list) else [v])] for k, v in (f.tags or {}).items()}
print(json.dumps({'tags': tags, 'length': f.info.length, 'sample_rate': f.info.sample_rate,
                  'channels': f.info.channels}))
)");
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}).out;
}

QByteArray mutagenAsfView(const QString &path)
{
    // A WM/Picture value is unpacked as a type byte, a 32-bit length and two NUL-terminated
    // UTF-16LE strings (MIME type and description), followed by the picture. The type name drops
    // the "ASF" prefix and the "Attribute" suffix, so ASFUnicodeAttribute becomes "Unicode".
    const QString script = QStringLiteral(R"(
import sys, json, hashlib, struct, uuid
from mutagen.asf import ASF, ASFGUIDAttribute, ASFByteArrayAttribute
f = ASF(sys.argv[1])
def utf16z(data, pos):
    end = pos
    while end + 1 < len(data) and data[end:end + 2] != b'\0\0': end += 2
    return data[pos:end].decode('utf-16-le'), end + 2
def value(name, v):
    if isinstance(v, ASFGUIDAttribute): return str(uuid.UUID(bytes_le=bytes(v.value))).upper()
    if not isinstance(v, ASFByteArrayAttribute): return v.value
    data = bytes(v.value)
    if name == 'WM/Picture':
        kind, length = struct.unpack_from('<BI', data)
        mime, pos = utf16z(data, 5)
        desc, pos = utf16z(data, pos)
        data = data[pos:pos + length]
        return {'type': kind, 'mime': mime, 'description': desc, 'size': len(data),
                'sha1': hashlib.sha1(data).hexdigest()}
    return {'size': len(data), 'sha1': hashlib.sha1(data).hexdigest()}
attributes = [[k, type(v).__name__[3:-9], value(k, v), v.language, v.stream] for k, v in f.tags]
print(json.dumps({'attributes': attributes, 'length': f.info.length, 'sample_rate': f.info.sample_rate,
                  'bitrate': f.info.bitrate, 'channels': f.info.channels, 'codec_name': f.info.codec_name}))
)");
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}).out;
}

QByteArray atomicParsleyView(const QString &path)
{
    // Atom "©nam" contains: text
    // Atom "----" [com.apple.iTunes;MOOD] contains: text
    static const QRegularExpression line(QStringLiteral(R"re(^Atom "(.{4})"(?: \[([^;]*);(.*)\])? contains: (.*)$)re"));
    QJsonObject items;
    const QString listing = QString::fromUtf8(run(QStringLiteral("AtomicParsley"), {path, QStringLiteral("-t")}).out);
    for (QString text : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A byte-order mark at a line's start would stop the match, so it is removed.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const QString key =
            m.hasCaptured(2) ? QStringList{m.captured(1), m.captured(2), m.captured(3)}.join(':') : m.captured(1);
        items[key] = m.captured(4);
    }
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

} // namespace testsupport
