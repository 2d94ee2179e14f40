// The MP4 tag: items of every kind read from "meta" atoms, the atom written
// back, the editing a tag writer does, the property getter, damaged atoms,
// and "meta" atoms of files tagged by mutagen and of the shared corpus.
#include "audiofile/mp4/m4atag.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/mp4/m4atagbytes.h"
#include "audiofile/mp4/m4atagiterator.h"
#include "audiofile/mp4/picturedataatom.h"
#include "audiofile/mp4/vexam4apicturecontaineratom.h"
#include "audiofile/mp4/vexam4atextfield.h"
#include "audiofile/mp4/vexam4aunkownfield.h"
#include "audiofixtures.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using M4ATagBytes::Key;

// Writes AValue as four big-endian bytes, the byte order of every MP4 size, type and number field;
// be32(8) gives 00 00 00 08.
QByteArray be32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(AValue, bytes.data());
    return bytes;
}

// The two-byte form, used here for the numeric payloads of items such as tmpo, rati, gnre, trkn
// and disk.
QByteArray be16(quint16 AValue)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(AValue, bytes.data());
    return bytes;
}

// An atom whose size field says ASize whatever its body holds.
// "@" in a name stands for the byte 0xA9 ("©").
QByteArray sizedAtom(quint32 ASize, const QByteArray &AName, const QByteArray &ABody)
{
    // Key turns the four-character name into the four bytes of the atom type. The size is written
    // as given, so a caller can build an atom whose size field lies about its length, as the
    // damaged cases below need.
    return be32(ASize) + Key(AName.constData()) + ABody;
}

QByteArray atom(const QByteArray &AName, const QByteArray &ABody)
{
    // The size counts the 8-byte header (4 bytes of size, 4 of name) plus the body: atom("ilst",
    // {}) is 8 bytes, and atom("free", 92 zero bytes) is 100.
    return sizedAtom(quint32(ABody.size() + 8), AName, ABody);
}

QByteArray data(quint32 AType, const QByteArray &APayload)
{
    // The body of a "data" atom is the 4-byte type and then 4 zero bytes of locale, so a data atom
    // is 16 bytes plus its payload. The types used here are 1 for UTF-8 text, 21 for integers and
    // flags, 13 and 14 for JPEG and PNG, and 0 for the rest.
    return atom("data", be32(AType) + be32(0) + APayload);
}

QByteArray textItem(const char *AKey, const QByteArray &AUtf8)
{
    // textItem("@nam", "T") is 8 + 16 + 1 = 25 bytes: the item header, then a data atom of type 1
    // with the one UTF-8 byte.
    return atom(AKey, data(1, AUtf8));
}

QByteArray freeform(const QByteArray &AMean, const QByteArray &AName, const QByteArray &AValue, quint32 AType = 1)
{
    // "mean" and "name" are full atoms, so 4 zero bytes of version and flags come before their
    // text. The value's data atom comes last, with type 1 unless AType says otherwise.
    return atom("----", atom("mean", be32(0) + AMean) + atom("name", be32(0) + AName) + data(AType, AValue));
}

QByteArray handler()
{
    // The body holds version and flags, a zero field, the 8 bytes "mdirappl", two more zero fields
    // and two zero bytes: 26 bytes, or 34 with the header.
    return atom("hdlr", be32(0) + be32(0) + "mdirappl" + be32(0) + be32(0) + QByteArray(2, '\0'));
}

// A "meta" atom: version and flags, handler, the item list, then AAfter.
QByteArray meta(const QByteArray &AItems, const QByteArray &AAfter = {})
{
    // The 4 zero bytes make "meta" a full atom, so its children start 12 bytes after its own
    // start. itemAtoms counts on that offset.
    return atom("meta", be32(0) + handler() + atom("ilst", AItems) + AAfter);
}

// 11 header bytes plus 40 filler bytes make 51 bytes, the "JPEG, 51 bytes" in the expected texts.
// Its JFIF start is what lets a cover stored with type 0 be read as JPEG.
const QByteArray kJFIF = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + QByteArray(40, 'j');
// The 8-byte PNG signature plus 30 filler bytes make 38 bytes, the "PNG, 38 bytes" in the expected
// texts.
const QByteArray kPNG = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(30, 'p');

// "id=text" of every item in list order, "|" between them ("©" as itself).
QString items(const TM4ATag &ATag)
{
    QStringList list;
    // The dynamic_cast passes over fields that are not MP4 items, so only TM4ATagItem fields are
    // listed, and in the tag's own order.
    for (TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *item = dynamic_cast<const TM4ATagItem *>(field))
            list << QString::fromLatin1(item->DisplayID()) + QLatin1Char('=') + item->DisplayText();
    return list.join(u'|');
}

// The items that are written ("id=text"), sorted.
QStringList existingItems(const TM4ATag &ATag)
{
    QStringList list;
    // Unlike items(), this drops fields whose Exists() is false. The sort lets two tags be
    // compared even when writing has changed the order of their items.
    for (TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *item = dynamic_cast<const TM4ATagItem *>(field); item && field->Exists())
            list << QString::fromLatin1(item->DisplayID()) + QLatin1Char('=') + item->DisplayText();
    list.sort();
    return list;
}

// The item atoms of a "meta" atom's item list, as they stand in it.
QByteArrayList itemAtoms(const QByteArray &AMeta)
{
    QByteArrayList list;
    // Starting at 12 skips the 8-byte header and the 4 bytes of version and flags of "meta". Only
    // the children of "ilst" are walked, and each is taken whole, header included, so it can be
    // compared with the output of atom().
    for (const M4ATagBytes::TChild &child : M4ATagBytes::Children(AMeta, 12, AMeta.size()))
        if (child.Name == "ilst")
            for (const M4ATagBytes::TChild &item : M4ATagBytes::Children(AMeta, child.BodyStart(), child.End()))
                list << AMeta.mid(item.Start, item.Size);
    return list;
}

