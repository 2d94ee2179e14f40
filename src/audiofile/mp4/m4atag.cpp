/*
 * Reads an iTunes-style "meta" atom into a list of typed fields and builds such an atom again for
 * saving. LoadFromStream locates the atom and hands its bytes to LoadFromMeta. That reads the
 * first "ilst" child item by item, notes the size of a "free" atom right after it, and keeps other
 * children as raw bytes. FTagList owns the fields as raw pointers; LoadFromMeta, Append,
 * PrepareForSave and ClearSubtracks end with UpdateFieldLinks on the iterator. MetaAtom writes a
 * new handler, the kept atoms, the item list and optional padding, and SaveToStream writes the
 * result.
 */
#include "m4atag.h"

#include "audiofile/id3v1/genreobject.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "m4atagbytes.h"
#include "m4atagiterator.h"
#include "picturedataatom.h"
#include "vexaaudiofilem4apropertygetter.h"
#include "vexam4abooleanfield.h"
#include "vexam4aint16field.h"
#include "vexam4apicturecontaineratom.h"
#include "vexam4atextfield.h"
#include "vexam4atracknumberfield.h"
#include "vexam4aunkownfield.h"

#include <QIODevice>
#include <QSet>

#include <limits>
#include <memory>

namespace {
// In the key lists "@" stands for the byte 0xA9 ("©").
const QByteArray kGenreText = M4ATagBytes::Key("@gen");

QByteArrayList keys(std::initializer_list<const char *> AKeys)
{
    QByteArrayList list;
    for (const char *key : AKeys)
        list << M4ATagBytes::Key(key);
    return list;
}

const QSet<QByteArray> &textKeys()
{
    // Built once on first call; a local static is initialised only once, even with several
    // threads.
    static const QSet<QByteArray> set = [] {
        const QByteArrayList list =
            keys({"@nam", "muar", "tit3", "alba", "aART", "remx", "feat", "also", "arso", "tiso", "biog", "orfn",
                  "pref", "situ", "stud", "temp", "otit", "mlng", "pose", "sutr", "rely", "astt", "oyer", "agui",
                  "tmed", "curl", "owne", "pron", "purl", "tipl", "tmcl", "soaa", "@cpy", "@day", "@ART", "@gen",
                  "labl", "@alb", "@cmt", "@too", "@wrt", "furl", "aurl", "surl", "rurl", "burl", "orch", "cond",
                  "lyrt", "olyr", "rnam", "@ope", "@url", "@enc", "mood", "ISRC", "cat#", "@grp", "@lyr", "puid",
                  "ncf1", "ncf2", "ncf3", "ncf4", "ncf5", "q7ra", "tkey"});
        return QSet<QByteArray>(list.cbegin(), list.cend());
    }();
    return set;
}

// The 34-byte handler atom that names the item list's kind ("mdir").
QByteArray handlerAtom()
{
    // Body: 4 + 4 + 8 + 4 + 4 + 2 = 26 bytes, plus the 8-byte atom header, makes 34.
    QByteArray body;
    M4ATagBytes::AppendBE32(body, 0); // version and flags
    M4ATagBytes::AppendBE32(body, 0); // pre-defined
    body += "mdirappl";
    M4ATagBytes::AppendBE32(body, 0);
    M4ATagBytes::AppendBE32(body, 0);
    body += QByteArray(2, '\0'); // empty name
    return M4ATagBytes::Atom("hdlr", body);
}

TM4ATagItem *itemOf(TVexaAbstractTagField *AField)
{
    // Null for a null pointer or for a field that is not an M4A item, so callers must check.
    return dynamic_cast<TM4ATagItem *>(AField);
}
} // namespace

TM4ATag::TM4ATag() : TVexaAbstractTagClass(tkM4A)
{
    // The iterator keeps a pointer to FTagList, and the property getter is given the iterator, so
    // the iterator must exist first.
    FTagIterator = std::make_unique<TM4ATagIterator>(&FTagList);
    FPropertyGetter = std::make_unique<TVexaAudioFileM4APropertyGetter>(this, M4AIterator());
}

TM4ATagIterator *TM4ATag::M4AIterator() const
{
    // The constructor stores a TM4ATagIterator in FTagIterator, which this downcast relies on.
    return static_cast<TM4ATagIterator *>(FTagIterator.get());
}

QString TM4ATag::GetVersion() const
{
    return QStringLiteral("AAC");
}

bool TM4ATag::IsTextKey(const QByteArray &AKey)
{
    return textKeys().contains(AKey);
}

