// The ID3v1 tag, the genre table and the media table.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/id3v1/genreobject.h"
#include "audiofile/id3v1/mediaobject.h"
#include "audiofile/id3v1/vexaid3v1tag.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// QBuffer needs a non-const QByteArray pointer, so the const input is copied first. The tag is
// then looked for relative to the stream's end (soEnd, offset 0), which is why tests can put any
// amount of other data in front of it.
void load(TVexaID3v1Tag &tag, const QByteArray &fileData)
{
    QByteArray copy = fileData;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    tag.LoadFromStream(buffer, QString(), 0, soEnd);
}

} // namespace

TEST(ID3v1Tag, ReadsVersionOneAndOnePointOne)
{
    // Each case sets the last two bytes of the 30-byte comment field (tag bytes 125 and 126). It
    // also gives the version, track and comment length the reader must derive from those two
    // bytes.
    const struct {
        char byte28;
        char byte29;
        const char *version;
        qint32 track;
        int commentLength;
    } cases[] = {
        {'x', 'y', "1.0", -1, 30}, // byte 28 set: 1.0, whatever byte 29 holds
        {'x', '\0', "1.0", -1, 29},
        {'\0', char(7), "1.1", 7, 28},
        {'\0', char(255), "1.0", -1, 28}, // 255 means no track
    };
    for (const auto &c : cases) {
        QByteArray tag = fixtures::id3v1Tag("T", -1, 17);
        // The comment field starts at byte 97; filling its first 28 bytes with 'c' leaves only
        // bytes 28 and 29 to decide the layout. In the third case, 00 then 07 reads as 1.1 with
        // track 7 and a 28-character comment. In the second case, a 1.0 comment ending in a NUL
        // reads as 29 characters.
        tag.replace(97, 28, QByteArray(28, 'c'));
        tag[97 + 28] = c.byte28;
        tag[97 + 29] = c.byte29;
        TVexaID3v1Tag id3;
        // 500 filler bytes come before the 128-byte tag, so the tag must be found at the end and
        // report offset 500.
        load(id3, QByteArray(500, 'a') + tag);
        ASSERT_TRUE(id3.Exists());
        EXPECT_EQ(id3.OffsetInStream(), 500);
        EXPECT_EQ(id3.Size(), 128);
        EXPECT_EQ(id3.Version(), QString::fromLatin1(c.version));
        EXPECT_EQ(id3.GetContentByKeyAsInteger("Track"), c.track);
        EXPECT_EQ(id3.GetContentByKey("Comment").size(), c.commentLength);
    }
}

TEST(ID3v1Tag, FieldsAndGenres)
{
    TVexaID3v1Tag id3;
    load(id3, fixtures::id3v1Tag("Song", 3, 17));
    // Keys match regardless of case, an unknown key yields an empty string, and a text field asked
    // for as an integer yields -1.
    EXPECT_EQ(id3.GetContentByKey("title"), QStringLiteral("Song"));
    EXPECT_EQ(id3.GetContentByKey("Genre"), QStringLiteral("Rock"));
    EXPECT_EQ(id3.GetContentByKey("Year"), QStringLiteral("1999"));
    EXPECT_EQ(id3.GetContentByKey("Nothing"), QString());
    EXPECT_EQ(id3.GetContentByKeyAsInteger("Title"), -1);

    // A genre number beyond the table has no name but is written back unchanged.
    QByteArray tag = fixtures::id3v1Tag("Song", 3, 200);
    // Bytes 93 to 96 hold the year; zeroing them makes the year read back as the text "-1".
    tag.replace(93, 4, QByteArray(4, '\0'));
    load(id3, tag);
    EXPECT_EQ(id3.GetContentByKey("Genre"), QString());
    EXPECT_EQ(id3.GetContentByKey("Year"), QStringLiteral("-1"));
    // Byte 127 is the genre byte; 200 has no name in the table but still comes out of ToBytes
    // unchanged.
    EXPECT_EQ(quint8(id3.ToBytes().at(127)), 200);

    // Setting a genre by name looks it up without regard to case; an unknown name stores 255.
    id3.SetContentByKey("Genre", QStringLiteral("rOcK"));
    EXPECT_EQ(id3.GenreIndex(), 17);
    id3.SetContentByKey("Genre", QStringLiteral("Not a genre"));
    EXPECT_EQ(id3.GenreIndex(), 255);
}

