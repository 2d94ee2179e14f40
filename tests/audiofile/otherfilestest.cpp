// WAV, Musepack, WavPack, Monkey's Audio and AAC files against independent
// tools: what nimbal info reports of files their encoders made (or of headers
// built here) agrees with mutagen and ffprobe; the INFO list nimbal writes
// reads right in ffprobe and exiftool; after nimbal tag and a join the values
// read back in wvunpack, ffprobe and mutagen, and the audio keeps its bytes.
#include "audiofixtures.h"
#include "clifilestest.h"
#include "streamheaders.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;
using namespace streamheaders;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kUnicodeTitle = QStringLiteral("Grüße – 日本");

// The stream properties mutagen reads, by the class of the extension.
const QString kMutagenInfo = QStringLiteral(R"(
import json, sys
from mutagen.wave import WAVE
from mutagen.aac import AAC
from mutagen.musepack import Musepack
from mutagen.wavpack import WavPack
from mutagen.monkeysaudio import MonkeysAudio
kind = {'wav': WAVE, 'aac': AAC, 'mpc': Musepack, 'wv': WavPack, 'ape': MonkeysAudio}[sys.argv[1].rsplit('.', 1)[1]]
i = kind(sys.argv[1]).info
print(json.dumps({k: getattr(i, k) for k in ('length', 'sample_rate', 'channels', 'bitrate', 'bits_per_sample')
                  if getattr(i, k, None) is not None}))
)");

// The items of an APEv2 tag, by key.
QJsonObject mutagenApe(const QString &AFile)
{
    return QJsonDocument::fromJson(testsupport::mutagenApeView(AFile)).object();
}

QJsonObject mutagenInfo(const QString &AFile)
{
    const testsupport::ToolResult r = testsupport::run(kPython, {QStringLiteral("-c"), kMutagenInfo, AFile});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

// The first audio stream as ffprobe sees it, with the format's duration.
QJsonObject probe(const QString &AFile)
{
    const testsupport::ToolResult r = testsupport::run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=sample_rate,channels,bits_per_raw_sample,bits_per_sample:format=duration"),
         QStringLiteral("-of"), QStringLiteral("json"), AFile});
    const QJsonObject all = QJsonDocument::fromJson(r.out).object();
    QJsonObject stream = all[QStringLiteral("streams")].toArray().at(0).toObject();
    stream[QStringLiteral("duration")] = all[QStringLiteral("format")].toObject()[QStringLiteral("duration")];
    return stream;
}

int number(const QJsonValue &AValue)
{
    return AValue.isString() ? AValue.toString().toInt() : AValue.toInt();
}

double seconds(const QJsonValue &AValue)
{
    return AValue.isString() ? AValue.toString().toDouble() : AValue.toDouble();
}

// A WAV file with a chunk put in front of the "data" chunk.
QByteArray withChunkBeforeData(const QByteArray &AWav, const QByteArray &AChunk)
{
    // Finds the first "data" bytes, keeps the chunks between the 12-byte RIFF header and that
    // point, and puts AChunk after them. Everything from "data" to the end follows unchanged.
    const qsizetype data = AWav.indexOf("data");
    QByteArray body = AWav.mid(12, data - 12) + AChunk + AWav.mid(data);
    // The RIFF size counts everything after its own field: "WAVE" plus the body. A 1000-byte body
    // gives 1004.
    return "RIFF" + LE32(quint32(body.size() + 4)) + "WAVE" + body;
}

// The same ADTS stream marked MPEG-2: the ID bit of every frame set.
QByteArray asMpeg2(QByteArray AStream)
{
    // AStream is taken by value, so the caller's stream stays as it was and the marked copy is
    // returned.
    qsizetype pos = 0;
    // The walk goes frame by frame while a sync byte 0xFF starts the frame and a full 7-byte
    // header is left. It stops at the first byte that is not a sync byte.
    while (pos + 7 <= AStream.size() && quint8(AStream.at(pos)) == 0xFF) {
        // Bit 0x08 of the second header byte is the ADTS ID bit, and setting it marks the frame
        // MPEG-2.
        AStream[pos + 1] = char(AStream.at(pos + 1) | 0x08);
        // The frame length is 13 bits: the low 2 bits of byte 3, all of byte 4 and the top 3 bits
        // of byte 5. For example, bytes 0x01, 0x20, 0x40 give 2048 + 256 + 2 = 2306.
        const int length = (quint8(AStream.at(pos + 3)) & 3) << 11 | quint8(AStream.at(pos + 4)) << 3 |
                           quint8(AStream.at(pos + 5)) >> 5;
        // A length shorter than the header itself would not move past the frame, so the walk ends
        // there.
        if (length < 7)
            break;
        pos += length;
    }
    return AStream;
}