std::unique_ptr<TVexaID3v2AttachedPictureField> apic(const QByteArray &AMIME, const QByteArray &AData)
{
    auto frame = std::make_unique<TVexaID3v2AttachedPictureField>();
    // Every picture gets type 3 here. The MP4 picture type that is written comes from the MIME
    // type, as PicturesByMIMEType shows, and not from this number.
    frame->SetPictureType(3);
    frame->SetMIMEType(AMIME);
    frame->SetData(AData);
    return frame;
}

// Where a file's "meta" atom lies, and the atoms that enclose it.
struct TMetaPlace {
    // -1 means no "meta" atom was found. Callers check Start < 0 before using the place.
    qsizetype Start = -1;
    qsizetype Size = 0;
    QList<qsizetype> Parents; // header positions of "moov" and "udta"
};

// The first "meta" atom below "moov" and "udta". Sizes 0 and 1 and sizes
// that do not fit end the walk.
TMetaPlace findMeta(const QByteArray &AFile)
{
    TMetaPlace place;
    qsizetype from = 0;
    qsizetype to = AFile.size();
    // The names are looked for in this order. Each atom found narrows [from, to) to its body, so
    // the next name is only looked for inside the atom just found.
    for (const QByteArray &name : {QByteArray("moov"), QByteArray("udta"), QByteArray("meta")}) {
        bool found = false;
        for (const M4ATagBytes::TChild &child : M4ATagBytes::Children(AFile, from, to)) {
            // A child whose size reaches past the range is passed over, not entered.
            if (child.Name != name || child.Truncated)
                continue;
            if (name == "meta") {
                place.Start = child.Start;
                place.Size = child.Size;
                return place;
            }
            // This is where the atom's 32-bit size field lies; the mutagen case rewrites the size
            // at this position when the "meta" atom grows or shrinks.
            place.Parents << child.Start;
            from = child.BodyStart();
            to = child.End();
            found = true;
            break;
        }
        // If any level is missing, the result is an empty place with Start -1.
        if (!found)
            return {};
    }
    return {};
}

} // namespace

