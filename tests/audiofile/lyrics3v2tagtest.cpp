// The Lyrics3 v2.00 tag: its fields, image links, writing, and damaged tags.
#include "audiofile/lyrics3/vexalyrics3v2imagefield.h"
#include "audiofile/lyrics3/vexalyrics3v2tag.h"
#include "audiofixtures.h"
#include "testsupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One Lyrics3v2 field in stored form: a three-letter ID, the byte length of the data as five
// zero-padded digits, then the data; field("ETT", "Title") gives "ETT00005Title".
QByteArray field(const QByteArray &AID, const QByteArray &AData)
{
    return AID + QByteArray::number(AData.size()).rightJustified(5, '0') + AData;
}

// The six digits count the begin marker and the fields, not themselves or "LYRICS200";
// tagOf(field("IND", "000")) has a body of 11 + 11 = 22 bytes and so ends in "000022LYRICS200", 37
// bytes in all.
QByteArray tagOf(const QByteArray &AFields)
{
    const QByteArray body = "LYRICSBEGIN" + AFields;
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

// A file in a temporary folder that tags are loaded from and saved to.
class TagFile
{
public:
    // Every call names the same file, so Write, Load and Save all work on one file.
    QString Path() const { return FDir.filePath(QStringLiteral("song.mp3")); }

    bool Write(const QByteArray &AData) const { return fixtures::writeFile(Path(), AData); }

    // The offset is taken relative to the end of the stream (soEnd), so a tag ending right before
    // a trailing ID3v1 block is found with -128; a failed open ends only this helper, not the
    // calling test.
    void Load(TVexaLyrics3v2Tag &ATag, qint64 AOffsetFromEnd = 0) const
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ATag.LoadFromStream(file, Path(), AOffsetFromEnd, soEnd);
    }

    // The bytes SaveToStream writes into an empty file.
    QByteArray Save(TVexaLyrics3v2Tag &ATag) const
    {
        // Truncating leaves only the bytes SaveToStream writes; a failed open returns empty bytes,
        // which then fail the caller's comparisons.
        QFile file(Path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        ATag.SaveToStream(file);
        file.close();
        return fixtures::readFile(Path());
    }

private:
    // Removed together with the file in it when the TagFile is destroyed.
    QTemporaryDir FDir;
};

// The keys of the tag's fields in TagList order, joined by commas; an empty tag gives an empty
// string.
QString keys(const TVexaLyrics3v2Tag &ATag)
{
    QStringList list;
    for (const TVexaAbstractTagField *f : ATag.TagList())
        list << QString::fromLatin1(f->Key());
    return list.join(u',');
}

// The data of the first field with the ID behind the begin marker, by its length digits.
QByteArray writtenData(const QByteArray &ABytes, const QByteArray &AID)
{
    // The ID is searched for only after the 11-byte begin marker; the five digits at at + 3 give
    // the length of the data that starts at at + 8, so "LYR00004abcd" yields "abcd". An ID not
    // found gives empty bytes.
    const qsizetype at = ABytes.indexOf(AID, ABytes.indexOf("LYRICSBEGIN") + 11);
    if (at < 0)
        return {};
    return ABytes.mid(at + 8, ABytes.mid(at + 3, 5).toInt());
}

// 1000 bytes ahead of the tag, so the tag's offset in the file is non-zero and known.
const QByteArray kAudio(1000, 'a');

} // namespace