// The body of the first "data" chunk.
QByteArray dataOf(const QByteArray &AWav)
{
    // Chunks start after the 12-byte "RIFF", size and "WAVE" header. Each chunk is an id plus a
    // little-endian size, 8 bytes in all.
    qsizetype pos = 12;
    while (pos + 8 <= AWav.size()) {
        const quint32 size = qFromLittleEndian<quint32>(AWav.constData() + pos + 4);
        // mid() returns only the bytes that exist, so a size larger than the file yields the rest
        // of the file.
        if (AWav.mid(pos, 4) == "data")
            return AWav.mid(pos + 8, size);
        // An odd size is followed by one pad byte. A 3-byte chunk moves the position by 8 + 3 + 1
        // = 12.
        pos += 8 + size + (size & 1);
    }
    // A file with no "data" chunk gives an empty array.
    return {};
}

QByteArray md5(const QByteArray &ABytes)
{
    // The hex digest keeps a failed EXPECT_EQ readable: two 32-character strings instead of raw
    // audio.
    return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex();
}

class OtherFilesTest : public CliFilesTest
{
protected:
    // exiftool is not in this list. The INFO test checks for it itself and returns early without
    // it.
    void SetUp() override { SetUpWithTools({"ffmpeg", "ffprobe", "mpcenc", "mpcdec", "wavpack", "wvunpack"}); }

    // A tone made by ffmpeg: rate, channels, seconds, then the output options.
    QString ffmpeg(const QString &AName, int ARate, int AChannels, double ASeconds, const QStringList &AOptions = {})
    {
        // The output lands in the test folder, and its path is returned even when ffmpeg fails.
        // The EXPECT records the failure, and callers' checks that the file exists catch it later.
        const QString file = path(AName);
        // The lavfi source makes a 330 Hz sine. ASeconds 2.3 and ARate 22050 give
        // "sine=f=330:d=2.3:r=22050". AOptions come after the input and before the file, so they
        // act on the output.
        const testsupport::ToolResult r = testsupport::run(
            QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                  QStringLiteral("sine=f=330:d=%1:r=%2").arg(ASeconds).arg(ARate),
                                                  QStringLiteral("-ac"), QString::number(AChannels)} +
                                          AOptions + QStringList{file});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return file;
    }
    // The file is written at once and its path returned, so a case table can build its input
    // inline.
    QString make(const QString &AName, const QByteArray &ABytes)
    {
        EXPECT_TRUE(writeFile(path(AName), ABytes));
        return path(AName);
    }
    // Returns AOutput, the path the program was told to write, so a tool run can stand as a value
    // in a case initialiser. The path is returned even when the run fails.
    QString tool(const QString &AProgram, const QStringList &AArgs, const QString &AOutput)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        EXPECT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
        return AOutput;
    }
};

} // namespace

