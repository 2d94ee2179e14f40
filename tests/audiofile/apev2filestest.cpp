// APEv2 and Lyrics3v2 tags in MP3, WavPack, Musepack and AAC files against
// independent readers: what another tagger wrote reads right in nimbal info,
// what nimbal tag writes reads right in mutagen and ffprobe, and the audio
// bytes stay as they were.
#include "audiofixtures.h"
#include "clifilestest.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fixtures;

namespace {

// The mutagen scripts run under this interpreter path.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Writes an APEv2 tag with mutagen: text items from a JSON object, binary
// items from a JSON object of hex values.
const QString kWriteApe = QStringLiteral(R"(
import sys, json
from mutagen.apev2 import APEv2, APEValue, BINARY
t = APEv2()
for k, v in json.loads(sys.argv[2]).items(): t[k] = v
for k, v in json.loads(sys.argv[3]).items(): t[k] = APEValue(bytes.fromhex(v), BINARY)
t.save(sys.argv[1])
)");

// The en dash and the Japanese characters lie outside Latin-1, so any 8-bit field would lose them;
// passing checks show that the title went through a Unicode field.
const QString kUnicodeTitle = QStringLiteral("Grüße – 日本");

class Apev2FilesTest : public CliFilesTest
{
protected:
    // Names the external encoders and probes these tests run.
    void SetUp() override { SetUpWithTools({"lame", "wavpack", "mpcenc", "ffmpeg", "ffprobe"}); }

    // A file of the type made by its encoder from a test tone; empty when the
    // encoder failed.
    QString encode(const QString &AExt) const
    {
        // Every call overwrites plain.<ext> and tone.wav in the test folder, so a path returned
        // earlier for the same extension points to the new file.
        const QString file = path(QStringLiteral("plain.") + AExt);
        const QString wav = path(QStringLiteral("tone.wav"));
        if (!testsupport::writeWav(wav, testsupport::tonePcm(44100, 2, 1.0), 44100, 2))
            return {};
        // A tool counts as successful only when it exits with code 0.
        const auto ran = [](const QString &ATool, const QStringList &AArgs) {
            return testsupport::run(ATool, AArgs).exitCode == 0;
        };
        bool ok = false;
        // An extension not listed here leaves ok false, so the result is empty.
        if (AExt == QLatin1String("mp3"))
            ok = ran(QStringLiteral("lame"),
                     {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, file});
        else if (AExt == QLatin1String("wv"))
            ok = ran(QStringLiteral("wavpack"),
                     {QStringLiteral("-q"), QStringLiteral("-y"), wav, QStringLiteral("-o"), file});
        else if (AExt == QLatin1String("mpc"))
            ok = ran(QStringLiteral("mpcenc"), {QStringLiteral("--silent"), QStringLiteral("--overwrite"), wav, file});
        else if (AExt == QLatin1String("aac"))
            ok = testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 1.0), 44100, 2, file,
                                           {QStringLiteral("-c:a"), QStringLiteral("aac")});
        // A missing or zero-length output also gives an empty result, even when the encoder
        // reported success.
        return ok && QFileInfo(file).size() > 0 ? file : QString();
    }

    // Text items go to the script as compact JSON, and binary items as JSON of hex strings that
    // the script decodes with bytes.fromhex.
    static void writeApe(const QString &AFile, const QJsonObject &ATexts, const QJsonObject &ABinary = {})
    {
        const testsupport::ToolResult r =
            testsupport::run(kPython, {QStringLiteral("-c"), kWriteApe, AFile,
                                       QString::fromUtf8(QJsonDocument(ATexts).toJson(QJsonDocument::Compact)),
                                       QString::fromUtf8(QJsonDocument(ABinary).toJson(QJsonDocument::Compact))});
        // A fatal assertion inside a helper only leaves the helper, so the calling test carries on
        // after a failed write unless it checks for failures itself.
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    }

    static QJsonObject readApe(const QString &AFile)
    {
        // Invalid JSON from the view gives an empty object, so every key lookup then fails the
        // comparison instead of crashing.
        return QJsonDocument::fromJson(testsupport::mutagenApeView(AFile)).object();
    }
    static QJsonObject ffprobeTags(const QString &AFile)
    {
        return QJsonDocument::fromJson(testsupport::ffprobeTags(AFile)).object();
    }
};

