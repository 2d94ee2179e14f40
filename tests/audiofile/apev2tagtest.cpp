// The APEv2 tag: its items, pictures and ratings, writing, and damaged tags.
#include "audiofile/apev2/apev2tagiterator.h"
#include "audiofile/apev2/vexaape2imagefield.h"
#include "audiofile/apev2/vexaape2textfield.h"
#include "audiofile/apev2/vexaapev2tag.h"
#include "audiofixtures.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Item flag values passed to item(). After a save and reload, the round-trip test expects Flags()
// to return exactly these numbers for the binary and link items.
constexpr quint32 kBinary = 2;
constexpr quint32 kLink = 4;
// Picture bytes for the binary cover items: four fixed leading bytes and 300 filler bytes, 304 in
// all. The tests expect the tag to report them with the MIME "Image/jpg" and to write them back
// unchanged.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE1", 4) + QByteArray(300, 'j');

// Four little-endian bytes, the form of every number in an item and in the header and footer
// blocks; 300 gives 2C 01 00 00.
QByteArray le32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(AValue, bytes.data());
    return bytes;
}

QByteArray item(const QByteArray &AKey, const QByteArray &AValue, quint32 AFlags = 0)
{
    // One item: value length, flags, key, a NUL ending the key, then the value with no terminator.
    // item("Track", "3/12") is 4 + 4 + 5 + 1 + 4 = 18 bytes.
    return le32(quint32(AValue.size())) + le32(AFlags) + AKey + '\0' + AValue;
}

QByteArray block(quint32 ASize, quint32 ACount, quint32 AFlags, quint32 AVersion = 2000)
{
    // A 32-byte header or footer: 8 signature bytes, version, tag size, item count, flags and 8
    // zero bytes. Size and count go in as given, so damaged blocks can be built.
    return "APETAGEX" + le32(AVersion) + le32(ASize) + le32(ACount) + le32(AFlags) + QByteArray(8, '\0');
}

// A whole tag around the items; ACount -1: the number of items given.
QByteArray tagOf(const QList<QByteArray> &AItems, bool AHeader = true, qint64 ACount = -1, quint32 AExtraFlags = 0)
{
    QByteArray items;
    for (const QByteArray &i : AItems)
        items += i;
    // The size counts the items and one 32-byte block but not the header. One 18-byte item gives
    // 50, and with a header the whole tag is 82 bytes. That is why Size() is BytesInFile() less 32
    // with a header and equal to it without one.
    const quint32 size = quint32(items.size() + 32);
    // An explicit count lets the damaged-tag cases claim more items than are present.
    const quint32 count = ACount < 0 ? quint32(AItems.size()) : quint32(ACount);
    // Bit 31 in both blocks says a header exists. The header alone also sets 0x20000000, so the
    // two blocks differ only in that bit.
    const quint32 has = AHeader ? 0x80000000u : 0u;
    return (AHeader ? block(size, count, has | 0x20000000u | AExtraFlags) : QByteArray()) + items +
           block(size, count, has | AExtraFlags);
}

// A picture value: description, NUL, picture bytes.
QByteArray pictureValue(const QByteArray &ADescription, const QByteArray &AData)
{
    // Taken apart at the first NUL: "Front" becomes the description and the rest the picture data.
    return ADescription + '\0' + AData;
}

// 500 bytes placed before each tag so that its offset in the stream is not zero.
const QByteArray kAudio(500, 'a');

// Loads a tag from the end of the bytes (audio in front of it).
void load(TVexaAPEv2Tag &ATag, const QByteArray &ABytes)
{
    // QBuffer needs a non-const array. The copy lives until LoadFromStream returns, and soEnd
    // makes the tag be searched for from the end of the bytes.
    QByteArray data = ABytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ATag.LoadFromStream(buffer, QString(), 0, soEnd);
}