// Rate, channels, bits and length agree with mutagen and ffprobe (each where
// it reads the file right); an odd chunk without its pad byte, which neither
// reads, gives what the padded file gives.
TEST_F(OtherFilesTest, PropertiesAgreeWithOtherReaders)
{
    const QString mono = ffmpeg(QStringLiteral("mono.wav"), 22050, 1, 2.3);
    const QString stereo = ffmpeg(QStringLiteral("stereo.wav"), 44100, 2, 1.7);
    const QByteArray monoBytes = readFile(mono);
    QByteArray streamed = monoBytes;
    // Both the RIFF size and the data size are set to all ones, as a writer that cannot seek back
    // leaves them. mutagen is left out for this case.
    streamed.replace(4, 4, LE32(0xFFFFFFFF));
    // indexOf("data") + 4 is the size field of the data chunk.
    streamed.replace(streamed.indexOf("data") + 4, 4, LE32(0xFFFFFFFF));
    // These tones feed mpcenc at 44.1 and 48 kHz and wavpack with stereo and four channels.
    const QString wav44 = ffmpeg(QStringLiteral("tone44.wav"), 44100, 2, 2.3);
    const QString wav48 = ffmpeg(QStringLiteral("tone48.wav"), 48000, 2, 2.3);
    const QString wav4 = ffmpeg(QStringLiteral("tone4.wav"), 44100, 4, 1.2);
    // The ffmpeg AAC stream in an ADTS container; its length is estimated, so these cases allow 1
    // s of slack.
    const QByteArray adts =
        readFile(ffmpeg(QStringLiteral("tone.aac"), 44100, 2, 3.2,
                        {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")}));
    // A hand-built Monkey's Audio header. The table expects version 3900 to be reported as "v.
    // 3.90".
    MonkeyHeader old;
    old.version = 3900;
    old.level = 3000;
    old.channels = 1;
    old.rate = 22050;
    old.frames = 2;
    old.finalBlocks = 30000;
    // Only the frame counts are set; the default version is the one the table expects to read as
    // 3.99.
    MonkeyHeader current;
    current.frames = 2;
    current.finalBlocks = 100000;

    const struct {
        const char *name;
        QString file;
        // These flags say which other reader each case is compared with; false where that reader
        // does not read the file right.
        bool mutagen, ffprobe;
        double durationSlack; // seconds the length may differ (estimated lengths)
        // The exact version string nimbal info must report.
        const char *version;
    } cases[] = {
        {"WAV mono", mono, true, true, 0, "WAVE format"},
        {"WAV stereo", stereo, true, true, 0, "WAVE format"},
        {"WAV odd chunk with its pad byte",
         make(QStringLiteral("pad.wav"), withChunkBeforeData(monoBytes, QByteArray("junq\x03\0\0\0abc\0", 12))), true,
         true, 0, "WAVE format"},
        {"WAV large chunk", make(QStringLiteral("large.wav"), monoBytes + "junk" + LE32(200000) + filler(200000)), true,
         true, 0, "WAVE format"},
        {"WAV streamed", make(QStringLiteral("streamed.wav"), streamed), false, true, 0, "WAVE format"},
        {"mpcenc 44.1 kHz",
         tool(QStringLiteral("mpcenc"), {QStringLiteral("--silent"), wav44, path(QStringLiteral("t44.mpc"))},
              path(QStringLiteral("t44.mpc"))),
         true, false, 0, "MPC/MusePack SV8"},
        {"mpcenc 48 kHz",
         tool(QStringLiteral("mpcenc"), {QStringLiteral("--silent"), wav48, path(QStringLiteral("t48.mpc"))},
              path(QStringLiteral("t48.mpc"))),
         true, false, 0, "MPC/MusePack SV8"},
        {"SV7 header", make(QStringLiteral("sv7.mpc"), sv7Header(120, 1, 0xA0, 116) + filler(20000)), true, false, 0,
         "MPC/MusePack SV7"},
        {"wavpack stereo",
         tool(QStringLiteral("wavpack"),
              {QStringLiteral("-q"), wav44, QStringLiteral("-o"), path(QStringLiteral("t.wv"))},
              path(QStringLiteral("t.wv"))),
         true, true, 0, "WavePack (v. 4)"},
        {"wavpack four channels",
         tool(QStringLiteral("wavpack"),
              {QStringLiteral("-q"), wav4, QStringLiteral("-o"), path(QStringLiteral("t4.wv"))},
              path(QStringLiteral("t4.wv"))),
         false, true, 0, "WavePack (v. 4)"},
        {"wavpack raw (no RIFF header)",
         tool(QStringLiteral("wavpack"),
              {QStringLiteral("-q"), QStringLiteral("-r"), wav48, QStringLiteral("-o"), path(QStringLiteral("r.wv"))},
              path(QStringLiteral("r.wv"))),
         true, true, 0, "WavePack (v. 4)"},
        {"ffmpeg wavpack mono",
         ffmpeg(QStringLiteral("f1.wv"), 48000, 1, 1.8, {QStringLiteral("-c:a"), QStringLiteral("wavpack")}), false,
         true, 0, "WavePack (v. 4)"},
        {"ffmpeg wavpack stereo",
         ffmpeg(QStringLiteral("f2.wv"), 44100, 2, 1.8, {QStringLiteral("-c:a"), QStringLiteral("wavpack")}), true,
         true, 0, "WavePack (v. 4)"},
        {"ffmpeg wavpack four channels",
         ffmpeg(QStringLiteral("f4.wv"), 44100, 4, 1.8, {QStringLiteral("-c:a"), QStringLiteral("wavpack")}), false,
         true, 0, "WavePack (v. 4)"},
        {"Monkey's Audio 3.99", make(QStringLiteral("new.ape"), current.bytes() + filler(3000)), true, false, 0,
         "Monkey Audio (v. 3.99)"},
        {"Monkey's Audio 3.90", make(QStringLiteral("old.ape"), old.bytes() + filler(3000)), true, false, 0,
         "Monkey Audio (v. 3.90)"},
        {"ADTS MPEG-4", make(QStringLiteral("mpeg4.aac"), adts), true, true, 1, "MPEG-4"},
        {"ADTS MPEG-2", make(QStringLiteral("mpeg2.aac"), asMpeg2(adts)), true, true, 1, "MPEG-2"},
        {"ADTS behind an ID3v2 tag", make(QStringLiteral("id3.aac"), id3v2Tag(1500) + adts), false, true, 1, "MPEG-4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT here ends the whole test, not just this case, since it returns from the test
        // body.
        ASSERT_TRUE(QFileInfo::exists(c.file));
        const QJsonObject i = info(c.file);
        // "exists" false means nimbal did not read the file; the whole JSON is printed to show
        // why.
        ASSERT_TRUE(i[QStringLiteral("exists")].toBool()) << QJsonDocument(i).toJson().constData();
        EXPECT_EQ(i[QStringLiteral("version")].toString(), QLatin1String(c.version));
        // The duration is whole seconds, compared with the other reader's length rounded by
        // lround. For example, 2.3 s becomes 2, and with slack 0 the two must be equal.
        const qint64 duration = i[QStringLiteral("duration")].toInteger();
        if (c.mutagen) {
            const QJsonObject m = mutagenInfo(c.file);
            EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), m[QStringLiteral("sample_rate")].toInt());
            EXPECT_EQ(i[QStringLiteral("channels")].toInt(), m[QStringLiteral("channels")].toInt());
            EXPECT_LE(std::abs(duration - std::lround(m[QStringLiteral("length")].toDouble())), c.durationSlack)
                << m[QStringLiteral("length")].toDouble();
            // mutagen gives no bits_per_sample, or 0, for lossy formats, and then the check is
            // skipped.
            if (m.contains(QStringLiteral("bits_per_sample")) && m[QStringLiteral("bits_per_sample")].toInt() > 0) {
                EXPECT_EQ(i[QStringLiteral("bitsPerSample")].toInt(), m[QStringLiteral("bits_per_sample")].toInt());
            }
            // Musepack: mutagen counts the whole file over the length.
            if (c.file.endsWith(QLatin1String(".mpc")) && m[QStringLiteral("bitrate")].toDouble() > 0) {
                // nimbal's bitrate is in kbit/s and mutagen's in bit/s. A mutagen value of 180000
                // must come within 180 ± 9.
                EXPECT_NEAR(i[QStringLiteral("bitrate")].toDouble(), m[QStringLiteral("bitrate")].toDouble() / 1000,
                            m[QStringLiteral("bitrate")].toDouble() / 1000 * 0.05);
            }
        }
        if (c.ffprobe) {
            const QJsonObject p = probe(c.file);
            // ffprobe's JSON gives some fields as strings ("44100") and others as numbers;
            // number() reads both.
            EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), number(p[QStringLiteral("sample_rate")]));
            EXPECT_EQ(i[QStringLiteral("channels")].toInt(), number(p[QStringLiteral("channels")]));
            EXPECT_LE(std::abs(duration - std::lround(seconds(p[QStringLiteral("duration")]))), c.durationSlack)
                << seconds(p[QStringLiteral("duration")]);
            // ffprobe fills either field depending on the codec; a missing one reads as 0, so max
            // takes the one present. If both are 0 the check is skipped.
            const int bits = std::max(number(p[QStringLiteral("bits_per_raw_sample")]),
                                      number(p[QStringLiteral("bits_per_sample")]));
            if (bits > 0) {
                EXPECT_EQ(i[QStringLiteral("bitsPerSample")].toInt(), bits);
            }
        }
    }

    // Without its pad byte the odd chunk still ends where its size says.
    QByteArray noPad = withChunkBeforeData(monoBytes, QByteArray("junq\x03\0\0\0abc", 11));
    // pad.wav was written while the case table was built.
    const QJsonObject padded = info(path(QStringLiteral("pad.wav")));
    const QJsonObject unpadded = info(make(QStringLiteral("nopad.wav"), noPad));
    // The two files must agree on every key, including a key both lack, which compares undefined
    // with undefined.
    for (const char *key : {"duration", "sampleRate", "channels", "bitrate", "bitsPerSample"})
        EXPECT_EQ(unpadded[QLatin1String(key)], padded[QLatin1String(key)]) << key;
    // An unknown length (all bits of the total set) gives 0 s.
    QByteArray noLength = readFile(path(QStringLiteral("t.wv")));
    noLength.replace(12, 4, LE32(0xFFFFFFFF));
    EXPECT_EQ(info(make(QStringLiteral("nolength.wv"), noLength))[QStringLiteral("duration")].toInt(), 0);
}