// The tag lies between 1000 bytes and an ID3v1 block; loaded from 128 bytes before the end, it
// keeps its fields in the order they were written.
TEST(Lyrics3v2Tag, LoadsFieldsInFileOrderUpToItsOwnTrailer)
{
    const QByteArray lyrics =
        tagOf(field("IND", "110") + field("LYR", "[00:01]La la\r\nLa") + field("ETT", "Title") +
              field("IMG", "cover.jpg||Front||[00:05]\r\nback.png||Back\r\n") + field("EAR", "Artist"));
    TagFile file;
    ASSERT_TRUE(file.Write(kAudio + lyrics + fixtures::id3v1Tag()));

    TVexaLyrics3v2Tag tag;
    file.Load(tag, -128);
    ASSERT_TRUE(tag.Exists());
    // The tag starts right after the 1000 bytes, and Size counts it from the begin marker through
    // the trailer.
    EXPECT_EQ(tag.OffsetInStream(), kAudio.size());
    EXPECT_EQ(tag.Size(), lyrics.size());
    EXPECT_EQ(tag.Version(), QStringLiteral("2.0"));
    EXPECT_EQ(keys(tag), QStringLiteral("IND,LYR,ETT,IMG,EAR"));
    // Lookup by key ignores case: "ett" finds ETT.
    EXPECT_EQ(tag.GetContentByKey("ett"), QStringLiteral("Title"));
    EXPECT_EQ(tag.GetContentByKey("LYR"), QStringLiteral("[00:01]La la\r\nLa"));
    // The image field has no text content, and a key that is not in the tag also gives an empty
    // string.
    EXPECT_EQ(tag.GetContentByKey("IMG"), QString());
    EXPECT_EQ(tag.GetContentByKey("AUT"), QString());
    // The IND field holds "110", but its integer lookup gives -1.
    EXPECT_EQ(tag.GetContentByKeyAsInteger("IND"), -1);

    const TVexaLyrics3v2ImageField *image = tag.ImageField();
    ASSERT_NE(image, nullptr);
    // The IMG data has one link per CRLF-ended line, each as file||description||optional time
    // stamp; the second link has no time stamp, so it reads empty.
    ASSERT_EQ(image->Count(), 2);
    EXPECT_EQ(image->Item(0).Filename(), QStringLiteral("cover.jpg"));
    EXPECT_EQ(image->Item(0).Description(), QStringLiteral("Front"));
    EXPECT_EQ(image->Item(0).TimeStamp(), QStringLiteral("[00:05]"));
    EXPECT_EQ(image->Item(1).Filename(), QStringLiteral("back.png"));
    EXPECT_EQ(image->Item(1).TimeStamp(), QString());

    // Looked for at the very end, the ID3v1 block is no Lyrics3 tag; a later load forgets the fields.
    file.Load(tag, 0);
    EXPECT_FALSE(tag.Exists());
    EXPECT_EQ(tag.Size(), 0);
    EXPECT_EQ(keys(tag), QString());
}

TEST(Lyrics3v2Tag, SaveAndReloadGiveTheSameFieldsAndBytes)
{
    TagFile file;
    // The stored IND says "no lyrics"; the saved one is worked out from the lyrics.
    ASSERT_TRUE(file.Write(tagOf(field("IND", "000") + field("IMG", "a.jpg||A||[00:00]\r\nb.jpg||B||[01:02]") +
                                 field("LYR", "[00:01]One") + field("ETT", "Old"))));
    TVexaLyrics3v2Tag tag;
    file.Load(tag);
    // Setting a key that already exists, whatever its case, replaces that field where it stands;
    // the length digits then count the UTF-8 bytes, not the characters.
    tag.SetContentByKey("ett", QStringLiteral("Grüße – 日本"));
    tag.SetContentByKey("EAR", QStringLiteral("Artist"));
    // An empty value still adds an AUT field, written with length 00000.
    tag.SetContentByKey("AUT", QString());
    tag.SetContentByKey("IMG", QStringLiteral("ignored.jpg")); // the image field is not text
    // ETT keeps its place; EAR and AUT are added at the end in the order they were set.
    EXPECT_EQ(keys(tag), QStringLiteral("IND,IMG,LYR,ETT,EAR,AUT"));

    const QByteArray saved = file.Save(tag);
    // IND becomes 110 because the lyrics carry a time stamp; the first link loses its [00:00] time
    // stamp while [01:02] stays; the image field keeps its links despite the SetContentByKey call.
    EXPECT_EQ(saved,
              tagOf(field("IND", "110") + field("IMG", "a.jpg||A\r\nb.jpg||B||[01:02]") + field("LYR", "[00:01]One") +
                    field("ETT", "Grüße – 日本") + field("EAR", "Artist") + field("AUT", "")));

    TVexaLyrics3v2Tag again;
    file.Load(again);
    EXPECT_EQ(keys(again), QStringLiteral("IND,IMG,LYR,ETT,EAR,AUT"));
    EXPECT_EQ(again.GetContentByKey("ETT"), QStringLiteral("Grüße – 日本"));
    EXPECT_EQ(again.ImageField()->Count(), 2);
    // Saving the reloaded tag gives the same bytes, so one load and save is enough to reach a
    // stable form.
    EXPECT_EQ(file.Save(again), saved);

    // The tag the other tests write stays byte for byte what it was.
    ASSERT_TRUE(file.Write(fixtures::lyricsTag("Kept")));
    file.Load(again);
    // ToBytes gives the bytes without going through a stream.
    EXPECT_EQ(again.ToBytes(), fixtures::lyricsTag("Kept"));

    again.Clear();
    EXPECT_EQ(keys(again), QString());
    // After Clear no field is listed, yet the bytes still hold an IND field of "000": 37 bytes in
    // all.
    EXPECT_EQ(again.ToBytes(), tagOf(field("IND", "000")));

    // A stream that takes no bytes is an error of the writer.
    QFile readOnly(file.Path());
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    // A file opened for reading takes no bytes, and SaveToStream answers that by throwing
    // EVexaAudioFile.
    EXPECT_THROW(again.SaveToStream(readOnly), EVexaAudioFile);
}