// Lowercase hex, the same form writeApe sends and the mutagen view returns for binary items.
QString hex(const QByteArray &ABytes)
{
    return QString::fromLatin1(ABytes.toHex());
}

// Picture bytes with the signatures the readers look for.
QByteArray jpeg(int ASize, char AFill = 'j')
{
    // The result is exactly ASize bytes: jpeg(1500) is 4 marker bytes, 1494 fill bytes and 2 end
    // bytes.
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(ASize - 6, AFill) + QByteArray("\xFF\xD9", 2);
}
QByteArray png(int ASize)
{
    // The 8 signature bytes plus ASize - 8 fill bytes give ASize bytes in total.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(ASize - 8, 'p');
}

// The text items of a nimbal info APEv2 block by key.
QJsonObject itemsOf(const QJsonObject &AInfo)
{
    // Each key maps to its text; if an id repeats, the later frame wins, and a file with no APEv2
    // block gives an empty object.
    QJsonObject items;
    const QJsonArray frames = AInfo[QStringLiteral("tags")]
                                  .toObject()[QStringLiteral("APEv2")]
                                  .toObject()[QStringLiteral("frames")]
                                  .toArray();
    for (const QJsonValue &frame : frames)
        items[frame[QStringLiteral("id")].toString()] = frame[QStringLiteral("text")];
    return items;
}

const char *const kApeTypes[] = {"mp3", "wv", "mpc", "aac"};

} // namespace