TEST(M4ATagRead, ItemsOfEveryKind)
{
    // Only the data atoms become pictures, so the "name" atom between them is skipped and the item
    // yields two pictures: the JFIF bytes stored with type 0, then the PNG stored with type 14.
    const QByteArray cover = atom("covr", data(0, kJFIF) + atom("name", be32(0) + "x") + data(14, kPNG));
    // Worked values for the expected text below: rati be16(3) gives 153, that is 3 stars times 51;
    // gnre 18 gives Rock; and the converted genre is listed last, behind xyzw, although gnre stood
    // before trkn.
    const QByteArray list = textItem("@nam", "Title \xC3\xA9") + textItem("@nam", "Second title") +
                            atom("@ART", data(1, "A") + data(1, "B")) + atom("tmpo", data(21, be16(120))) +
                            atom("rati", data(0, be16(3))) + textItem("q7ra", "Default=204;user=51") +
                            atom("gnre", data(0, be16(18))) +
                            atom("trkn", data(0, be16(0) + be16(3) + be16(12) + be16(0))) +
                            atom("disk", data(0, be16(0) + be16(1) + be16(2))) + atom("cpil", data(21, "\x01")) +
                            cover + freeform("com.apple.iTunes", "MOOD", "calm") + atom("xyzw", data(21, be32(7)));
    TM4ATag tag;
    // The free atom is 92 zero bytes plus an 8-byte header, 100 bytes, which is what FreeSize
    // reports. GetSize counts it too, as part of the whole atom.
    const QByteArray bytes = meta(list, atom("free", QByteArray(92, '\0')));
    ASSERT_TRUE(tag.LoadFromMeta(bytes));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.GetSize(), bytes.size());
    EXPECT_EQ(tag.FreeSize(), 100u);
    EXPECT_EQ(tag.GetVersion(), QStringLiteral("AAC"));
    // The second title is passed over; the values of one item are joined; stars
    // of a "rati" item become the byte scale; the genre number becomes its name.
    EXPECT_EQ(items(tag), QString::fromUtf8("©nam=Title é|©ART=A;B|tmpo=120|rati=153|q7ra=Default=204;user=51|"
                                            "trkn=3/12|disk=1/2|cpil=Yes|covr=JPEG, 51 bytes; PNG, 38 bytes|"
                                            "----:com.apple.iTunes:MOOD=calm|xyzw=7|©gen=Rock"));

    const TM4ATagIterator *iterator = tag.M4AIterator();
    // The q7ra text "Default=204;user=51" is split at ";" into two entries of the form name=value.
    ASSERT_EQ(iterator->RatingCount(), 2);
    // The lookup by name ignores case: "DEFAULT" finds the entry written as "Default".
    EXPECT_EQ(iterator->FindRating(QStringLiteral("DEFAULT"))->Rating, 204);
    EXPECT_EQ(iterator->Rating(1).EMail, QStringLiteral("user"));
    EXPECT_EQ(iterator->Rating(1).Rating, 51);
    ASSERT_EQ(iterator->APICCount(), 2);
    EXPECT_TRUE(tag.HasPictures());
    // A JFIF picture stored with type 0 is a JPEG picture.
    EXPECT_EQ(iterator->APIC(0)->PictureType(), 13u);
    EXPECT_EQ(iterator->APIC(0)->MIME(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(iterator->APIC(0)->Data(), kJFIF);
    EXPECT_EQ(iterator->APIC(1)->PictureType(), 14u);
    EXPECT_EQ(iterator->APIC(1)->MIME(), QStringLiteral("image/png"));
    // The key is matched regardless of case, so "TRKN" finds the trkn item and gives its text
    // form, number/total.
    EXPECT_EQ(tag.GetContentByKey("TRKN"), QStringLiteral("3/12"));
    EXPECT_EQ(tag.GetContentByKeyAsInteger("tmpo"), 120);
}

TEST(M4ATagRead, GenreNumbersOutsideTheTableAndAGenreTextStay)
{
    struct TCase {
        QByteArray List;
        QString Items;
    };
    // Genre numbers count from 1: 1 is Blues and 18 is Rock. 0 and 200 lie outside the table and
    // stay as gnre items. When a ©gen text item is present, gnre 18 is not converted, and both
    // items stay in the order they were read.
    const TCase cases[] = {
        {atom("gnre", data(0, be16(1))), QStringLiteral("©gen=Blues")},
        {atom("gnre", data(0, be16(0))), QStringLiteral("gnre=0")},
        {atom("gnre", data(0, be16(200))), QStringLiteral("gnre=200")},
        {atom("gnre", data(0, be16(18))) + textItem("@gen", "Own"), QStringLiteral("gnre=18|©gen=Own")},
    };
    for (const TCase &c : cases) {
        TM4ATag tag;
        ASSERT_TRUE(tag.LoadFromMeta(meta(c.List)));
        EXPECT_EQ(items(tag), c.Items);
    }
}

TEST(M4ATagRead, MetaAtomsOfOtherShapes)
{
    const QByteArray list = atom("ilst", textItem("@nam", "T"));
    struct TCase {
        const char *Name;
        QByteArray Meta;
        quint32 FreeSize;
    };
    // In "free first" the free atom stands in front of the list, and FreeSize stays 0, because
    // only free space behind the list is counted. In "not a full atom", 24 zero bytes plus the
    // header give 32.
    const TCase cases[] = {
        // Free space in front of the list, none behind it.
        {"free first", atom("meta", be32(0) + handler() + atom("free", QByteArray(8, '\0')) + list), 0},
        // No version and flags in front of the children.
        {"not a full atom", atom("meta", handler() + list + atom("free", QByteArray(24, '\0'))), 32},
        // No handler.
        {"list only", atom("meta", be32(0) + list), 0},
        // Size 0: to the end of the bytes.
        {"size 0", sizedAtom(0, "meta", be32(0) + handler() + list), 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TM4ATag tag;
        ASSERT_TRUE(tag.LoadFromMeta(c.Meta));
        EXPECT_EQ(items(tag), QStringLiteral("©nam=T"));
        EXPECT_EQ(tag.FreeSize(), c.FreeSize);
        // GetSize is the whole "meta" atom as given: free atoms included and, for size 0, every
        // byte to the end.
        EXPECT_EQ(tag.GetSize(), c.Meta.size());
    }
}

TEST(M4ATagRead, LoadsFromAStreamAtAnOffset)
{
    const QByteArray bytes = meta(textItem("@nam", "T"));
    QBuffer buffer;
    // 100 bytes of 'x' lie before the atom and 20 bytes of 'y' after it, so reading too far or
    // from the wrong place would show in the items.
    buffer.setData(QByteArray(100, 'x') + bytes + QByteArray(20, 'y'));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TM4ATag tag;
    tag.LoadFromStream(buffer, {}, 100, soBeginning);
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.OffsetInStream(), 100);
    EXPECT_EQ(tag.GetSize(), bytes.size());
    EXPECT_EQ(items(tag), QStringLiteral("©nam=T"));

    // Counted from the end, -(size + 20) lands on position 100 again, because the buffer is 100 +
    // size + 20 bytes long.
    tag.LoadFromStream(buffer, {}, -(bytes.size() + 20), soEnd);
    EXPECT_EQ(items(tag), QStringLiteral("©nam=T"));
    // An offset where no "meta" atom begins.
    tag.LoadFromStream(buffer, {}, 101, soBeginning);
    EXPECT_FALSE(tag.Exists());
    // Only 4 bytes remain here, fewer than the 8 bytes of an atom header.
    tag.LoadFromStream(buffer, {}, buffer.size() - 4, soBeginning);
    EXPECT_FALSE(tag.Exists());
}

TEST(M4ATagWrite, ItemLayouts)
{
    struct TCase {
        const char *Name;
        std::function<void(TM4ATag &)> Add;
        QByteArray Atom; // empty: not written
    };
    // ©nam and aART are written as type 1 text, while other text keys such as tit3 get type 0. An
    // empty text, obsc 0, track 0 and an empty cover write nothing, but tmpo 0 and cpil false are
    // written. 70000 is clamped to 0xFFFF (65535), and a negative total such as -4 is written as
    // 0.
    const TCase cases[] = {
        {"text with ©", [](TM4ATag &t) { t.AddText(Key("@nam"), QString::fromUtf8("Tï")); },
         textItem("@nam", "T\xC3\xAF")},
        {"aART", [](TM4ATag &t) { t.AddText("aART", QStringLiteral("A")); }, textItem("aART", "A")},
        {"other text", [](TM4ATag &t) { t.AddText("tit3", QStringLiteral("S")); }, atom("tit3", data(0, "S"))},
        {"empty text", [](TM4ATag &t) { t.AddText("tit3", {}); }, {}},
        {"tmpo 0", [](TM4ATag &t) { t.AddInteger("tmpo", 0); }, atom("tmpo", data(21, be16(0)))},
        {"obsc 0", [](TM4ATag &t) { t.AddInteger("obsc", 0); }, {}},
        {"rtyp", [](TM4ATag &t) { t.AddInteger("rtyp", 8); }, atom("rtyp", data(0, be16(8)))},
        {"number too large", [](TM4ATag &t) { t.AddInteger("rati", 70000); }, atom("rati", data(0, be16(0xFFFF)))},
        {"trkn", [](TM4ATag &t) { t.AddTrack("trkn", 3, 0); },
         atom("trkn", data(0, be16(0) + be16(3) + be16(0) + be16(0)))},
        {"disk", [](TM4ATag &t) { t.AddTrack("disk", 1, -4); }, atom("disk", data(0, be16(0) + be16(1) + be16(0)))},
        {"track not set", [](TM4ATag &t) { t.AddTrack("trkn", 0, 0); }, {}},
        {"cpil", [](TM4ATag &t) { t.AddBoolean("cpil", false); }, atom("cpil", data(21, QByteArray(1, '\0')))},
        {"cover", [](TM4ATag &t) { t.AddPictureFromAPIC(*apic("image/png", kPNG)); }, atom("covr", data(14, kPNG))},
        {"empty cover", [](TM4ATag &t) { t.AddPictureFromAPIC(*apic("image/png", {})); }, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TM4ATag tag;
        c.Add(tag);
        // MetaAtom(0) writes no free atom, so the output must equal meta() of that one item. When
        // nothing is written, it is a "meta" atom with an empty 8-byte "ilst".
        const QByteArray written = tag.MetaAtom(0);
        EXPECT_EQ(itemAtoms(written), c.Atom.isEmpty() ? QByteArrayList() : QByteArrayList{c.Atom});
        EXPECT_EQ(written, meta(c.Atom));
    }
    // The sizes of the track items as written.
    TM4ATag tag;
    // The trkn payload is 8 bytes (zero, number, total, zero), so the item is 8 + 16 + 8 = 32
    // bytes. The disk payload is 6 bytes, so that item is 30.
    tag.AddTrack("trkn", 3, 0);
    tag.AddTrack("disk", 3, 0);
    const QByteArrayList written = itemAtoms(tag.MetaAtom(0));
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(0).size(), 32);
    EXPECT_EQ(written.at(1).size(), 30);
}

TEST(M4ATagWrite, PicturesByMIMEType)
{
    // The MIME type is matched regardless of case ("IMAGE/PNG"), and "image/jpg" also counts as
    // JPEG. GIF or an empty MIME type gives type 0, even though the data here is JFIF.
    const std::pair<QByteArray, quint32> cases[] = {
        {"image/jpeg", 13}, {"image/jpg", 13}, {"IMAGE/PNG", 14}, {"image/gif", 0}, {"", 0}};
    for (const auto &[mime, type] : cases) {
        TM4ATag tag;
        tag.AddPictureFromAPIC(*apic(mime, kJFIF));
        ASSERT_EQ(tag.M4AIterator()->APICCount(), 1) << mime.constData();
        EXPECT_EQ(tag.M4AIterator()->APIC(0)->PictureType(), type) << mime.constData();
    }
}

TEST(M4ATagWrite, FreeformItemsLastAndTheFreeSpace)
{
    // A binary freeform value, data type 0, which stands first in the list as read.
    const QByteArray mood = freeform("com.apple.iTunes", "MOOD", QByteArray("\x00\x01\xFF", 3), 0);
    TM4ATag tag;
    ASSERT_TRUE(tag.LoadFromMeta(meta(mood + textItem("@nam", "T") + atom("xyzw", "odd bytes"))));
    tag.AddText("tit3", QStringLiteral("S"));
    const QByteArray written = tag.MetaAtom(0);
    // Known and unknown items are written in the order read (©nam, then xyzw with its raw body),
    // the added tit3 follows, and freeform items go last, so mood moves from first to last.
    EXPECT_EQ(itemAtoms(written),
              (QByteArrayList{textItem("@nam", "T"), atom("xyzw", "odd bytes"), atom("tit3", data(0, "S")), mood}));

    // The free space read is kept; without one, 2048 bytes are written.
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // No free atom was read, so SaveToStream writes 2048 bytes of free space. It goes after the
    // list as one free atom: an 8-byte header and 2040 zero bytes.
    tag.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), tag.MetaAtom(2048));
    EXPECT_EQ(tag.MetaDataSize(), written.size() + 2048);
    EXPECT_EQ(buffer.data().right(2048), atom("free", QByteArray(2040, '\0')));
    // After a load with a 100-byte free atom, MetaDataSize counts those 100 bytes in place of
    // 2048.
    ASSERT_TRUE(tag.LoadFromMeta(meta(textItem("@nam", "T"), atom("free", QByteArray(92, '\0')))));
    EXPECT_EQ(tag.MetaDataSize(), meta(textItem("@nam", "T")).size() + 100);
}