// The first IND digit is 1 when LYR has text, the second is 1 when a line opens with a bracketed
// time stamp; brackets spread over two lines do not count, and the third digit stays 0 in every
// case here.
TEST(Lyrics3v2Tag, IndicationsFollowTheLyrics)
{
    const struct {
        const char *lyrics; // nullptr: no LYR field
        const char *indications;
    } cases[] = {
        {"[00:12]Line one\r\nLine two", "110"},
        {"Line one\r\n[01:00]Line two", "110"},
        {"Line one\r\nLine two", "100"},
        {"Opens [\r\nand closes ] on another line", "100"},
        {"", "000"},
        {nullptr, "000"},
    };
    for (const auto &c : cases) {
        TVexaLyrics3v2Tag tag;
        tag.SetContentByKey("ETT", QStringLiteral("T"));
        if (c.lyrics)
            tag.SetContentByKey("LYR", QString::fromUtf8(c.lyrics));
        // ToBytes begins with the 11-byte begin marker followed by IND, so bytes 11 to 21 are the
        // whole IND field.
        EXPECT_EQ(tag.ToBytes().mid(11, 11), "IND00003" + QByteArray(c.indications)) << (c.lyrics ? c.lyrics : "none");
    }
}

// Five length digits hold at most 99,999 bytes; longer text is cut before a
// character, so that the written data stays valid UTF-8.
TEST(Lyrics3v2Tag, LongTextIsCutAtACharacter)
{
    const QString euros(40000, QChar(0x20AC)); // 120,000 bytes of UTF-8
    const struct {
        const char *lead;
        int writtenLength;
    } cases[] = {{"", 99999}, {"a", 99997}, {"ab", 99998}};
    TagFile file;
    for (const auto &c : cases) {
        TVexaLyrics3v2Tag tag;
        tag.SetContentByKey("LYR", QString::fromLatin1(c.lead) + euros);
        // The saved tag is written back behind kAudio, so the read-back has bytes ahead of the
        // tag.
        ASSERT_TRUE(file.Write(kAudio + file.Save(tag)));
        EXPECT_EQ(writtenData(fixtures::readFile(file.Path()), "LYR").size(), c.writtenLength) << c.lead;

        TVexaLyrics3v2Tag again;
        file.Load(again);
        const qsizetype lead = qstrlen(c.lead);
        // The reloaded text is the lead plus (written length - lead) / 3 euros, so the cut left no
        // part of a character behind.
        EXPECT_EQ(again.GetContentByKey("LYR"),
                  QString::fromLatin1(c.lead) + QString((c.writtenLength - lead) / 3, QChar(0x20AC)))
            << c.lead;
    }
}