// Items another tagger wrote: the texts, the picture and the chosen values.
TEST_F(Apev2FilesTest, ReadsTheItemsOfAnotherTagger)
{
    // Alongside the usual fields are a track with a total, a ReplayGain value and a key with
    // spaces unknown to the reader, all of which must come back unchanged.
    const QJsonObject texts{{QStringLiteral("Title"), kUnicodeTitle},
                            {QStringLiteral("Artist"), QStringLiteral("Sigur Rós")},
                            {QStringLiteral("Album"), QStringLiteral("Ágætis byrjun")},
                            {QStringLiteral("Track"), QStringLiteral("3/12")},
                            {QStringLiteral("Year"), QStringLiteral("2004")},
                            {QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-6.50 dB")},
                            {QStringLiteral("Mood Of The Day"), QStringLiteral("calm")}};
    const QByteArray cover = jpeg(1500);
    for (const char *ext : kApeTypes) {
        SCOPED_TRACE(ext);
        const QString file = encode(QLatin1String(ext));
        ASSERT_FALSE(file.isEmpty());
        const qint64 audioSize = QFileInfo(file).size();
        // A binary cover item holds the description, a NUL byte, then the picture; the description
        // is checked below as "cover.jpg".
        writeApe(file, texts, {{QStringLiteral("Cover Art (Front)"), hex("cover.jpg" + QByteArray(1, '\0') + cover)}});

        const QJsonObject i = info(file);
        const QJsonObject ape = i[QStringLiteral("tags")].toObject()[QStringLiteral("APEv2")].toObject();
        // mutagen appends the tag right after the encoder's output, so its offset equals the audio
        // size.
        EXPECT_EQ(ape[QStringLiteral("offset")].toInteger(), audioSize);
        EXPECT_EQ(ape[QStringLiteral("version")].toString(), QStringLiteral("2.0"));
        // The cover is binary, so the text items must match the written texts exactly, with
        // nothing added.
        EXPECT_EQ(itemsOf(i), texts);
        // The items are listed in the order the tagger wrote them.
        const QByteArray bytes = readFile(file);
        // Each key followed by NUL is looked up in the raw bytes, and each must lie after the one
        // before it.
        qsizetype previous = -1;
        for (const QJsonValue &frame : ape[QStringLiteral("frames")].toArray()) {
            const qsizetype at = bytes.indexOf(frame[QStringLiteral("id")].toString().toLatin1() + '\0');
            EXPECT_GT(at, previous) << frame[QStringLiteral("id")].toString().toStdString();
            previous = at;
        }
        const QJsonArray pictures = ape[QStringLiteral("pictures")].toArray();
        ASSERT_EQ(pictures.size(), 1);
        const QJsonObject picture = pictures.at(0).toObject();
        EXPECT_EQ(picture[QStringLiteral("id")].toString(), QStringLiteral("Cover Art (Front)"));
        EXPECT_EQ(picture[QStringLiteral("type")].toInt(), 3);
        EXPECT_EQ(picture[QStringLiteral("description")].toString(), QStringLiteral("cover.jpg"));
        EXPECT_EQ(picture[QStringLiteral("size")].toInteger(), cover.size());

        const QJsonObject properties = i[QStringLiteral("properties")].toObject();
        EXPECT_EQ(properties[QStringLiteral("Title")].toString(), kUnicodeTitle);
        EXPECT_EQ(properties[QStringLiteral("Artist")].toString(), QStringLiteral("Sigur Rós"));
        EXPECT_EQ(properties[QStringLiteral("Album")].toString(), QStringLiteral("Ágætis byrjun"));
        // "3/12" is split into a current track of 3 and a total of 12.
        EXPECT_EQ(properties[QStringLiteral("CurrentTrack")].toInt(), 3);
        EXPECT_EQ(properties[QStringLiteral("TotalTrack")].toInt(), 12);
        EXPECT_EQ(properties[QStringLiteral("RecordingDate")].toString(), QStringLiteral("2004"));
        // "-6.50 dB" is read as the number -6.5.
        EXPECT_DOUBLE_EQ(i[QStringLiteral("replayGain")].toObject()[QStringLiteral("trackGain")].toDouble(), -6.5);
        // The audio ends where the tag begins.
        EXPECT_EQ(i[QStringLiteral("audioEnd")].toInteger(), audioSize);
    }
}

// In an MP3 the title comes from the first tag that has one: ID3v2, APEv2,
// Lyrics3v2, ID3v1.
TEST_F(Apev2FilesTest, TheTitleComesFromTheFirstTagThatHasOne)
{
    const QString mp3 = encode(QStringLiteral("mp3"));
    ASSERT_FALSE(mp3.isEmpty());
    const QByteArray audio = readFile(mp3);
    const QByteArray v2NoTitle = id3v2TagOf(3, id3v2Frame("TPE1", QByteArray("\0Artist", 7)));
    const QByteArray v2Title = id3v2TagOf(3, id3v2Frame("TIT2", QByteArray("\0V2 title", 9)));
    const QByteArray ape = apeTag(true, "Title", "Ape title");
    const QByteArray lyrics = lyricsTag("Lyrics title");
    const QByteArray v1 = id3v1Tag("V1 title");
    // Each case stacks the tags in file order and names the title expected from them.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *title;
    } cases[] = {
        {"all", v2Title + audio + ape + lyrics + v1, "V2 title"},
        {"ID3v2 without a title", v2NoTitle + audio + ape + lyrics + v1, "Ape title"},
        {"Lyrics3v2 and ID3v1", v2NoTitle + audio + lyrics + v1, "Lyrics title"},
        {"ID3v1 only", audio + v1, "V1 title"},
    };
    // Every case writes the same file name, so each info call sees only that case's bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the second case the ID3v2 tag has only an artist, so the APEv2 title wins; in the
        // third there is no APEv2 tag, so Lyrics3v2 wins over ID3v1.
        const QString file = path(QStringLiteral("choice.mp3"));
        ASSERT_TRUE(writeFile(file, c.bytes));
        EXPECT_EQ(info(file)[QStringLiteral("properties")].toObject()[QStringLiteral("Title")].toString(),
                  QLatin1String(c.title));
    }
}