QString keys(const TVexaAPEv2Tag &ATag)
{
    QStringList list;
    // Keys in the order of the tag's list, so comparisons also check order and dropped items.
    for (const TVexaAbstractTagField *f : ATag.TagList())
        list << QString::fromLatin1(f->Key());
    return list.join(u',');
}

const TVexaAPE2TextField *textItem(const TVexaAPEv2Tag &ATag, const QByteArray &AKey)
{
    // Null when the field is not a text field, as for picture fields; the ASSERT in the
    // damaged-tag test relies on this.
    return dynamic_cast<const TVexaAPE2TextField *>(ATag.GetFieldByKey(AKey));
}

} // namespace

TEST(APEv2Tag, ReadsItemsPicturesAndRatingsAndWritesThemBack)
{
    const QByteArray blob("\x00\x01\x02\xFF", 4);
    const QByteArray bytes =
        kAudio + tagOf({item("Title", "Grüße – 日本"), item("Track", "3/12"), item("Disc", "3/12"),
                        item("Dunmo_Rating", "user@x=80;Default=60;"), item("Artist", QByteArray("A\0B", 3)),
                        item("cover art (front)", pictureValue("Front", kJpeg), kBinary), item("Blob", blob, kBinary),
                        item("Link", "http://example.org/a", kLink), item("IMAGE", "dropped"),
                        item("Dunmo_Quality", "0"), item("Dunmo_ReleaseType", "")});
    TVexaAPEv2Tag tag;
    load(tag, bytes);
    ASSERT_TRUE(tag.Exists());
    // The header starts right after the 500 audio bytes.
    EXPECT_EQ(tag.OffsetInStream(), kAudio.size());
    EXPECT_EQ(tag.BytesInFile(), bytes.size() - kAudio.size());
    EXPECT_EQ(tag.Size(), tag.BytesInFile() - 32);
    EXPECT_EQ(tag.Version(), QStringLiteral("2.0"));
    EXPECT_FALSE(tag.BadHeader());
    EXPECT_EQ(keys(tag), QStringLiteral("Title,Track,Disc,Dunmo_Rating,Artist,cover art (front),Blob,Link,IMAGE,"
                                        "Dunmo_Quality,Dunmo_ReleaseType"));
    // The key is stored as "Title", and the lookup by "TITLE" is expected to ignore case.
    EXPECT_EQ(tag.GetContentByKey("TITLE"), QStringLiteral("Grüße – 日本"));
    EXPECT_EQ(tag.GetContentByKey("Artist"), QStringLiteral("A") + QChar(0) + QStringLiteral("B"));
    EXPECT_EQ(tag.GetContentByKeyAsInteger("Track"), 3);
    // "3/12" gives 3 as a track but -1 as a disc, and a missing key also gives -1.
    EXPECT_EQ(tag.GetContentByKeyAsInteger("Disc"), -1);
    EXPECT_EQ(tag.GetContentByKeyAsInteger("Missing"), -1);
    EXPECT_EQ(tag.GetTrack().Total, 12);
    EXPECT_EQ(tag.GetContentByKey("Link"), QStringLiteral("http://example.org/a"));

    const TAPEv2TagIterator *iterator = tag.APEv2Iterator();
    ASSERT_EQ(iterator->RatingCount(), 2);
    EXPECT_EQ(iterator->Rating(0).EMail, QStringLiteral("user@x"));
    EXPECT_EQ(iterator->Rating(0).Rating, 80);
    // The property getter takes the "Default" entry, 60, while the first listed rating is the
    // user's 80.
    EXPECT_EQ(tag.PropertyGetter()->GetNumber(tpRating), 60);
    ASSERT_EQ(iterator->APICCount(), 1);
    const TVexaAPE2ImageField *picture = iterator->APIC(0);
    // Type 3 is what the tag reports for the "cover art (front)" key.
    EXPECT_EQ(picture->PictureType(), 3);
    EXPECT_EQ(picture->ImageDescription(), QStringLiteral("Front"));
    EXPECT_EQ(picture->PictureData(), kJpeg);
    EXPECT_EQ(picture->MIME(), QStringLiteral("Image/jpg"));
    EXPECT_EQ(tag.PropertyGetter()->GetNumber(tpCurrentTrack), 3);
    EXPECT_EQ(tag.PropertyGetter()->GetNumber(tpTotalTrack), 12);

    // Written back: the "IMAGE" item without content and the quality "0" are
    // gone, an empty release type stays; binary and link items keep their bytes
    // and flags, pictures are binary items.
    const QByteArray saved = tag.ToBytes();
    TVexaAPEv2Tag again;
    load(again, kAudio + saved);
    EXPECT_EQ(keys(again), QStringLiteral("Title,Track,Disc,Dunmo_Rating,Artist,cover art (front),Blob,Link,"
                                          "Dunmo_ReleaseType"));
    EXPECT_EQ(textItem(again, "Blob")->RawValue(), blob);
    EXPECT_EQ(textItem(again, "Blob")->Flags(), qint32(kBinary));
    EXPECT_EQ(textItem(again, "Link")->Flags(), qint32(kLink));
    EXPECT_TRUE(saved.contains(item("cover art (front)", pictureValue("Front", kJpeg), kBinary)));
    EXPECT_TRUE(saved.contains(item("Artist", QByteArray("A\0B", 3))));
    // A second write of the reloaded tag must equal the first, byte for byte.
    EXPECT_EQ(again.ToBytes(), saved);
    EXPECT_EQ(again.APEv2Iterator()->RatingCount(), 2);
}