TEST(Lyrics3v2Tag, ReadsEightBitTextAsWindows1252AndWritesUtf8)
{
    // Each stored byte string is paired with the text it must read as: bytes that are not valid
    // UTF-8, a sequence cut short among them, are read as Windows-1252, valid UTF-8 as UTF-8, and
    // a leading byte order mark stays in the text as U+FEFF.
    const struct {
        QByteArray stored;
        QString text;
    } cases[] = {
        {"Caf\xE9 \x80", QStringLiteral("Café €")},
        {"Caf\xC3\xA9 \xE2\x82\xAC", QStringLiteral("Café €")},
        {"\xC3", QStringLiteral("Ã")}, // a UTF-8 sequence cut short
        {"\xEF\xBB\xBFMark", QStringLiteral("\uFEFFMark")},
    };
    TagFile file;
    for (const auto &c : cases) {
        ASSERT_TRUE(file.Write(tagOf(field("INF", c.stored))));
        TVexaLyrics3v2Tag tag;
        file.Load(tag);
        EXPECT_EQ(tag.GetContentByKey("INF"), c.text) << c.stored.toHex().constData();
        // Whatever the stored encoding, the saved data is the text in UTF-8, so the first case
        // comes back in other bytes than it was stored in.
        EXPECT_EQ(writtenData(file.Save(tag), "INF"), c.text.toUtf8()) << c.stored.toHex().constData();
    }
}

// Damaged tags: the reader keeps what it can and never reads beyond the trailer.
// Behind each tag stands an ID3v1-sized block of bytes that look like a field.
TEST(Lyrics3v2Tag, DamagedTags)
{
    // 128 bytes opening with a complete EAL field; no case expects EAL, so a reader that ran past
    // the trailer would be caught.
    const QByteArray after = field("EAL", "Beyond the tag").leftJustified(128, 'x');
    const QByteArray good = field("ETT", "Title");
    // exists, the expected Size and the expected keys of one damaged tag; a size of -1 stands for
    // all the bytes of the case.
    const struct {
        const char *name;
        QByteArray tag;
        bool exists;
        qint64 size; // -1: the tag's own length
        const char *keys;
    } cases[] = {
        {"size digits no number", "LYRICSBEGIN" + good + "12x456LYRICS200", true, 0, ""},
        {"negative size digits", "LYRICSBEGIN" + good + "-00016LYRICS200", true, 0, ""},
        {"size before the file start", kAudio + "LYRICSBEGIN" + good + "999999LYRICS200", false, 0, ""},
        {"size inside the markers", kAudio + "000005LYRICS200", true, 20, ""},
        {"no end marker", tagOf(good).replace("LYRICS200", "LYRICS100"), false, 0, ""},
        {"shorter than a trailer", "LYRICS200", false, 0, ""},
        {"length past the trailer", tagOf(good + "LYR00400Only a few bytes"), true, -1, "ETT"},
        {"ID cut by the trailer", tagOf(good + "EA"), true, -1, "ETT"},
        {"length cut by the trailer", tagOf(good + "EAR12"), true, -1, "ETT"},
        {"unknown ID", tagOf("XYZ" + good + "abcEAR00001A"), true, -1, "ETT,EAR"},
        {"length digits no number", tagOf("ETTab3de" + field("EAR", "A")), true, -1, "EAR"},
        {"empty IMG field", tagOf(field("IMG", " \r\n") + good), true, -1, "ETT"},
    };
    TagFile file;
    for (const auto &c : cases) {
        ASSERT_TRUE(file.Write(c.tag + after));
        TVexaLyrics3v2Tag tag;
        file.Load(tag, -128);
        EXPECT_EQ(tag.Exists(), c.exists) << c.name;
        EXPECT_EQ(tag.Size(), c.size < 0 ? c.tag.size() : c.size) << c.name;
        EXPECT_EQ(keys(tag), QString::fromLatin1(c.keys)) << c.name;
        if (tag.Exists()) {
            // The tag ends where the case bytes end, so it starts Size bytes before that; for
            // "size inside the markers" that is 1015 - 20 = 995.
            EXPECT_EQ(tag.OffsetInStream(), c.tag.size() - tag.Size()) << c.name;
        }
    }
}