// What nimbal tag writes, over the items of another tagger: the given values,
// the kept gain, unknown and picture items, the new cover; the audio in front
// of the tag stays byte for byte.
TEST_F(Apev2FilesTest, WrittenTagsReadBackInOtherReaders)
{
    const QByteArray oldCover = jpeg(900, 'o');
    const QByteArray back = jpeg(700, 'b');
    const QByteArray front = png(1200);
    ASSERT_TRUE(writeFile(path(QStringLiteral("front.png")), front));
    for (const char *ext : kApeTypes) {
        SCOPED_TRACE(ext);
        const QString file = encode(QLatin1String(ext));
        ASSERT_FALSE(file.isEmpty());
        // Snapshot of the encoder's output before any tag, used to prove the audio bytes stay.
        const QByteArray plain = readFile(file);
        writeApe(file,
                 {{QStringLiteral("TITLE"), QStringLiteral("Old title")},
                  {QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-6.50 dB")},
                  {QStringLiteral("Mood Of The Day"), QStringLiteral("calm")}},
                 {{QStringLiteral("Cover Art (Front)"), hex("old.jpg" + QByteArray(1, '\0') + oldCover)},
                  {QStringLiteral("Cover Art (Back)"), hex("back.jpg" + QByteArray(1, '\0') + back)}});

        QStringList args = {"tag", "--title", kUnicodeTitle, "--artist", "Sigur Rós", "--album", "Album"};
        args += QStringList{"--genre", "Jazz", "--year", "2001", "--track", "7", "--comment", "Said"};
        args += QStringList{"--cover", path(QStringLiteral("front.png"))};
        // For MP3 the APEv2 tag is asked for with --ape; the other three types are checked for an
        // APEv2 tag without it.
        if (QLatin1String(ext) == QLatin1String("mp3"))
            args << QStringLiteral("--ape");
        const testsupport::ToolResult r = nimbal(args << file);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();

        const QByteArray written = readFile(file);
        // The new tag starts right after the original audio, so mutagen's old tag was replaced
        // rather than left in front of it.
        EXPECT_TRUE(written.startsWith(plain));
        EXPECT_EQ(written.mid(plain.size(), 8), QByteArray("APETAGEX"));
        // The ID3v1 tag behind it.
        const QByteArray v1 = written.right(128);
        // The last 128 bytes are an ID3v1 tag: artist at byte 33 over 30 NUL-padded bytes in
        // Latin-1, year at byte 93, and the track in byte 126.
        EXPECT_TRUE(v1.startsWith("TAG"));
        EXPECT_EQ(v1.mid(33, 30), QByteArray("Sigur R\xF3s").leftJustified(30, '\0'));
        EXPECT_EQ(v1.mid(93, 4), QByteArray("2001"));
        EXPECT_EQ(v1.at(126), 7);

        // The title goes into the item the file had, under its key.
        EXPECT_EQ(written.toLower().count(QByteArray("title\0", 6)), 1);
        // Exactly one "title" key followed by NUL, in any case, means the old TITLE item was
        // reused and no second Title item was added.
        const QJsonObject ape = readApe(file);
        // The title keeps the uppercase key the file already had; the new front cover has an empty
        // description (NUL first); the back cover and the unknown items are kept as they were.
        const QJsonObject expected{{QStringLiteral("TITLE"), kUnicodeTitle},
                                   {QStringLiteral("Artist"), QStringLiteral("Sigur Rós")},
                                   {QStringLiteral("Album"), QStringLiteral("Album")},
                                   {QStringLiteral("Genre"), QStringLiteral("Jazz")},
                                   {QStringLiteral("Year"), QStringLiteral("2001")},
                                   {QStringLiteral("Track"), QStringLiteral("7")},
                                   {QStringLiteral("Comment"), QStringLiteral("Said")},
                                   {QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-6.50 dB")},
                                   {QStringLiteral("Mood Of The Day"), QStringLiteral("calm")},
                                   {QStringLiteral("Cover Art (Front)"), hex(QByteArray(1, '\0') + front)},
                                   {QStringLiteral("Cover Art (Back)"), hex("back.jpg" + QByteArray(1, '\0') + back)}};
        // Only the listed keys are compared, so any extra item would not fail the test.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(ape[it.key()], it.value()) << it.key().toStdString();

        // ffprobe reads an ID3v1 tag at the end in place of the APEv2 tag, and
        // reads no APEv2 tag in MP3 files: the APEv2 tag alone is probed.
        if (QLatin1String(ext) == QLatin1String("mp3"))
            continue;
        // The chopped copy drops the 128-byte ID3v1 tag so ffprobe reads the APEv2 tag itself.
        const QString withoutV1 = path(QStringLiteral("without-v1.") + QLatin1String(ext));
        ASSERT_TRUE(writeFile(withoutV1, written.chopped(128)));
        const QJsonObject probed = ffprobeTags(withoutV1);
        EXPECT_EQ(probed[QStringLiteral("title")].toString(), kUnicodeTitle);
        EXPECT_EQ(probed[QStringLiteral("artist")].toString(), QStringLiteral("Sigur Rós"));
        EXPECT_EQ(probed[QStringLiteral("track")].toString(), QStringLiteral("7"));
        EXPECT_EQ(probed[QStringLiteral("replaygain_track_gain")].toString(), QStringLiteral("-6.50 dB"));
    }
}

// A tag that grows and then shrinks leaves everything in front of it as it
// was: the audio and, in an MP3, the leading ID3v2 tag.
TEST_F(Apev2FilesTest, TheBytesInFrontOfTheTagStay)
{
    const QByteArray small = jpeg(100);
    ASSERT_TRUE(writeFile(path(QStringLiteral("big.jpg")), jpeg(200000)));
    ASSERT_TRUE(writeFile(path(QStringLiteral("small.jpg")), small));
    // A 30,000-character comment together with the 200,000-byte picture makes the first tag large.
    const QString longComment(30000, QLatin1Char('c'));
    for (const char *ext : kApeTypes) {
        SCOPED_TRACE(ext);
        const bool mp3 = QLatin1String(ext) == QLatin1String("mp3");
        const QString file = encode(QLatin1String(ext));
        ASSERT_FALSE(file.isEmpty());
        // For MP3 a leading ID3v2 tag is added first, so the check also covers bytes in front of
        // the audio.
        if (mp3) {
            const testsupport::ToolResult r = testsupport::run(
                kPython, {QStringLiteral("-c"),
                          QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TIT2, TPE1\nt = ID3()\n"
                                         "t.add(TIT2(encoding=3, text='V2 title'))\nt.add(TPE1(encoding=3, "
                                         "text='V2 artist'))\nt.save(sys.argv[1], v2_version=3)\n"),
                          file});
            ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        }
        const QByteArray lead = readFile(file);
        // The lead starts with an ID3v2 tag only for MP3.
        ASSERT_EQ(lead.startsWith("ID3"), mp3);
        const QStringList ape = mp3 ? QStringList{QStringLiteral("--ape")} : QStringList{};

        qint64 bigSize = 0;
        // The first pass writes the large values and the second the small ones into the same file.
        for (const QStringList &values : {QStringList{QStringLiteral("--comment"), longComment,
                                                      QStringLiteral("--cover"), path(QStringLiteral("big.jpg"))},
                                          QStringList{QStringLiteral("--comment"), QStringLiteral("short"),
                                                      QStringLiteral("--cover"), path(QStringLiteral("small.jpg"))}}) {
            const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("tag")} + ape + values << file);
            ASSERT_EQ(r.exitCode, 0) << r.err.constData();
            const QByteArray written = readFile(file);
            EXPECT_TRUE(written.startsWith(lead));
            EXPECT_EQ(written.mid(lead.size(), 8), QByteArray("APETAGEX"));
            // The APEv2 size field, at byte 12 of the header, counts items and footer but not the
            // 32-byte header.
            const quint32 tagSize = qFromLittleEndian<quint32>(written.constData() + lead.size() + 12);
            // Header, items and footer, then the ID3v1 tag, and nothing else.
            EXPECT_EQ(written.size(), lead.size() + 32 + tagSize + 128);
            // For example, a tag size of 1,000 needs a file of lead + 1,160 bytes; the second
            // write must also be more than 200,000 bytes smaller than the first, so the file is
            // cut short rather than padded.
            if (bigSize == 0)
                bigSize = written.size();
            else
                EXPECT_LT(written.size(), bigSize - 200000);
        }
        // The values of the second, smaller write must be the ones left.
        const QJsonObject items = readApe(file);
        EXPECT_EQ(items[QStringLiteral("Comment")].toString(), QStringLiteral("short"));
        EXPECT_EQ(items[QStringLiteral("Cover Art (Front)")].toString(), hex(QByteArray(1, '\0') + small));
    }
}

