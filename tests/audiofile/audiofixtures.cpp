/*
 * Builds byte-exact test inputs: MPEG audio frames (optionally carrying a Xing or VBRI header),
 * ID3v2, ID3v1, APEv2 and Lyrics3 tags, plus file I/O and lame-encoded MP3s. frame() relies on
 * frameHeader() for the four header bytes and on frameLength() for the total size. xingFrame() and
 * vbriFrame() then write into the zero body of such a frame. id3v2Tag() composes id3v2Frame() and
 * id3v2TagOf(), which both use synchsafe() for ID3v2 sizes.
 */
#include "audiofixtures.h"

#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

namespace fixtures {

namespace {
// Bitrate tables in kbit/s, indexed by bitrateIndex; index 0 and 15 yield 0, giving a zero-bitrate
// frame.
const int kBitrates1L3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
const int kBitrates1L2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
const int kBitrates1L1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
const int kBitrates2L1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
const int kBitrates2L23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Rows are indexed by version, columns by sampleRateIndex; row 1 is all zero, so frameLength()
// returns 0 for that version.
const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

QByteArray be32(qint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian<qint32>(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
} // namespace

QByteArray frameHeader(const FrameSpec &s)
{
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    // 0xFF plus the top three bits of 0xE0 form the 11-bit sync; the protection bit is set when
    // there is no CRC.
    h[1] = char(0xE0 | (s.version << 3) | (s.layer << 1) | (s.crc ? 0 : 1));
    h[2] = char((s.bitrateIndex << 4) | (s.sampleRateIndex << 2) | (s.padding ? 2 : 0));
    h[3] = char((s.mode << 6) | (s.copyright ? 8 : 0) | (s.original ? 4 : 0));
    return h;
}

int frameLength(const FrameSpec &s)
{
    int bitrate = 0;
    if (s.version == 3)
        bitrate = (s.layer == 1 ? kBitrates1L3 : s.layer == 2 ? kBitrates1L2 : kBitrates1L1)[s.bitrateIndex];
    else
        bitrate = (s.layer == 3 ? kBitrates2L1 : kBitrates2L23)[s.bitrateIndex];
    const int rate = kRates[s.version][s.sampleRateIndex];
    // Example with the defaults (MPEG 1 Layer III, index 9, 44100 Hz): 144 * 128 * 1000 / 44100 =
    // 417, plus 1 with padding, so 418 bytes.
    const int coefficient = s.layer == 3 ? 48 : (s.version == 3 ? 144 : (s.layer == 1 ? 72 : 144));
    // Layer I (layer 3) pads with a four-byte slot, the other layers with one byte.
    const int padding = s.padding ? (s.layer == 3 ? 4 : 1) : 0;
    return rate ? coefficient * bitrate * 1000 / rate + padding : 0;
}

QByteArray frame(const FrameSpec &s, char fill)
{
    QByteArray f = frameHeader(s);
    // qMax keeps a zero-length frame (rate or bitrate 0) down to just its four header bytes.
    f.append(QByteArray(qMax(0, frameLength(s) - 4), fill));
    return f;
}

QByteArray xingFrame(const FrameSpec &s, qint32 frames, qint32 bytes, const QByteArray &vendor)
{
    QByteArray f = frame(s, 0);
    // Mono (mode 3) and MPEG 2/2.5 put the Xing tag earlier in the frame.
    const int at = s.version == 3 ? (s.mode == 3 ? 21 : 36) : (s.mode == 3 ? 13 : 21);
    f.replace(at, 4, "Xing");
    // A flags value of 3 says the frames and bytes fields follow.
    f.replace(at + 4, 4, be32(3)); // frames and bytes fields present
    f.replace(at + 8, 4, be32(frames));
    f.replace(at + 12, 4, be32(bytes));
    f[at + 119] = char(57);
    // The vendor is cut to nine bytes, so a longer string cannot overwrite the bytes after it.
    f.replace(at + 120, vendor.left(9).size(), vendor.left(9));
    return f;
}

QByteArray vbriFrame(const FrameSpec &s, qint32 frames, qint32 bytes)
{
    QByteArray f = frame(s, 0);
    const int at = 36;
    f.replace(at, 4, "VBRI");
    f[at + 9] = char(75);
    f.replace(at + 10, 4, be32(bytes));
    f.replace(at + 14, 4, be32(frames));
    return f;
}

QByteArray synchsafe(quint32 value)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((value >> (21 - 7 * i)) & 0x7F);
    return b;
}

QByteArray id3v2Tag(int totalSize, const QByteArray &title)
{
    // The leading zero byte is the TIT2 text-encoding byte. For "Title" the frame is 16 bytes, so
    // id3v2Tag(100) pads with 74 zeros.
    const QByteArray frames = id3v2Frame("TIT2", '\0' + title);
    return id3v2TagOf(3, frames, 0, totalSize - 10 - int(frames.size()));
}

QByteArray id3v2Frame(const QByteArray &id, const QByteArray &data, int major, quint8 status, quint8 format)
{
    const auto size = quint32(data.size());
    QByteArray out = id + (major == 4 ? synchsafe(size) : be32(qint32(size)));
    out += char(status);
    out += char(format);
    return out + data;
}

QByteArray id3v2TagOf(int major, const QByteArray &frames, quint8 flags, int padding)
{
    QByteArray out("ID3");
    out += char(major);
    out += char(0);
    out += char(flags);
    // The size counts the frames and padding but not the 10-byte header.
    out += synchsafe(quint32(frames.size() + padding));
    return out + frames + QByteArray(padding, '\0');
}

QByteArray unsynchronise(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out += data.at(i);
        if (quint8(data.at(i)) != 0xFF)
            continue;
        const bool last = i + 1 == data.size();
        // Examples: FF 00 gives FF 00 00, FF E0 gives FF 00 E0, and a trailing FF gives FF 00.
        if (last || data.at(i + 1) == 0 || quint8(data.at(i + 1)) >= 0xE0)
            out += '\0';
    }
    return out;
}

QByteArray apeTag(bool withHeader, const QByteArray &key, const QByteArray &value)
{
    const QByteArray item = le32(quint32(value.size())) + le32(0) + key + '\0' + value;
    // The tag size counts the item and the 32-byte footer, not the header.
    const quint32 size = quint32(item.size()) + 32;
    const auto block = [&](quint32 flags) {
        // Fields after the preamble: version 2000, size, item count 1, flags, eight reserved zero
        // bytes.
        return QByteArray("APETAGEX") + le32(2000) + le32(size) + le32(1) + le32(flags) + QByteArray(8, '\0');
    };
    QByteArray tag;
    if (withHeader)
        tag += block(0xA0000000u);
    tag += item;
    tag += block(withHeader ? 0x80000000u : 0u);
    return tag;
}

QByteArray lyricsTag(const QByteArray &title)
{
    QByteArray body = "LYRICSBEGIN";
    body += "IND00003000";
    body += "ETT" + QByteArray::number(title.size()).rightJustified(5, '0') + title;
    // The six-digit size counts everything from LYRICSBEGIN up to this field.
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray id3v1Tag(const QByteArray &title, int track, int genre)
{
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.left(30).size(), title.left(30));
    tag.replace(93, 4, "1999");
    if (track >= 0)
        tag[126] = char(track);
    tag[127] = char(genre);
    return tag;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QString lameVersion()
{
    // "LAME 64bits version 3.100 (http://...)"
    const auto r = testsupport::run(QStringLiteral("lame"), {QStringLiteral("--version")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("version (\\d+\\.\\d+)")).match(QString::fromUtf8(r.out));
    // Empty when lame fails or prints no "version x.y".
    return r.exitCode == 0 && m.hasMatch() ? m.captured(1) : QString();
}

bool lameMp3(const QString &path, const QStringList &lameArgs, double seconds, int rate, int channels)
{
    // The WAV lives in a temporary directory that is removed on return; only the MP3 at path
    // remains.
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    if (!testsupport::writeWav(wav, testsupport::tonePcm(rate, channels, seconds), rate, channels))
        return false;
    QStringList args = {QStringLiteral("--quiet")};
    args << lameArgs << wav << path;
    return testsupport::run(QStringLiteral("lame"), args).exitCode == 0 && QFileInfo(path).size() > 0;
}

} // namespace fixtures