// A link is encoded as file||description||time stamp; an empty or [00:00] time stamp is left off,
// an empty description still leaves its separator, and an empty file name gives an empty string.
TEST(Lyrics3v2ImageField, EncodedString)
{
    const struct {
        const char *filename;
        const char *description;
        const char *timeStamp;
        const char *encoded;
    } cases[] = {
        {"a.jpg", "Front", "[00:05]", "a.jpg||Front||[00:05]"},
        {"a.jpg", "Front", "[00:00]", "a.jpg||Front"},
        {"a.jpg", "Front", "", "a.jpg||Front"},
        {"a.jpg", "", "", "a.jpg||"},
        {"a.jpg", "", "[01:00]", "a.jpg||||[01:00]"},
        {"", "Front", "[00:05]", ""},
    };
    for (const auto &c : cases) {
        const TInternalLyrics3ImageItem item(QString::fromLatin1(c.filename), QString::fromLatin1(c.description),
                                             QString::fromLatin1(c.timeStamp));
        EXPECT_EQ(item.GetEncodedString(), QString::fromLatin1(c.encoded)) << c.encoded;
    }
}

// Lines break at CRLF, LF or CR alike; the empty line between CRLF and LF becomes a link of its
// own, a trailing line break adds none, a fourth part after the time stamp is dropped on encoding,
// and Content stays empty because the field holds links rather than text.
TEST(Lyrics3v2ImageField, ContentIsSplitIntoLinks)
{
    TVexaLyrics3v2ImageField image;
    EXPECT_FALSE(image.Exists());
    image.SetContent(QStringLiteral("a.jpg||A||[00:01]||more\r\n\nb.png\rc.gif||C\r\n"));
    EXPECT_TRUE(image.Exists());
    EXPECT_EQ(image.Content(), QString());
    ASSERT_EQ(image.Count(), 4);
    EXPECT_EQ(image.Item(0).TimeStamp(), QStringLiteral("[00:01]"));
    EXPECT_EQ(image.Item(1).Filename(), QString());
    EXPECT_EQ(image.Item(2).Filename(), QStringLiteral("b.png"));
    EXPECT_EQ(image.Item(3).Description(), QStringLiteral("C"));
    // The empty line has no file name and is not written.
    EXPECT_EQ(image.EncodedData(), QByteArray("a.jpg||A||[00:01]\r\nb.png||\r\nc.gif||C"));
}

// Links beyond what the five length digits hold are left out whole.
TEST(Lyrics3v2ImageField, DataKeepsOnlyWholeLinksWithinTheBound)
{
    // 3000 links of 47 to 53 bytes each come to at least 141,000 bytes, far beyond the 99,999 the
    // length digits can hold.
    QString links;
    for (int i = 0; i < 3000; ++i)
        links += QStringLiteral("images/cover-%1.jpg||Picture number %1||[01:02]\r\n").arg(i);
    TagFile file;
    // The file begins with an IMG field, so the loaded tag has an image field to fill.
    ASSERT_TRUE(file.Write(tagOf(field("IMG", "first.jpg||First"))));
    TVexaLyrics3v2Tag tag;
    file.Load(tag);
    tag.ImageField()->SetContent(links);
    const QByteArray saved = file.Save(tag);

    const QByteArray data = writtenData(saved, "IMG");
    EXPECT_LE(data.size(), TVexaLyrics3v2ImageField::kMaxDataSize);
    // Each link with its line break is under 64 bytes, so a shortfall of 64 or more would mean a
    // link that still fit was left out.
    EXPECT_GT(data.size(), TVexaLyrics3v2ImageField::kMaxDataSize - 64); // no more than one link short

    TVexaLyrics3v2Tag again;
    file.Load(again);
    const TVexaLyrics3v2ImageField *image = again.ImageField();
    ASSERT_NE(image, nullptr);
    const QStringList lines = links.split(QStringLiteral("\r\n"));
    ASSERT_GT(image->Count(), 0);
    ASSERT_LT(image->Count(), 3000);
    const qsizetype last = image->Count() - 1;
    // The last link kept equals the source line with the same index and closes the data whole, so
    // no link was cut in the middle.
    EXPECT_EQ(image->Item(last).GetEncodedString(), lines.at(last));
    EXPECT_TRUE(data.endsWith(lines.at(last).toUtf8()));
}