TEST(ID3v1Tag, WritesTheLayout)
{
    TVexaID3v1Tag id3;
    // The 40-character title must be cut to the 30 bytes at offsets 3 to 32.
    id3.SetContentByKey("Title", QString(40, QLatin1Char('t')));
    // Text is stored in Windows-1252: é becomes E9, the en dash 96 and the euro sign 80, eight
    // bytes in all.
    id3.SetContentByKey("Artist", QStringLiteral("Café – €"));
    id3.SetContentByKey("Comment", QString(30, QLatin1Char('c')));
    id3.SetContentByKeyAsInteger("Year", 2001);
    id3.SetContentByKeyAsInteger("Track", 12);
    id3.SetContentByKey("Genre", QStringLiteral("Jazz"));
    QByteArray bytes = id3.ToBytes();
    ASSERT_EQ(bytes.size(), 128);
    EXPECT_TRUE(bytes.startsWith("TAG"));
    EXPECT_EQ(bytes.mid(3, 30), QByteArray(30, 't'));
    EXPECT_EQ(bytes.mid(33, 8), QByteArray("Caf\xE9 \x96 \x80"));
    EXPECT_EQ(bytes.mid(93, 4), QByteArray("2001"));
    EXPECT_EQ(bytes.mid(97, 28), QByteArray(28, 'c'));
    // With a track set, the comment keeps 28 bytes and byte 125 is zero. Byte 126 holds the track
    // (12) and byte 127 the genre index, 8 for Jazz.
    EXPECT_EQ(bytes.at(125), 0);
    EXPECT_EQ(bytes.at(126), 12);
    EXPECT_EQ(bytes.at(127), 8);

    // Without a track the comment keeps all 30 bytes; text beyond Windows-1252 becomes "?".
    id3.SetContentByKeyAsInteger("Track", -1);
    // The album field begins at byte 63. Each of the two characters outside Windows-1252 becomes
    // one '?', and the rest of the field is NUL.
    id3.SetContentByKey("Album", QStringLiteral("日本"));
    bytes = id3.ToBytes();
    EXPECT_EQ(bytes.mid(97, 30), QByteArray(30, 'c'));
    EXPECT_EQ(bytes.mid(63, 3), QByteArray("??\0", 3));

    // Reading it back gives the same texts.
    TVexaID3v1Tag again;
    load(again, bytes);
    EXPECT_EQ(again.GetContentByKey("Artist"), QStringLiteral("Café – €"));
    EXPECT_EQ(again.GetContentByKey("Genre"), QStringLiteral("Jazz"));
    EXPECT_FALSE(again.TagIsEmpty());

    // A cleared tag writes "TAG", zeros and genre 255.
    again.Clear();
    EXPECT_TRUE(again.TagIsEmpty());
    const QByteArray empty = again.ToBytes();
    EXPECT_EQ(empty.mid(3, 124), QByteArray(124, '\0'));
    EXPECT_EQ(quint8(empty.at(127)), 255);
}

TEST(ID3v1Tag, AbsentOrShortInput)
{
    // Of these inputs only the last is 128 bytes long and starts with the marker, so it is the
    // only one expected to hold a tag. The 300 bytes of 'x' have room for a tag but no marker.
    for (const QByteArray &data : {QByteArray(), QByteArray("TAG"), QByteArray(127, 'x'), QByteArray(300, 'x'),
                                   QByteArray("TAG") + QByteArray(125, '\0')}) {
        TVexaID3v1Tag id3;
        load(id3, data);
        EXPECT_EQ(id3.Exists(), data.size() == 128);
        EXPECT_EQ(id3.Size(), id3.Exists() ? 128 : 0);
    }
    // A second load of a file without a tag forgets the first.
    TVexaID3v1Tag id3;
    load(id3, fixtures::id3v1Tag("Song"));
    // The second load must reset presence, the offset (to -1) and every field left from the first
    // load.
    load(id3, QByteArray(300, 'x'));
    EXPECT_FALSE(id3.Exists());
    EXPECT_EQ(id3.OffsetInStream(), -1);
    EXPECT_EQ(id3.GetContentByKey("Title"), QString());
}