TEST(M4ATagWrite, AMetaAtomInTheFormWrittenComesBackByteForByte)
{
    // Unknown and freeform items, and items of known keys whose values are of
    // another shape, are kept as they were read.
    const QByteArrayList kept = {atom("xyzw", data(22, be32(5))),
                                 atom("tmpo", data(21, QByteArray(3, '\x01'))),
                                 atom("trkn", data(0, be16(1))),
                                 atom("cpil", data(21, "\x01") + data(21, "\x00")),
                                 atom("tit3", sizedAtom(99, "data", "short")),
                                 freeform("com.example", "KEY", "value"),
                                 freeform("com.example", "BIN", QByteArray("\x00\xFF", 2), 0),
                                 atom("----", "no children at all")};
    QByteArray list = textItem("@nam", "T") + atom("trkn", data(0, be16(0) + be16(2) + be16(9) + be16(0))) +
                      atom("covr", data(13, kJFIF) + data(14, kPNG)) + atom("tmpo", data(21, be16(90)));
    for (const QByteArray &item : kept)
        list += item;
    // The "xml " atom is neither handler, list nor free space. It is kept in OtherAtoms and
    // written between the handler and the list.
    const QByteArray other = atom("xml ", "<x/>");
    const QByteArray bytes =
        atom("meta", be32(0) + handler() + other + atom("ilst", list) + atom("free", QByteArray(8, '\0')));
    TM4ATag tag;
    ASSERT_TRUE(tag.LoadFromMeta(bytes));
    // 8 zero bytes plus the 8-byte header make a free atom of 16 bytes.
    EXPECT_EQ(tag.FreeSize(), 16u);
    // SaveFreeSize gives the free size to write; handing it back (16 here) reproduces the input
    // exactly, so every item, the odd ones included, is written as it was read.
    EXPECT_EQ(tag.MetaAtom(tag.SaveFreeSize()), bytes);
    // Another atom behind the list goes in front of it, keeping the free space
    // right behind the list.
    ASSERT_TRUE(tag.LoadFromMeta(meta(list, other)));
    EXPECT_EQ(tag.OtherAtoms(), QByteArrayList{other});
    // With the other atom behind the list, OtherAtoms holds it, and writing moves it in front,
    // giving the same bytes as the first layout.
    EXPECT_EQ(tag.MetaAtom(16), bytes);
}