// A Lyrics3v2 tag of another tagger in 8-bit text reads right; nimbal tag
// --lyrics3 replaces it with one whose sizes and place before the ID3v1 tag
// are right.
TEST_F(Apev2FilesTest, Lyrics3v2TagsReadAndWritten)
{
    const QString mp3 = encode(QStringLiteral("mp3"));
    ASSERT_FALSE(mp3.isEmpty());
    const QByteArray audio = readFile(mp3);
    // A field is a 3-character id, its length as 5 zero-padded digits, then the data: field("IND",
    // "000") gives "IND00003000".
    const auto field = [](const QByteArray &AID, const QByteArray &AData) {
        return AID + QByteArray::number(AData.size()).rightJustified(5, '0') + AData;
    };
    // The texts are 8-bit bytes read back as Café, Björk, Süd and Straße.
    const QByteArray body = "LYRICSBEGIN" + field("IND", "000") + field("ETT", "Caf\xE9") + field("EAR", "Bj\xF6rk") +
                            field("EAL", "S\xFC\x64") + field("INF", "Stra\xDF\x65");
    // The 6-digit size counts everything from LYRICSBEGIN up to the size itself; LYRICS200 follows
    // it.
    const QByteArray lyrics = body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
    const QString file = path(QStringLiteral("lyrics.mp3"));
    ASSERT_TRUE(writeFile(file, audio + lyrics + id3v1Tag("V1 title")));

    QJsonObject i = info(file);
    const QJsonObject block = i[QStringLiteral("tags")].toObject()[QStringLiteral("Lyrics3v2")].toObject();
    EXPECT_EQ(block[QStringLiteral("offset")].toInteger(), audio.size());
    // The block size covers the body, the 6-digit size and the 9-byte LYRICS200.
    EXPECT_EQ(block[QStringLiteral("size")].toInteger(), lyrics.size());
    const auto frame = [](const char *AID, const QString &AText) {
        return QJsonObject{{QStringLiteral("id"), QLatin1String(AID)}, {QStringLiteral("text"), AText}};
    };
    EXPECT_EQ(block[QStringLiteral("frames")].toArray(),
              (QJsonArray{frame("IND", QStringLiteral("000")), frame("ETT", QStringLiteral("Café")),
                          frame("EAR", QStringLiteral("Björk")), frame("EAL", QStringLiteral("Süd")),
                          frame("INF", QStringLiteral("Straße"))}));
    QJsonObject properties = i[QStringLiteral("properties")].toObject();
    EXPECT_EQ(properties[QStringLiteral("Title")].toString(), QStringLiteral("Café"));
    EXPECT_EQ(properties[QStringLiteral("Artist")].toString(), QStringLiteral("Björk"));
    EXPECT_EQ(properties[QStringLiteral("Album")].toString(), QStringLiteral("Süd"));
    EXPECT_EQ(properties[QStringLiteral("Comment")].toString(), QStringLiteral("Straße"));

    const testsupport::ToolResult r =
        nimbal({"tag", "--lyrics3", "--title", kUnicodeTitle, "--artist", "Artist", "--album", "Album", "--comment",
                "Said", "--year", "2001", "--track", "4", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    // ID3v2, the audio, the Lyrics3v2 tag, the ID3v1 tag.
    const QByteArray written = readFile(file);
    // The write also puts an ID3v2 tag in front of the audio.
    ASSERT_TRUE(written.startsWith("ID3"));
    // The ID3v2 size uses 7 bits from each of bytes 6 to 9, plus the 10-byte header: bytes 0, 0,
    // 2, 1 give 2 << 7 | 1 = 257, so the tag is 267 bytes.
    const qint64 id3v2Size =
        10 + (qint64(written[6]) << 21 | qint64(written[7]) << 14 | qint64(written[8]) << 7 | qint64(written[9]));
    EXPECT_EQ(written.mid(id3v2Size, audio.size()), audio);
    // The 6-digit size and LYRICS200 take the 15 bytes just before the 128-byte ID3v1 tag.
    const qint64 trailer = written.size() - 128 - 15;
    ASSERT_GT(trailer, 0);
    EXPECT_EQ(written.mid(trailer + 6, 9), QByteArray("LYRICS200"));
    bool ok = false;
    const qint64 size = written.mid(trailer, 6).toLongLong(&ok);
    ASSERT_TRUE(ok);
    // The size counts back from the size digits to the start of LYRICSBEGIN.
    const qint64 start = trailer - size;
    EXPECT_EQ(start, id3v2Size + audio.size());
    EXPECT_EQ(written.count("LYRICSBEGIN"), 1);
    // The tag opens with LYRICSBEGIN, then an IND field of 3 bytes holding "000".
    EXPECT_EQ(written.mid(start, 11 + 11), QByteArray("LYRICSBEGININD00003000"));
    // The fields fill the tag up to its trailer exactly.
    QJsonObject fields;
    // Each pass reads a 3-byte id and a 5-digit length, then skips 8 + length bytes; the data is
    // read as UTF-8 here.
    qint64 pos = start + 11;
    while (pos + 8 <= trailer) {
        const qint64 length = written.mid(pos + 3, 5).toLongLong(&ok);
        ASSERT_TRUE(ok) << pos;
        fields[QString::fromLatin1(written.mid(pos, 3))] = QString::fromUtf8(written.mid(pos + 8, length));
        pos += 8 + length;
    }
    // Ending exactly on the trailer shows the size and the field lengths agree.
    EXPECT_EQ(pos, trailer);
    // LYR and AUT are written empty; the year and the track go only into the ID3v1 tag, as checked
    // below.
    EXPECT_EQ(fields, (QJsonObject{{QStringLiteral("IND"), QStringLiteral("000")},
                                   {QStringLiteral("LYR"), QString()},
                                   {QStringLiteral("INF"), QStringLiteral("Said")},
                                   {QStringLiteral("AUT"), QString()},
                                   {QStringLiteral("EAL"), QStringLiteral("Album")},
                                   {QStringLiteral("EAR"), QStringLiteral("Artist")},
                                   {QStringLiteral("ETT"), kUnicodeTitle}}));

    const QJsonObject view = QJsonDocument::fromJson(testsupport::mutagenId3View(file)).object();
    EXPECT_EQ(view[QStringLiteral("TIT2")].toString(), kUnicodeTitle);
    EXPECT_EQ(view[QStringLiteral("v1year")].toString(), QStringLiteral("2001"));
    EXPECT_EQ(view[QStringLiteral("v1track")].toString(), QStringLiteral("4"));
    // Reading the file again finds the Lyrics3v2 tag at the place computed above.
    i = info(file);
    EXPECT_EQ(i[QStringLiteral("tags")]
                  .toObject()[QStringLiteral("Lyrics3v2")]
                  .toObject()[QStringLiteral("offset")]
                  .toInteger(),
              start);
}

// Other readers find a Lyrics3v2 tag through the ID3v1 tag behind it: a
// write without ID3v1 values still leaves an (empty) ID3v1 tag there.
TEST_F(Apev2FilesTest, ALyrics3v2TagKeepsAnID3v1TagBehindIt)
{
    const QString mp3 = encode(QStringLiteral("mp3"));
    ASSERT_FALSE(mp3.isEmpty());
    const QByteArray audio = readFile(mp3);
    ASSERT_TRUE(writeFile(path(QStringLiteral("front.png")), png(300)));
    const QString cover = path(QStringLiteral("front.png"));
    // The cases write a new Lyrics3v2 tag, keep the old one, or keep it behind a new APEv2 tag,
    // while each also sets a cover.
    const struct {
        const char *name;
        QStringList options;
    } cases[] = {
        {"a new Lyrics3v2 tag", {QStringLiteral("--lyrics3")}},
        {"the kept Lyrics3v2 tag", {}},
        {"the kept Lyrics3v2 tag behind a new APEv2 tag", {QStringLiteral("--ape")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("lyrics.mp3"));
        // Every case starts from the same fresh file, so no case sees another's write.
        ASSERT_TRUE(writeFile(file, audio + lyricsTag("Lyrics title") + id3v1Tag("V1 title")));
        const testsupport::ToolResult r =
            nimbal(QStringList{QStringLiteral("tag"), QStringLiteral("--cover"), cover} + c.options << file);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QByteArray written = readFile(file);
        EXPECT_TRUE(written.right(128).startsWith("TAG"));
        // LYRICS200 must end right where the ID3v1 tag begins.
        EXPECT_EQ(written.mid(written.size() - 128 - 9, 9), QByteArray("LYRICS200"));
        // mutagen looks for an APEv2 tag in front of the Lyrics3v2 tag the same way.
        if (c.options.contains(QStringLiteral("--ape"))) {
            // The hex value of a NUL followed by the 300-byte PNG is 2 × 301 = 602 characters.
            EXPECT_EQ(readApe(file)[QStringLiteral("Cover Art (Front)")].toString().size(), 2 * (1 + 300));
        }
    }
}

// A write that fails, or is refused, leaves the file as it was and says why.
TEST_F(Apev2FilesTest, AFailedWriteLeavesTheFile)
{
    const QString wv = encode(QStringLiteral("wv"));
    const QString mp3 = encode(QStringLiteral("mp3"));
    ASSERT_FALSE(wv.isEmpty() || mp3.isEmpty());
    writeApe(wv, {{QStringLiteral("Title"), QStringLiteral("Old title")}});
    writeApe(mp3, {{QStringLiteral("Title"), QStringLiteral("Old title")}});
    // The permission bits stop this process even as root.
    ASSERT_EQ(::chmod(QFile::encodeName(wv).constData(), 0444), 0);
    // The write-protected file fails at the write itself, while the option pair is refused before
    // any write.
    const struct {
        QString file;
        QStringList options;
        const char *says;
    } cases[] = {
        {wv, {}, "is write-protected"},
        // The APEv2 path would not write the Lyrics3v2 tag asked for.
        {mp3, {QStringLiteral("--ape"), QStringLiteral("--lyrics3")}, "cannot be used together"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        const QByteArray before = readFile(c.file);
        const testsupport::ToolResult r = nimbal(
            QStringList{QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T")} + c.options << c.file);
        // Both the failure and the refusal exit with code 2, and the message says why.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
        EXPECT_EQ(readFile(c.file), before);
    }
    // No working file stays behind.
    QDirIterator left(path(QStringLiteral("tmp")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The stream after the check is only evaluated on failure, so next() names the first file left
    // behind only when there is one.
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}