bool TM4ATag::IsIntegerKey(const QByteArray &AKey)
{
    return AKey == "gnre" || AKey == "obsc" || AKey == "rtyp" || AKey == "qual" || AKey == "tmpo" || AKey == "rati";
}

const QByteArrayList &TM4ATag::PreparedKeys()
{
    // These are the keys PrepareForSave removes, so a save can append fresh values without leaving
    // older items of the same key.
    static const QByteArrayList list =
        keys({"@nam", "@ART", "@alb", "gnre", "@day", "cpil", "tmpo", "@cmt", "@wrt", "trkn", "disk", "furl",
              "aurl", "surl", "rurl", "burl", "orch", "cond", "lyrt", "olyr", "rnam", "labl", "@gen", "@ope",
              "@cpy", "@enc", "mood", "ISRC", "cat#", "rati", "obsc", "@grp", "@lyr", "covr", "@too", "temp",
              "aART", "rtyp", "tit3", "alba", "feat", "remx", "also", "arso", "tiso", "biog", "orfn", "pref",
              "situ", "stud", "otit", "mlng", "pose", "rely", "qual", "astt", "oyer", "agui", "tmed", "curl",
              "owne", "pron", "purl", "tipl", "tmcl", "ncf1", "ncf2", "ncf3", "ncf4", "ncf5", "q7ra"});
    return list;
}

void TM4ATag::Clear()
{
    M4AIterator()->ClearAll();
    TVexaAbstractTagClass::Clear();
    // Sizes and kept atoms are reset too, so a failed load leaves nothing from an earlier one.
    FFreeSize = 0;
    FTagSize = 0;
    FOtherAtoms.clear();
}

void TM4ATag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset, TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Clear();
    // With soEnd the offset counts back from the end: a 1000-byte stream and an offset of -200
    // give start 800.
    const qint64 start = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    if (start < 0 || start + 8 > AStream.size() || !AStream.seek(start))
        return;
    // Peeking leaves the position at start, so the read below takes the header as part of the
    // atom.
    const QByteArray header = AStream.peek(8);
    if (header.size() != 8)
        return;
    const qint64 remaining = AStream.size() - start;
    const quint32 size = M4ATagBytes::ReadBE32(header, 0);
    // Size 0: the atom runs to the end of the stream.
    const qint64 length = size == 0 ? remaining : qMin(qint64(size), remaining);
    // A larger atom is not read at all, and the tag stays cleared.
    if (length > kMaxMetaSize)
        return;
    // The offset is recorded only when the bytes form a "meta" atom of a valid size.
    if (LoadFromMeta(AStream.read(length)))
        FOffsetInStream = start;
}

bool TM4ATag::LoadFromMeta(const QByteArray &AMetaAtom)
{
    Clear();
    if (AMetaAtom.size() < 12 || AMetaAtom.mid(4, 4) != "meta")
        return false;
    const quint32 size = M4ATagBytes::ReadBE32(AMetaAtom, 0);
    // Sizes 1 to 11 cannot hold size, name, version and flags, and are refused.
    if (size != 0 && size < 12)
        return false;
    // End is the smaller of the declared size and the bytes given: size 5000 with 3000 bytes gives
    // 3000.
    const qsizetype end = size == 0 ? AMetaAtom.size() : qsizetype(qMin(qint64(size), qint64(AMetaAtom.size())));
    // A "meta" atom is a full atom (version and flags in front of its
    // children); some writers leave those four bytes out.
    qsizetype first = 12;
    if (end >= 16 && (AMetaAtom.mid(12, 4) == "hdlr" || AMetaAtom.mid(12, 4) == "ilst"))
        first = 8;
    const QList<M4ATagBytes::TChild> children = M4ATagBytes::Children(AMetaAtom, first, end);
    bool listRead = false;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const M4ATagBytes::TChild &child = children.at(i);
        // Only the first item list is read. A later "ilst" is neither read nor kept, and neither
        // is any "free" atom except one right after the first list.
        if (child.Name == "ilst" && !listRead) {
            listRead = true;
            ReadItems(AMetaAtom, child.BodyStart(), child.End());
            if (i + 1 < children.size() && children.at(i + 1).Name == "free" && !children.at(i + 1).Truncated)
                FFreeSize = quint32(children.at(i + 1).Size);
        } else if (child.Name != "hdlr" && child.Name != "free" && child.Name != "ilst" && !child.Truncated) {
            // The handler is dropped here because MetaAtom writes its own; truncated atoms are
            // dropped as well.
            FOtherAtoms << AMetaAtom.mid(child.Start, child.Size);
        }
    }
    // Genre conversion changes FTagList, so the links are refreshed after it. FExists becomes true
    // even when there is no item list.
    ConvertGenre();
    M4AIterator()->UpdateFieldLinks();
    FTagSize = end;
    FExists = true;
    return true;
}