TEST(M4ATagEdit, PrepareForSaveDeletesEveryItemOfTheWrittenKeys)
{
    const QByteArray track = atom("trkn", data(0, be16(0) + be16(1) + be16(2) + be16(0)));
    // Two identical trkn items, two covr items, a q7ra rating and gnre 500, which lies outside the
    // genre table, all belong to keys that are written, so all of them go.
    const QByteArray list = textItem("@nam", "T") + track + track + atom("covr", data(13, kJFIF)) +
                            atom("covr", data(14, kPNG)) + textItem("muar", "M") + textItem("sutr", "S") +
                            textItem("q7ra", "5") + freeform("com.example", "KEY", "v") + atom("xyzw", "u") +
                            atom("gnre", data(0, be16(500))) + atom("cpil", data(21, "\x01"));
    TM4ATag tag;
    ASSERT_TRUE(tag.LoadFromMeta(meta(list)));
    EXPECT_EQ(tag.M4AIterator()->APICCount(), 2);
    EXPECT_EQ(tag.M4AIterator()->RatingCount(), 1);
    // Every item of ©nam, trkn, covr, q7ra, gnre and cpil is removed, duplicates included, so what
    // a writer adds afterwards is the only item of its key. muar, sutr, the freeform item and xyzw
    // stay; xyzw shows an empty text because its body is no data atom.
    tag.PrepareForSave();
    EXPECT_EQ(items(tag), QStringLiteral("muar=M|sutr=S|----:com.example:KEY=v|xyzw="));
    EXPECT_FALSE(tag.HasPictures());
    EXPECT_EQ(tag.M4AIterator()->RatingCount(), 0);
    // Of the items left, only sutr goes here.
    tag.ClearSubtracks();
    EXPECT_EQ(items(tag), QStringLiteral("muar=M|----:com.example:KEY=v|xyzw="));

    // What a writer adds then, and a copy of an item of another tag.
    tag.AddTrack("trkn", 4, 10);
    tag.AddText("q7ra", QStringLiteral("Default=255"));
    tag.AddPictureFromAPIC(*apic("image/jpeg", kJFIF));
    TM4ATag other;
    ASSERT_TRUE(other.LoadFromMeta(meta(freeform("com.example", "OTHER", "w") + atom("covr", data(14, kPNG)))));
    // Copies every field of the other tag: its freeform item and its covr item.
    for (TVexaAbstractTagField *field : other.TagList())
        tag.PutCopyOf(*field);
    // Copying the picture as well adds one more covr item. Each picture added this way becomes its
    // own covr item, while one covr item that is read can hold several data atoms.
    tag.PutCopyOf(*other.M4AIterator()->APIC(0));
    EXPECT_EQ(items(tag), QStringLiteral("muar=M|----:com.example:KEY=v|xyzw=|trkn=4/10|q7ra=Default=255|"
                                         "covr=JPEG, 51 bytes|----:com.example:OTHER=w|covr=PNG, 38 bytes|"
                                         "covr=PNG, 38 bytes"));
    EXPECT_EQ(tag.M4AIterator()->APICCount(), 3);
    EXPECT_EQ(tag.M4AIterator()->RatingCount(), 1);
    // The other tag is cleared after the copies; the copied picture still holds kPNG, so the copy
    // does not depend on the other tag's items.
    other.Clear();
    EXPECT_EQ(tag.M4AIterator()->APIC(2)->Data(), kPNG);
}