// ffmpeg's INFO list reads right; the list nimbal tag writes reads right in
// ffprobe and exiftool, non-Latin text included, and the samples stay.
TEST_F(OtherFilesTest, WAVInfoListsReadInOtherTools)
{
    // ffmpeg writes these -metadata values as an INFO list, with "Über" as the non-ASCII one.
    const QString file =
        ffmpeg(QStringLiteral("tagged.wav"), 44100, 2, 1.2,
               {QStringLiteral("-metadata"), QStringLiteral("title=Über"), QStringLiteral("-metadata"),
                QStringLiteral("artist=Ffmpeg artist"), QStringLiteral("-metadata"), QStringLiteral("comment=Said")});
    const QJsonObject before = info(file)[QStringLiteral("properties")].toObject();
    EXPECT_EQ(before[QStringLiteral("Title")].toString(), QStringLiteral("Über"));
    EXPECT_EQ(before[QStringLiteral("Artist")].toString(), QStringLiteral("Ffmpeg artist"));
    EXPECT_EQ(before[QStringLiteral("Comment")].toString(), QStringLiteral("Said"));
    // The data chunk is taken before tagging, so the rewrite can be checked to leave it byte for
    // byte.
    const QByteArray samples = dataOf(readFile(file));

    // The values mix Latin accents, CJK and an en dash, to check the INFO text as UTF-8 in two
    // readers.
    const testsupport::ToolResult r = nimbal(
        {QStringLiteral("tag"), QStringLiteral("--title"), kUnicodeTitle, QStringLiteral("--artist"),
         QStringLiteral("Sigur Rós"), QStringLiteral("--album"), QStringLiteral("Ágætis"), QStringLiteral("--year"),
         QStringLiteral("2001"), QStringLiteral("--track"), QStringLiteral("7"), QStringLiteral("--comment"),
         QStringLiteral("Hi"), QStringLiteral("--genre"), QStringLiteral("Jazz"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(md5(dataOf(readFile(file))), md5(samples));

    const QJsonObject probed = QJsonDocument::fromJson(testsupport::ffprobeTags(file)).object();
    EXPECT_EQ(probed[QStringLiteral("title")].toString(), kUnicodeTitle);
    EXPECT_EQ(probed[QStringLiteral("artist")].toString(), QStringLiteral("Sigur Rós"));
    EXPECT_EQ(probed[QStringLiteral("album")].toString(), QStringLiteral("Ágætis"));
    EXPECT_EQ(probed[QStringLiteral("date")].toString(), QStringLiteral("2001"));
    EXPECT_EQ(probed[QStringLiteral("track")].toString(), QStringLiteral("7"));
    EXPECT_EQ(probed[QStringLiteral("comment")].toString(), QStringLiteral("Hi"));
    EXPECT_EQ(probed[QStringLiteral("genre")].toString(), QStringLiteral("Jazz"));
    // A decode of the tagged file must give as many bytes as the data chunk held, so the new INFO
    // list is not read as audio.
    EXPECT_EQ(testsupport::ffmpegDecode(file).size(), samples.size());

    // Without exiftool the test ends here and passes on the ffprobe checks alone.
    if (!testsupport::haveTool(QStringLiteral("exiftool")))
        return;
    const testsupport::ToolResult e =
        testsupport::run(QStringLiteral("exiftool"),
                         {QStringLiteral("-j"), QStringLiteral("-charset"), QStringLiteral("riff=utf8"), file});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    const QJsonObject exif = QJsonDocument::fromJson(e.out).array().at(0).toObject();
    EXPECT_EQ(exif[QStringLiteral("Title")].toString(), kUnicodeTitle);
    EXPECT_EQ(exif[QStringLiteral("Artist")].toString(), QStringLiteral("Sigur Rós"));
    // exiftool names the album item Product.
    EXPECT_EQ(exif[QStringLiteral("Product")].toString(), QStringLiteral("Ágætis"));
    EXPECT_EQ(exif[QStringLiteral("Comment")].toString(), QStringLiteral("Hi"));
    EXPECT_EQ(exif[QStringLiteral("Genre")].toString(), QStringLiteral("Jazz"));
    EXPECT_EQ(exif[QStringLiteral("TrackNumber")].toInt(), 7);
    // exiftool may give 2001 as a JSON number. toVariant().toString() yields "2001" for a number
    // or a string alike.
    EXPECT_EQ(exif[QStringLiteral("DateCreated")].toVariant().toString(), QStringLiteral("2001"));
}

// After nimbal tag and after a join with tags, the values read back in the
// other tools; the audio keeps its bytes (WAV: the data chunk's; the others:
// all in front of the tags, a leading ID3v2 tag of an AAC file included).
TEST_F(OtherFilesTest, TaggedAndJoinedFilesReadBack)
{
    // source.wav is tagged only as its copy t.wav; it and second.wav stay untouched as the inputs
    // of every join.
    const QString wav = ffmpeg(QStringLiteral("source.wav"), 44100, 2, 1.4);
    const QString second = ffmpeg(QStringLiteral("second.wav"), 44100, 2, 0.9);
    // The AAC case starts with this ID3v2 tag, which must still begin the file after tagging.
    const QByteArray leading = id3v2Tag(1200, "Leading");
    const QString aacPlain =
        ffmpeg(QStringLiteral("plain.aac"), 44100, 2, 1.4,
               {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")});
    const struct {
        const char *name;
        // An empty file joins source.wav and second.wav into joined.<ext> instead of tagging an
        // existing file.
        QString file; // empty: joined
        const char *ext;
    } cases[] = {
        {"WAV", path(QStringLiteral("t.wav")), "wav"},
        {"Musepack",
         tool(QStringLiteral("mpcenc"), {QStringLiteral("--silent"), wav, path(QStringLiteral("t.mpc"))},
              path(QStringLiteral("t.mpc"))),
         "mpc"},
        {"WavPack",
         tool(QStringLiteral("wavpack"),
              {QStringLiteral("-q"), wav, QStringLiteral("-o"), path(QStringLiteral("t.wv"))},
              path(QStringLiteral("t.wv"))),
         "wv"},
        {"AAC behind an ID3v2 tag", make(QStringLiteral("t.aac"), leading + readFile(aacPlain)), "aac"},
        {"joined WAV", QString(), "wav"},
        {"joined Musepack", QString(), "mpc"},
        {"joined WavPack", QString(), "wv"},
        {"joined AAC", QString(), "aac"},
    };
    // The copy is made after the table only names t.wav. QFile::copy fails if the target already
    // exists.
    ASSERT_TRUE(QFile::copy(wav, path(QStringLiteral("t.wav"))));
    // The same arguments drive both nimbal tag and nimbal join, so every case expects the same
    // values back.
    const QStringList values = {QStringLiteral("--title"),   QStringLiteral("Round trip"), QStringLiteral("--artist"),
                                QStringLiteral("Sigur Rós"), QStringLiteral("--album"),    QStringLiteral("Album"),
                                QStringLiteral("--year"),    QStringLiteral("2003"),       QStringLiteral("--track"),
                                QStringLiteral("5"),         QStringLiteral("--comment"),  QStringLiteral("Said")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ext = QLatin1String(c.ext);
        QString file = c.file;
        QByteArray audio;
        // In a join, audio stays empty, so the byte check below is skipped for joined files.
        if (file.isEmpty()) {
            file = path(QStringLiteral("joined.") + ext);
            const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("join")} + values +
                                                     QStringList{QStringLiteral("-o"), file, wav, second});
            ASSERT_EQ(r.exitCode, 0) << r.err.constData();
            EXPECT_TRUE(r.out.contains("Tags written")) << r.out.constData();
        } else {
            // For WAV only the data chunk is kept, since the tag rewrites the chunks around it.
            // For the other formats the whole file is kept, which must stay a prefix of the tagged
            // file, a leading ID3v2 tag included.
            audio = ext == QLatin1String("wav") ? dataOf(readFile(file)) : readFile(file);
            const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("tag")} + values + QStringList{file});
            ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        }
        const QByteArray written = readFile(file);
        // The check at 396 needs the tags to come after the audio; any change in front of them
        // breaks the hash.
        if (!audio.isEmpty()) {
            if (ext == QLatin1String("wav")) {
                EXPECT_EQ(md5(dataOf(written)), md5(audio));
            } else {
                EXPECT_EQ(md5(written.left(audio.size())), md5(audio));
            }
        }
        // Only the tagged AAC starts with the leading ID3v2 tag; a joined AAC file is written
        // without it.
        if (ext == QLatin1String("aac") && !c.file.isEmpty()) {
            EXPECT_TRUE(written.startsWith(leading));
        }

        // nimbal reads its values back.
        const QJsonObject properties = info(file)[QStringLiteral("properties")].toObject();
        EXPECT_EQ(properties[QStringLiteral("Title")].toString(), QStringLiteral("Round trip"));
        // CurrentTrack is compared as a number, 5, not as the text "5".
        EXPECT_EQ(properties[QStringLiteral("CurrentTrack")].toInt(), 5);

        if (ext == QLatin1String("wav")) {
            const QJsonObject probed = QJsonDocument::fromJson(testsupport::ffprobeTags(file)).object();
            EXPECT_EQ(probed[QStringLiteral("title")].toString(), QStringLiteral("Round trip"));
            EXPECT_EQ(probed[QStringLiteral("artist")].toString(), QStringLiteral("Sigur Rós"));
            EXPECT_EQ(probed[QStringLiteral("album")].toString(), QStringLiteral("Album"));
            EXPECT_EQ(probed[QStringLiteral("date")].toString(), QStringLiteral("2003"));
            EXPECT_EQ(probed[QStringLiteral("track")].toString(), QStringLiteral("5"));
            EXPECT_EQ(probed[QStringLiteral("comment")].toString(), QStringLiteral("Said"));
            // WAV has no APEv2 tag, so the APE checks below do not apply to it.
            continue;
        }
        // Every format but WAV here carries its values in an APEv2 tag, read through mutagen by
        // APE keys.
        const QJsonObject ape = mutagenApe(file);
        EXPECT_EQ(ape[QStringLiteral("Title")].toString(), QStringLiteral("Round trip"));
        EXPECT_EQ(ape[QStringLiteral("Artist")].toString(), QStringLiteral("Sigur Rós"));
        EXPECT_EQ(ape[QStringLiteral("Album")].toString(), QStringLiteral("Album"));
        EXPECT_EQ(ape[QStringLiteral("Year")].toString(), QStringLiteral("2003"));
        EXPECT_EQ(ape[QStringLiteral("Track")].toString(), QStringLiteral("5"));
        EXPECT_EQ(ape[QStringLiteral("Comment")].toString(), QStringLiteral("Said"));
        if (ext == QLatin1String("wv")) {
            const testsupport::ToolResult s =
                testsupport::run(QStringLiteral("wvunpack"), {QStringLiteral("-ss"), file});
            // The summary is taken from stdout and stderr together, and each expected line must
            // appear with wvunpack's column spacing.
            const QString summary = QString::fromUtf8(s.out + s.err);
            for (const char *line :
                 {"Title:             Round trip", "Artist:            Sigur Rós", "Album:             Album",
                  "Year:              2003", "Track:             5", "Comment:           Said"})
                EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line << "\n" << summary.toStdString();
            // The stream still decodes.
            EXPECT_EQ(testsupport::run(QStringLiteral("wvunpack"), {QStringLiteral("-q"), QStringLiteral("-v"), file})
                          .exitCode,
                      0);
        } else if (ext == QLatin1String("mpc")) {
            // mpcdec must decode the tagged stream to a WAV file without error.
            EXPECT_EQ(testsupport::run(QStringLiteral("mpcdec"), {file, path(QStringLiteral("decoded.wav"))}).exitCode,
                      0);
        } else {
            // ffprobe takes the ID3v1 tag at the end: ASCII values only.
            const QJsonObject probed = QJsonDocument::fromJson(testsupport::ffprobeTags(file)).object();
            EXPECT_EQ(probed[QStringLiteral("title")].toString(), QStringLiteral("Round trip"));
            EXPECT_EQ(probed[QStringLiteral("album")].toString(), QStringLiteral("Album"));
            EXPECT_EQ(probed[QStringLiteral("track")].toString(), QStringLiteral("5"));
        }
    }
}