TEST(APEv2Tag, EdgeCases)
{
    TVexaAPEv2Tag tag;
    // Without a header: the tag starts at its first item and has the footer's version.
    load(tag, kAudio + tagOf({item("Title", "T")}, false, -1, 0));
    ASSERT_TRUE(tag.Exists());
    EXPECT_EQ(tag.OffsetInStream(), kAudio.size());
    EXPECT_EQ(tag.Size(), tag.BytesInFile());
    EXPECT_FALSE(tag.BadHeader());
    EXPECT_EQ(tag.Version(), QStringLiteral("2.0"));

    // A header without its signature: no tag, and the header is reported bad.
    QByteArray bad = kAudio + tagOf({item("Title", "T")});
    // Byte 500 is the first signature byte of the header.
    bad[kAudio.size()] = 'X';
    load(tag, bad);
    EXPECT_FALSE(tag.Exists());
    EXPECT_TRUE(tag.BadHeader());

    // An anonymous rating; the read-only flag.
    load(tag, kAudio + tagOf({item("Dunmo_Rating", "75")}, true, -1, 1));
    EXPECT_EQ(tag.PropertyGetter()->GetNumber(tpRating), 75);
    EXPECT_TRUE(tag.APEv2Iterator()->FindRating(QString()));
    EXPECT_TRUE(tag.ReadOnly());

    // A picture name with flags 0 is a text item; an empty tag is 64 bytes.
    load(tag, kAudio + tagOf({item("Cover Art (Front)", "not a picture")}));
    EXPECT_EQ(tag.APEv2Iterator()->APICCount(), 0);
    EXPECT_EQ(tag.GetContentByKey("Cover Art (Front)"), QStringLiteral("not a picture"));
    TVexaAPEv2Tag empty;
    // Header and footer with no items: size 32, count 0, 64 bytes.
    EXPECT_EQ(empty.ToBytes(), tagOf({}));
    EXPECT_EQ(empty.ToBytes().size(), 64);

    // The property getter's keys beyond the column.
    load(tag, kAudio + tagOf({item("BPM", "120.5"), item("Record Date", "1999-05-17"),
                              item("Dunmo_Subtracks", QByteArray("one\0\ntwo", 8))}));
    const TVexaAudioFileAbstractPropertyGetter *getter = tag.PropertyGetter();
    EXPECT_EQ(getter->GetText(tpBPM), QStringLiteral("120"));
    EXPECT_EQ(getter->GetDate(tpRecordingDate).Day, 17);
    EXPECT_EQ(getter->GetText(tpSubtracks), QStringLiteral("one\r\ntwo"));
}