TEST(M4ATagProperties, EachPropertyReadsItsItem)
{
    TM4ATag tag;
    // The tipl text has a NUL byte between "a" and "b". trkn has total 0 and tmpo is 0. There is
    // no aART, disk, obsc or rtyp item.
    ASSERT_TRUE(tag.LoadFromMeta(
        meta(textItem("@nam", "Title") + textItem("alba", "Band") + textItem("tipl", QByteArray("a\0b", 3)) +
             textItem("@day", "2001-05-17") + textItem("cat#", "CAT 1") + textItem("ISRC", "XX1") +
             atom("trkn", data(0, be16(0) + be16(3) + be16(0) + be16(0))) + atom("tmpo", data(21, be16(0))) +
             atom("qual", data(0, be16(4))) + atom("cpil", data(21, "\x01")) + atom("rati", data(0, be16(2))))));
    // The getter is fetched once and still used after AddText and Clear, so it reads the tag's
    // current items on each call.
    const TVexaAudioFileAbstractPropertyGetter *getter = tag.PropertyGetter();
    EXPECT_EQ(getter->GetText(tpTitle), QStringLiteral("Title"));
    EXPECT_EQ(getter->GetText(tpAlbumArtist), QStringLiteral("Band"));
    // The NUL between the values becomes "\r\n".
    EXPECT_EQ(getter->GetText(tpTIPL), QStringLiteral("a\r\nb"));
    EXPECT_EQ(getter->GetText(tpCatalogNumber), QStringLiteral("CAT 1"));
    EXPECT_EQ(getter->GetText(tpISRC), QStringLiteral("XX1"));
    // tmpo 0 reads as "0", while no tmpo at all reads as an empty text, as checked at the end.
    EXPECT_EQ(getter->GetText(tpBPM), QStringLiteral("0"));
    EXPECT_EQ(getter->GetText(tpArtist), QString());
    EXPECT_EQ(getter->GetDate(tpRecordingDate).Day, 17);
    EXPECT_TRUE(getter->GetDate(tpTaggingTime).IsEmpty());
    EXPECT_EQ(getter->GetNumber(tpCurrentTrack), 3);
    // A total of 0 reads -1, the same as an item that is absent.
    EXPECT_EQ(getter->GetNumber(tpTotalTrack), -1);
    EXPECT_EQ(getter->GetNumber(tpCurrentCD), -1);
    EXPECT_EQ(getter->GetNumber(tpQuality), 4);
    EXPECT_EQ(getter->GetNumber(tpObscure), -1);
    // There is no rtyp item, and the set cpil flag gives release type 8.
    EXPECT_EQ(getter->GetNumber(tpReleaseType), 8);
    // rati 2 gives 2 times 51, that is 102.
    EXPECT_EQ(getter->GetNumber(tpRating), 102);

    // The album artist before its fallback, the release type before the
    // flag, the rating list before "rati"; and nothing at all.
    tag.AddText("aART", QStringLiteral("Artist"));
    tag.AddInteger("rtyp", 2);
    tag.AddText("q7ra", QStringLiteral("user=51;DEFAULT=204"));
    EXPECT_EQ(getter->GetText(tpAlbumArtist), QStringLiteral("Artist"));
    EXPECT_EQ(getter->GetNumber(tpReleaseType), 2);
    // The DEFAULT entry is chosen although user=51 comes first. A lone entry is taken as it is
    // (51), and no entries together with no rati give -1.
    EXPECT_EQ(getter->GetNumber(tpRating), 204);
    tag.Clear();
    tag.AddText("q7ra", QStringLiteral("user=51"));
    EXPECT_EQ(getter->GetNumber(tpRating), 51);
    tag.Clear();
    EXPECT_EQ(getter->GetNumber(tpRating), -1);
    // An absent quality or release type reads 0, unlike an absent rating, which reads -1.
    EXPECT_EQ(getter->GetNumber(tpQuality), 0);
    EXPECT_EQ(getter->GetNumber(tpReleaseType), 0);
    EXPECT_EQ(getter->GetText(tpBPM), QString());
}