void TM4ATag::ReadItems(const QByteArray &AMeta, qsizetype AFrom, qsizetype ATo)
{
    for (const M4ATagBytes::TChild &child : M4ATagBytes::Children(AMeta, AFrom, ATo)) {
        // A truncated item ends the list; items after it are not read.
        if (child.Truncated)
            break;
        const QByteArray &key = child.Name;
        const QByteArray body = M4ATagBytes::Body(AMeta, child);
        std::unique_ptr<TVexaAbstractTagField> item;
        bool read = false;
        if (IsTextKey(key)) {
            // Of several items of one text key the first counts.
            if (FindItem(key))
                continue;
            auto text = std::make_unique<TVexaM4ATextField>(key);
            read = text->LoadFromBody(body);
            item = std::move(text);
        } else if (IsIntegerKey(key)) {
            auto value = std::make_unique<TVexaM4AInt16Field>(key);
            read = value->LoadFromBody(body);
            item = std::move(value);
        } else if (IsTrackKey(key)) {
            auto track = std::make_unique<TVexaM4ATrackNumberField>(key);
            read = track->LoadFromBody(body);
            item = std::move(track);
        } else if (IsBooleanKey(key)) {
            auto flag = std::make_unique<TVexaM4ABooleanField>(key);
            read = flag->LoadFromBody(body);
            item = std::move(flag);
        } else if (IsPictureKey(key)) {
            auto covers = std::make_unique<TVexaM4APictureContainerAtom>(key);
            // A picture container counts as read whatever its load returns, so it never becomes a
            // raw item.
            covers->LoadFromBody(body);
            item = std::move(covers);
            read = true;
        }
        if (!read) {
            // Unknown, freeform, or a value that is not of its key's kind: kept as read.
            auto raw = std::make_unique<TVexaM4AUnkownField>(key);
            raw->LoadFromBody(body);
            item = std::move(raw);
        }
        // FTagList takes ownership of the field.
        FTagList << item.release();
    }
}

void TM4ATag::ConvertGenre()
{
    // A text genre already present wins, and a numeric genre then stays as it is.
    if (FindItem(kGenreText))
        return;
    for (qsizetype i = 0; i < FTagList.size(); ++i) {
        // Only the first numeric "gnre" item is looked at; the loop returns after it in every
        // case.
        const auto *genre = dynamic_cast<const TVexaM4AInt16Field *>(FTagList.at(i));
        if (!genre || genre->Key() != "gnre")
            continue;
        // Genre numbers count from 1; those outside the table stay numbers.
        const qint32 number = genre->Content();
        if (number < 1 || number > TGenreObject::mGenres + 1)
            return;
        // The text item is appended before the numeric one is removed; appending at the end leaves
        // index i pointing at the same field.
        FTagList << new TVexaM4ATextField(kGenreText, TGenreObject::Instance().GetGenreiTunes(number));
        delete FTagList.takeAt(i);
        return;
    }
}

QByteArray TM4ATag::MetaAtom(quint32 AFreeSize) const
{
    QByteArray items;
    QByteArray freeform;
    for (TVexaAbstractTagField *field : FTagList) {
        const TM4ATagItem *item = itemOf(field);
        if (!item)
            continue;
        // Freeform "----" items are gathered apart and written after all other items in the list.
        if (field->Key() == "----") {
            if (field->Exists())
                freeform += item->ItemAtom();
        } else if (field->Exists() || (field->Key() == "tmpo" && dynamic_cast<const TVexaM4AInt16Field *>(field))) {
            items += item->ItemAtom();
        }
    }
    QByteArray body;
    M4ATagBytes::AppendBE32(body, 0); // version and flags
    body += handlerAtom();
    // The other atoms go in front of the list, so that the free space stays
    // right behind it.
    for (const QByteArray &atom : FOtherAtoms)
        body += atom;
    body += M4ATagBytes::Atom("ilst", items + freeform);
    // The free atom's total size is AFreeSize, at least 8. A value of 100 gives an 8-byte header
    // and 92 zero bytes, and 1 to 7 give an empty 8-byte atom.
    if (AFreeSize != 0)
        body += M4ATagBytes::Atom("free", QByteArray(qsizetype(qMax<quint32>(AFreeSize, 8) - 8), '\0'));
    return M4ATagBytes::Atom("meta", body);
}