TEST(GenreObject, Table)
{
    const TGenreObject &genres = TGenreObject::Instance();
    // GetMax is the highest index, so the table holds 148 names, numbered 0 to 147.
    EXPECT_EQ(genres.GetMax(), 147);
    const struct {
        int index;
        const char *name;
    } spots[] = {{0, "Blues"},        {17, "Rock"},          {40, "Alt. Rock"},     {81, "Folk/Rock"},
                 {84, "Fast-Fusion"}, {85, "Bebop"},         {118, "Rythmic Soul"}, {123, "Acapella"},
                 {132, "Brit Pop"},   {133, "General punk"}, {134, "Polsk punk"},   {145, "Anime"},
                 {146, "JPop"},       {147, "Synthpop"}};
    for (const auto &s : spots) {
        EXPECT_EQ(genres.GetGenre(s.index), QString::fromLatin1(s.name));
        // Looking up the upper-cased name must return the same index, so name lookup ignores case.
        EXPECT_EQ(genres.GetIndex(QString::fromLatin1(s.name).toUpper()), s.index);
    }
    EXPECT_EQ(genres.GetGenre(148), QString());
    // An empty name maps to 255 (no genre), while an unknown name maps to -1; GetGenre past the
    // end gives an empty string.
    EXPECT_EQ(genres.GetIndex(QString()), 255);
    EXPECT_EQ(genres.GetIndex(QStringLiteral("Polka Dots")), -1);
    // This lookup counts from one, so 18 gives index 17 (Rock). 0 still gives the first entry and
    // 500 the last, so out-of-range numbers land on the nearest end of the table.
    EXPECT_EQ(genres.GetGenreiTunes(18), QStringLiteral("Rock"));
    EXPECT_EQ(genres.GetGenreiTunes(0), QStringLiteral("Blues"));
    EXPECT_EQ(genres.GetGenreiTunes(500), QStringLiteral("Synthpop"));
}

TEST(MediaObject, Table)
{
    const TMediaObject &media = TMediaObject::Instance();
    // Both lists hold 66 entries, one short code per long description at the same index.
    ASSERT_EQ(media.MediaList.size(), 66);
    ASSERT_EQ(media.MListLong.size(), 66);
    EXPECT_EQ(media.GetMedia(0), QStringLiteral("DIG"));
    EXPECT_EQ(media.GetMedia(65), QStringLiteral("REE/IV"));
    // GetIndex matches the short code without regard to case; "cd/dd" is entry 7.
    EXPECT_EQ(media.GetIndex(QStringLiteral("cd/dd")), 7);
    // GetShortMedia maps a long description, parentheses and all, to its short code.
    EXPECT_EQ(media.GetShortMedia(QStringLiteral("CD (DDD)")), QStringLiteral("CD/DD"));
    EXPECT_EQ(media.GetShortMedia(QStringLiteral("Turntable records (33.33 rpm)")), QStringLiteral("TT/33"));
    EXPECT_EQ(media.GetShortMedia(QStringLiteral("DAT (mode 2, 32 kHz/16 bits, linear)")), QStringLiteral("DAT/2"));
    EXPECT_EQ(media.GetShortMedia(QStringLiteral("Reel (Type IV cassette (metal))")), QStringLiteral("REE/IV"));
    // The short codes carry no parentheses, so a text in parentheses finds nothing,
    // and a text without them is not looked up.
    EXPECT_EQ(media.GetFullMedia(QStringLiteral("(DIG)")), QString());
    EXPECT_EQ(media.GetFullMedia(QStringLiteral("DIG")), QString());
}