TEST(M4ATagDamaged, ItemsBeforeTheFaultStay)
{
    const QByteArray good = textItem("@nam", "T");
    const QByteArray hdr = be32(0) + handler();
    struct TCase {
        const char *Name;
        QByteArray Meta;
        bool Exists;
        QString Items;
    };
    // A fault in an item's own header ends the list there, so a good item behind it is lost: size
    // 4, smaller than the 8 header bytes; size 0; a size past the list; a header of only 3 bytes.
    // A fault inside an item keeps that item with an empty text and reading goes on. Size 9 for
    // "meta" is less than its 8-byte header plus 4 bytes of version and flags.
    const TCase cases[] = {
        {"empty", {}, false, {}},
        {"not a meta atom", atom("moov", hdr + atom("ilst", good)), false, {}},
        {"meta smaller than its header", sizedAtom(9, "meta", hdr + atom("ilst", good)), false, {}},
        {"item smaller than its header", meta(good + sizedAtom(4, "@ART", data(1, "A")) + good), true,
         QStringLiteral("©nam=T")},
        {"item size 0", meta(good + sizedAtom(0, "@ART", data(1, "A"))), true, QStringLiteral("©nam=T")},
        {"item past the list", meta(good + sizedAtom(200, "@ART", data(1, "A"))), true, QStringLiteral("©nam=T")},
        {"header cut short", meta(good + "\x00\x00\x00"), true, QStringLiteral("©nam=T")},
        {"data atom past its item", meta(atom("@ART", sizedAtom(90, "data", be32(1) + be32(0) + "A")) + good), true,
         QStringLiteral("©ART=|©nam=T")},
        {"data atom without locale", meta(atom("@ART", atom("data", be32(1))) + good), true,
         QStringLiteral("©ART=|©nam=T")},
        {"cover junk", meta(atom("covr", data(13, kJFIF) + atom("data", "xy") + "junk") + good), true,
         QStringLiteral("covr=JPEG, 51 bytes|©nam=T")},
        {"cover data atom past its item", meta(atom("covr", data(14, kPNG) + sizedAtom(999, "data", be32(13))) + good),
         true, QStringLiteral("covr=PNG, 38 bytes|©nam=T")},
        {"list past the meta atom", atom("meta", hdr + sizedAtom(5000, "ilst", good + good.left(10))), true,
         QStringLiteral("©nam=T")},
        {"meta cut short", meta(good + textItem("@ART", "A")).chopped(5), true, QStringLiteral("©nam=T")},
        {"freeform without children", meta(good + atom("----", "zz")), true, QStringLiteral("©nam=T|----::=")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TM4ATag tag;
        // The result of LoadFromMeta matches Exists() in every case.
        EXPECT_EQ(tag.LoadFromMeta(c.Meta), c.Exists);
        EXPECT_EQ(tag.Exists(), c.Exists);
        EXPECT_EQ(items(tag), c.Items);
        // Whatever was read can be written and reads back the same.
        TM4ATag again;
        // Even where nothing was read, MetaAtom(0) yields a "meta" atom that loads.
        ASSERT_TRUE(again.LoadFromMeta(tag.MetaAtom(0)));
        EXPECT_EQ(items(again), c.Items);
    }
}

TEST(M4ATagPicture, SavedOnlyIntoTheFolderGivenAndNeverOverAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("covers"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct TCase {
        quint32 Type;
        QByteArray Data;
        QString Suffix;
        QString TypeString;
    };
    const TCase cases[] = {
        {13, kJFIF, QStringLiteral("jpg"), QStringLiteral("JPEG")},
        {14, kPNG, QStringLiteral("png"), QStringLiteral("PNG")},
        {27, "BM...", QString(), QStringLiteral("Unknown")},
    };
    QStringList names;
    for (const TCase &c : cases) {
        // Type 27 with bytes that are no picture reads as "Unknown" and gets no suffix.
        const TPictureDataAtom picture(c.Type, c.Data);
        EXPECT_EQ(picture.PictureTypeString(), c.TypeString);
        // With the prefix "../te_" the file still lands in the folder given, and its name keeps
        // "te_". The suffix follows the picture type.
        const QString name = picture.SavePictureToFilename(folder, true, QStringLiteral("../te_"));
        EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(name).fileName().contains(QStringLiteral("te_"))) << name.toStdString();
        EXPECT_EQ(QFileInfo(name).suffix(), c.Suffix);
        EXPECT_EQ(fixtures::readFile(name), c.Data);
        names << name;
    }
    // Saving the same picture again gives another file.
    EXPECT_FALSE(names.contains(TPictureDataAtom(13, kJFIF).SavePictureToFilename(folder, true, QString())));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// An M4A file made by ffmpeg, tagged by mutagen: the "meta" atom is read with
// mutagen's values, and the atom written back reads the same in mutagen.
TEST(M4ATagFiles, MetaAtomOfMutagen)
{
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")) || !testsupport::haveMutagen())
        GTEST_SKIP() << "ffmpeg or python3-mutagen is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tone.m4a"));
    // A 0.3-second sine of 440 Hz, encoded as AAC at 32 kb/s.
    const testsupport::ToolResult made = testsupport::run(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.3", "-c:a", "aac", "-b:a", "32k", path});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    ASSERT_TRUE(fixtures::writeFile(dir.filePath(QStringLiteral("cover.jpg")), kJFIF));
    ASSERT_TRUE(fixtures::writeFile(dir.filePath(QStringLiteral("cover.png")), kPNG));
    // The script takes the file in argv[1] and the JPEG and PNG covers in argv[2] and argv[3]. It
    // sets text items, track and disc pairs, the tempo, the compilation flag, two covers and a
    // UTF-8 freeform value.
    const QString tagScript = QStringLiteral(R"(
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm
f = MP4(sys.argv[1])
f["\xa9nam"] = ["Tïtle ☃"]
f["\xa9ART"] = ["Ärtist"]
f["aART"] = ["Album Ärtist"]
f["\xa9day"] = ["2001-05-17"]
f["trkn"] = [(3, 12)]
f["disk"] = [(1, 2)]
f["tmpo"] = [120]
f["cpil"] = True
f["covr"] = [MP4Cover(open(sys.argv[2], "rb").read(), MP4Cover.FORMAT_JPEG),
             MP4Cover(open(sys.argv[3], "rb").read(), MP4Cover.FORMAT_PNG)]
f["----:com.apple.iTunes:MOOD"] = [MP4FreeForm("Ruhig ✓".encode("utf-8"))]
f.save()
)");
    const testsupport::ToolResult tagged =
        testsupport::run(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"), tagScript, path, dir.filePath(QStringLiteral("cover.jpg")),
                          dir.filePath(QStringLiteral("cover.png"))});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err.constData();

    const QByteArray file = fixtures::readFile(path);
    const TMetaPlace place = findMeta(file);
    // -1 means the walk through moov, udta and meta found no "meta" atom.
    ASSERT_GE(place.Start, 0);
    TM4ATag tag;
    ASSERT_TRUE(tag.LoadFromMeta(file.mid(place.Start, place.Size)));
    const QString expected = QString::fromUtf8("©nam=Tïtle ☃|©ART=Ärtist|aART=Album Ärtist|©day=2001-05-17|trkn=3/12|"
                                               "disk=1/2|tmpo=120|cpil=Yes|covr=JPEG, 51 bytes; PNG, 38 bytes|"
                                               "----:com.apple.iTunes:MOOD=Ruhig ✓");
    QStringList read = items(tag).split(u'|');
    QStringList wanted = expected.split(u'|');
    // Other items of the file (the encoder's) may stand among them.
    read.removeIf([](const QString &AItem) { return AItem.startsWith(QString::fromUtf8("©too=")); });
    // Both lists are sorted, so only the set of items is compared, not the order mutagen stored
    // them in.
    std::sort(read.begin(), read.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(read, wanted);
    ASSERT_EQ(tag.M4AIterator()->APICCount(), 2);
    EXPECT_EQ(tag.M4AIterator()->APIC(0)->Data(), kJFIF);
    EXPECT_EQ(tag.M4AIterator()->APIC(1)->Data(), kPNG);

    // Our atom in place of mutagen's; the atoms that enclose it grow with it.
    // The audio data lies in front of the movie atom, so no chunk offset moves.
    const qsizetype moov = place.Parents.first();
    ASSERT_LT(file.indexOf("mdat"), moov) << "the audio data lies behind the movie atom";
    tag.AddText(Key("@wrt"), QString::fromUtf8("Cömposer"));
    tag.AddText("purl", QStringLiteral("http://example.com/p"));
    const QByteArray written = tag.MetaAtom(tag.SaveFreeSize());
    // The bytes before and after mutagen's atom stay unchanged; only the "meta" atom is replaced.
    QByteArray rewritten = file.left(place.Start) + written + file.mid(place.Start + place.Size);
    // The growth is negative when our atom is the smaller one; the sum below still gives the right
    // size.
    const qint64 growth = written.size() - place.Size;
    // The size field of each enclosing atom, moov and udta, lies at the header position findMeta
    // recorded.
    for (const qsizetype parent : place.Parents)
        qToBigEndian<quint32>(quint32(qFromBigEndian<quint32>(rewritten.constData() + parent) + growth),
                              rewritten.data() + parent);
    const QString copy = dir.filePath(QStringLiteral("copy.m4a"));
    ASSERT_TRUE(fixtures::writeFile(copy, rewritten));
    // The script prints the tags as JSON with sorted keys: covers as [format, length], freeform
    // values decoded as UTF-8, the boolean flag as it is, and tuples as lists.
    const QString viewScript = QStringLiteral(R"(
import sys, json
from mutagen.mp4 import MP4
f = MP4(sys.argv[1])
out = {}
for key, values in f.tags.items():
    if key == "covr":
        out[key] = [[int(v.imageformat), len(v)] for v in values]
    elif key.startswith("----"):
        out[key] = [bytes(v).decode("utf-8") for v in values]
    elif isinstance(values, bool):
        out[key] = values
    else:
        out[key] = [list(v) if isinstance(v, tuple) else v for v in values]
print(json.dumps(out, ensure_ascii=False, sort_keys=True))
)");
    const testsupport::ToolResult view =
        testsupport::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), viewScript, copy});
    ASSERT_EQ(view.exitCode, 0) << view.err.constData();
    QJsonObject tags = QJsonDocument::fromJson(view.out).object();
    // ©too is the encoder's item, so it is left out of the comparison.
    tags.remove(QString::fromUtf8("©too"));
    // The covers [13, 51] and [14, 38] are the format numbers and byte lengths of kJFIF and kPNG.
    // The two added items, ©wrt and purl, must appear as well.
    const QJsonObject wantedTags =
        QJsonDocument::fromJson(QString::fromUtf8(R"({"©nam": ["Tïtle ☃"], "©ART": ["Ärtist"],
            "aART": ["Album Ärtist"], "©day": ["2001-05-17"], "trkn": [[3, 12]], "disk": [[1, 2]], "tmpo": [120],
            "cpil": true, "covr": [[13, 51], [14, 38]], "----:com.apple.iTunes:MOOD": ["Ruhig ✓"],
            "©wrt": ["Cömposer"], "purl": ["http://example.com/p"]})")
                                    .toUtf8())
            .object();
    EXPECT_EQ(tags, wantedTags) << view.out.constData();
}