void TM4ATag::SaveToStream(QIODevice &AStream)
{
    QString reason;
    // A failed write throws EVexaAudioFile with the reason WriteAll reported.
    if (!FileGuards::WriteAll(AStream, MetaAtom(SaveFreeSize()), &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing M4A tag: %s"), {reason}));
}

QString TM4ATag::GetContentByKey(const QByteArray &AKey) const
{
    // Empty when the key has no field or the field is not an M4A item.
    if (const TM4ATagItem *item = itemOf(GetFieldByKey(AKey)))
        return item->DisplayText();
    return {};
}

qint32 TM4ATag::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    // -1 when the key has no field or its field is not an integer item.
    if (const auto *value = dynamic_cast<const TVexaM4AInt16Field *>(GetFieldByKey(AKey)))
        return value->Content();
    return -1;
}

TVexaAbstractTagField *TM4ATag::FindItem(const QByteArray &AKey) const
{
    // Returns the first field with the key, in list order.
    for (TVexaAbstractTagField *field : FTagList)
        if (field->Key() == AKey)
            return field;
    return nullptr;
}

void TM4ATag::DeleteItems(const QByteArray &AKey)
{
    // Going backwards keeps the indices still to visit valid after each takeAt; the removed fields
    // are deleted.
    for (qsizetype i = FTagList.size() - 1; i >= 0; --i)
        if (FTagList.at(i)->Key() == AKey)
            delete FTagList.takeAt(i);
}

void TM4ATag::PrepareForSave()
{
    // The links are refreshed once, after all keys are removed.
    for (const QByteArray &key : PreparedKeys())
        DeleteItems(key);
    M4AIterator()->UpdateFieldLinks();
}

void TM4ATag::ClearSubtracks()
{
    DeleteItems("sutr");
    M4AIterator()->UpdateFieldLinks();
}

void TM4ATag::Append(TVexaAbstractTagField *AField)
{
    FTagList << AField;
    // The list takes ownership of AField, and the links are refreshed at every append.
    M4AIterator()->UpdateFieldLinks();
}

void TM4ATag::AddText(const QByteArray &AName, const QString &AText)
{
    // Empty text adds no item.
    if (!AText.isEmpty())
        Append(new TVexaM4ATextField(AName, AText));
}

void TM4ATag::AddInteger(const QByteArray &AName, qint64 AValue, int AByteCount)
{
    // Values outside the qint32 range are clamped: 3000000000 becomes 2147483647.
    const qint64 value =
        qBound(qint64(std::numeric_limits<qint32>::min()), AValue, qint64(std::numeric_limits<qint32>::max()));
    Append(new TVexaM4AInt16Field(AName, qint32(value), AByteCount));
}

void TM4ATag::AddTrack(const QByteArray &AName, qint32 ACurrent, qint32 ATotal)
{
    Append(new TVexaM4ATrackNumberField(AName, ACurrent, ATotal));
}

void TM4ATag::AddBoolean(const QByteArray &AName, bool AValue)
{
    Append(new TVexaM4ABooleanField(AName, AValue));
}

void TM4ATag::SetPictureContentByKey(const QByteArray &AKey, const TVexaID3v2AttachedPictureField &APIC)
{
    auto covers = std::make_unique<TVexaM4APictureContainerAtom>(AKey);
    // The container owns the picture AddPicture returns. Each call appends a new container, even
    // when one with the key exists.
    covers->AddPicture(new TPictureDataAtom())->AssignFromAPIC(APIC);
    Append(covers.release());
}

void TM4ATag::AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    SetPictureContentByKey("covr", APIC);
}

void TM4ATag::PutCopyOf(const TVexaAbstractTagField &AField)
{
    if (const auto *picture = dynamic_cast<const TPictureDataAtom *>(&AField)) {
        // A picture is wrapped in a new container built without a key, and other M4A items are
        // cloned as they are. Fields of neither kind are not copied.
        auto covers = std::make_unique<TVexaM4APictureContainerAtom>();
        covers->AddPicture(picture->Clone());
        Append(covers.release());
    } else if (const auto *item = dynamic_cast<const TM4ATagItem *>(&AField)) {
        Append(item->CloneItem());
    }
}

bool TM4ATag::HasPictures() const
{
    return M4AIterator()->APICCount() > 0;
}