// Damaged tags never crash or read past the tag; the items before the fault are kept.
TEST(APEv2Tag, DamagedTagsKeepTheItemsBeforeTheFault)
{
    const QByteArray title = item("Title", "T");
    const QByteArray artist = item("Artist", "A");
    const struct {
        const char *name;
        QByteArray tag;
        const char *keys;
    } cases[] = {
        {"more items counted than present", tagOf({title, artist}, true, 9), "Title,Artist"},
        {"an item longer than the tag", tagOf({title, artist, le32(5000) + le32(0) + "Long" + '\0' + "x"}),
         "Title,Artist"},
        {"a key without its NUL", tagOf({title, artist, le32(1) + le32(0) + "Key"}), "Title,Artist"},
        {"a one-character key", tagOf({title, artist, item("K", "v"), item("After", "x")}), "Title,Artist"},
        {"a picture without a description's NUL", tagOf({title, artist, item("Cover Art (Back)", "nonul", kBinary)}),
         "Title,Artist,Cover Art (Back)"},
        {"a size reaching before the file", block(0x7FFFFFF0u, 1, 0), ""},
        {"a size smaller than the footer", block(8, 0, 0), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAPEv2Tag tag;
        load(tag, kAudio + c.tag);
        EXPECT_EQ(keys(tag), QLatin1String(c.keys));
        // What we write of it reloads to the same bytes.
        if (tag.Exists()) {
            TVexaAPEv2Tag again;
            load(again, kAudio + tag.ToBytes());
            EXPECT_EQ(again.ToBytes(), tag.ToBytes());
        }
    }
    // A picture value without a NUL keeps its bytes as a binary item.
    TVexaAPEv2Tag tag;
    load(tag, kAudio + tagOf({item("Cover Art (Back)", "nonul", kBinary)}));
    ASSERT_TRUE(textItem(tag, "Cover Art (Back)"));
    EXPECT_EQ(textItem(tag, "Cover Art (Back)")->RawValue(), QByteArray("nonul"));
}

TEST(APEv2Tag, PicturesAreSavedOnlyIntoTheFolderGiven)
{
    QTemporaryDir dir;
    TVexaAPEv2Tag tag;
    load(tag, kAudio + tagOf({item("Cover Art (Front)", pictureValue("../../evil/name", kJpeg), kBinary),
                              item("Cover Art (Back)", pictureValue("", "\x89PNG\r\n\x1A\n"), kBinary)}));
    ASSERT_EQ(tag.APEv2Iterator()->APICCount(), 2);
    const TVexaAPE2ImageField *front = tag.APEv2Iterator()->APIC(0);
    const QString first = front->SavePictureToFilename(dir.path(), 0, false, false, QStringLiteral("te_"));
    const QString second = front->SavePictureToFilename(dir.path(), 0, false, false, QStringLiteral("te_"));
    EXPECT_EQ(QFileInfo(first).dir(), QDir(dir.path()));
    // The description's path parts come out as underscores after the prefix, so the file lands
    // directly in the folder given.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("te_____evil_name.jpg"));
    // An existing file is never replaced.
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("te_Copy of ____evil_name.jpg"));
    EXPECT_EQ(fixtures::readFile(first), kJpeg);
    EXPECT_EQ(fixtures::readFile(second), kJpeg);
    const QString unnamed = tag.APEv2Iterator()->APIC(1)->SavePictureToFilename(dir.path(), 1, false, false, {});
    // No prefix and an empty description give this name. The index passed, 1, appears as 2, and
    // for these picture bytes the name ends in ".png".
    EXPECT_EQ(QFileInfo(unnamed).fileName(), QStringLiteral("No Description. (Index 2).png"));
    // Two files from the front picture and one from the back.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}