// The MP4 files of the shared corpus: every "meta" atom reads, and what is
// written of it reads back the same.
TEST(M4ATagFiles, CorpusFiles)
{
    const QString corpus = testsupport::corpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << "the shared corpus is not there";
    // Only files in the taglib folder with one of the four MP4 suffixes are taken, in name order.
    const QStringList names = QDir(corpus + QStringLiteral("/taglib"))
                                  .entryList({"*.m4a", "*.mp4", "*.m4b", "*.m4p"}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        GTEST_SKIP() << "the shared corpus holds no MP4 files";
    int withItems = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray file = fixtures::readFile(corpus + QStringLiteral("/taglib/") + name);
        const TMetaPlace place = findMeta(file);
        // Files without a moov, udta, meta chain are skipped.
        if (place.Start < 0)
            continue;
        TM4ATag tag;
        ASSERT_TRUE(tag.LoadFromMeta(file.mid(place.Start, place.Size)));
        // Counts the files whose tag holds items; the check at the end requires at least one, so
        // the comparisons have covered a tag with items.
        withItems += tag.GetIsEmpty() ? 0 : 1;
        const QByteArray written = tag.MetaAtom(tag.SaveFreeSize());
        TM4ATag again;
        ASSERT_TRUE(again.LoadFromMeta(written));
        // Sorted lists of written items are compared, because writing can change the order, for
        // example by moving freeform items last and other atoms in front.
        EXPECT_EQ(existingItems(again), existingItems(tag));
        // Writing what was read back from the written atom gives the same bytes again.
        EXPECT_EQ(again.MetaAtom(again.SaveFreeSize()), written);
        // Every property reads the same from what was written.
        for (int p = 0; p < kTagPropertyCount; ++p) {
            const auto property = TVexaTagProperty(p);
            EXPECT_EQ(again.PropertyGetter()->GetText(property), tag.PropertyGetter()->GetText(property));
            EXPECT_EQ(again.PropertyGetter()->GetNumber(property), tag.PropertyGetter()->GetNumber(property));
        }
    }
    EXPECT_GT(withItems, 0);
}
