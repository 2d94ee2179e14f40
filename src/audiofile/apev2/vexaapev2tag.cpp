/*
 * Reads and writes a whole APEv2 tag. LoadFromStream finds the footer at the given end, steps back
 * by its size to the optional header, and hands the bytes between them to ReadItems, which makes
 * picture or text fields. Fields live in FTagList, while the iterator keeps a second list of the
 * picture fields and the ratings parsed from "Dunmo_Rating" items. Every change to pictures in
 * FTagList must therefore be followed in the iterator's picture list. ToBytes writes only present
 * fields, between a new header and footer of version 2000.
 */
#include "vexaapev2tag.h"

#include "apev2item.h"
#include "apev2tagiterator.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "vexaape2imagefield.h"
#include "vexaape2textfield.h"
#include "vexaaudiofileapev2propertygetter.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace {
constexpr quint32 kHasHeader = 0x80000000u;
constexpr quint32 kHasFooter = 0x40000000u;
constexpr quint32 kIsHeader = 0x20000000u;
constexpr quint32 kReadOnly = 1u;

// 1000 is version 1, 2000 version 2; anything else leaves AVersion as it is.
void takeVersion(quint32 AField, qint32 &AVersion)
{
    if (AField == 1000)
        AVersion = 1;
    else if (AField == 2000)
        AVersion = 2;
}

// The block holds version 2000, then the size, count and flags; the remaining bytes stay zero.
QByteArray headerOrFooter(quint32 ASize, quint32 ACount, quint32 AFlags)
{
    QByteArray block("APETAGEX");
    block.resize(TVexaAPEv2Tag::kFooterSize, '\0');
    qToLittleEndian<quint32>(2000, block.data() + 8);
    qToLittleEndian<quint32>(ASize, block.data() + 12);
    qToLittleEndian<quint32>(ACount, block.data() + 16);
    qToLittleEndian<quint32>(AFlags, block.data() + 20);
    return block;
}
} // namespace

TVexaAPEv2Tag::TVexaAPEv2Tag() : TVexaAbstractTagClass(tkAPEv2)
{
    // The iterator is made first because the property getter is handed it.
    FTagIterator = std::make_unique<TAPEv2TagIterator>(&FTagList);
    FPropertyGetter = std::make_unique<TVexaAudioFileAPEv2PropertyGetter>(this, APEv2Iterator());
}

TAPEv2TagIterator *TVexaAPEv2Tag::APEv2Iterator() const
{
    // The constructor sets FTagIterator to a TAPEv2TagIterator, which is what this cast relies on.
    return static_cast<TAPEv2TagIterator *>(FTagIterator.get());
}

QString TVexaAPEv2Tag::GetVersion() const
{
    return Format(QStringLiteral("%d.%d"), {FMajVersion, FMinVersion});
}

qint64 TVexaAPEv2Tag::BytesInFile() const
{
    // The footer's size counts the items and the footer but not the header, so a header adds one
    // more block.
    return FExists ? qint64(FTagSize) + (FHasHeader ? kFooterSize : 0) : 0;
}

void TVexaAPEv2Tag::Clear()
{
    APEv2Iterator()->ClearAll();
    TVexaAbstractTagClass::Clear();
    FVersionMismatch = false;
    FValidFooter = false;
    FReadOnly = false;
    FHasHeader = false;
    FHasFooter = false;
    FNumberOfItems = 0;
    FTagSize = 0;
    FMajVersion = 0;
    FBadHeader = false;
}

void TVexaAPEv2Tag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                   TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Clear();
    // With soEnd, AOffset counts from the end: for a 10000-byte stream and AOffset -128, the tag
    // must end at 9872.
    const qint64 end = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    const qint64 footerStart = end - kFooterSize;
    if (footerStart < 0 || end > AStream.size() || !AStream.seek(footerStart))
        return;
    const QByteArray footer = AStream.read(kFooterSize);
    if (footer.size() != kFooterSize)
        return;
    FValidFooter = footer.startsWith("APETAGEX");
    if (!FValidFooter)
        return;
    const char *f = footer.constData();
    const quint32 footerVersion = qFromLittleEndian<quint32>(f + 8);
    FVersionMismatch = footerVersion != quint32(FMajVersion) * 1000;
    FTagSize = qFromLittleEndian<quint32>(f + 12);
    FNumberOfItems = qFromLittleEndian<quint32>(f + 16);
    quint32 flags = qFromLittleEndian<quint32>(f + 20);
    FHasHeader = flags & kHasHeader;
    FHasFooter = flags & kHasFooter;

    // A size that reaches before the start of the file, or is smaller than the
    // footer itself, cannot be a tag.
    const qint64 start = end - qint64(FTagSize) - (FHasHeader ? kFooterSize : 0);
    // FTagSize is zeroed so that no extent of an unread tag remains.
    if (FTagSize < quint32(kFooterSize) || start < 0 || !AStream.seek(start)) {
        FTagSize = 0;
        return;
    }
    qint64 itemsStart = start;
    if (FHasHeader) {
        const QByteArray header = AStream.read(kFooterSize);
        if (header.size() != kFooterSize || !header.startsWith("APETAGEX")) {
            // The offset points just past the bad header, and no items are read.
            FOffsetInStream = start + kFooterSize;
            FBadHeader = true;
            return;
        }
        const char *h = header.constData();
        takeVersion(qFromLittleEndian<quint32>(h + 8), FMajVersion);
        // The extent stays the footer's: it is what was found on disk.
        FNumberOfItems = qFromLittleEndian<quint32>(h + 16);
        flags = qFromLittleEndian<quint32>(h + 20);
        FHasHeader = flags & kHasHeader;
        FHasFooter = flags & kHasFooter;
        FReadOnly = flags & kReadOnly;
        itemsStart = start + kFooterSize;
    } else {
        takeVersion(footerVersion, FMajVersion);
        FReadOnly = flags & kReadOnly;
    }
    FOffsetInStream = start;
    // The items fill everything between the header (or the tag start) and the footer.
    const qint64 itemsSize = footerStart - itemsStart;
    QByteArray items;
    if (AStream.seek(itemsStart))
        items = AStream.read(itemsSize);
    if (items.size() != itemsSize) {
        FTagSize = 0;
        return;
    }
    // Ratings are parsed only after the items are loaded, since they come from the text fields.
    ReadItems(items);
    FExists = true;
    BuildRatingList();
}

void TVexaAPEv2Tag::ReadItems(const QByteArray &AItems)
{
    QBuffer buffer;
    buffer.setData(AItems);
    buffer.open(QIODevice::ReadOnly);
    // The item count from the footer or header caps the walk, and the walk also stops at the end
    // of the item bytes.
    for (quint32 n = 0; n < FNumberOfItems && !buffer.atEnd(); ++n) {
        const qint64 itemStart = buffer.pos();
        TAPE2ItemHeader header;
        // An item without its NUL, or one that runs past the tag, ends the list.
        if (!header.Read(buffer) || header.ValueLength > quint64(buffer.bytesAvailable()))
            break;
        // An empty or one-character key ends the list too.
        if (header.Key.size() <= 1)
            break;
        // A picture needs non-zero flags, a key naming a picture type, and a NUL inside the value,
        // which is looked at with peek.
        const bool picture = header.Flags != 0 && TVexaAPE2ImageField::PictureTypeOfKey(header.Key) >= 0 &&
                             buffer.peek(header.ValueLength).contains('\0');
        // The buffer goes back to the item's start, since each field's LoadFromStream reads the
        // head again and records its own offset.
        buffer.seek(itemStart);
        if (picture) {
            auto *image = new TVexaAPE2ImageField;
            if (!image->LoadFromStream(buffer, false)) {
                // A field that fails to load is freed and ends the walk; fields already read are
                // kept.
                delete image;
                break;
            }
            FTagList << image;
            APEv2Iterator()->AddAPICFrame(image);
        } else {
            // A picture value without a description's NUL stays a binary item.
            auto *text = new TVexaAPE2TextField;
            if (!text->LoadFromStream(buffer, false)) {
                delete text;
                break;
            }
            FTagList << text;
        }
    }
}

void TVexaAPEv2Tag::BuildRatingList()
{
    for (const TVexaAbstractTagField *field : std::as_const(FTagList)) {
        const auto *text = dynamic_cast<const TVexaAPE2TextField *>(field);
        // Only non-raw items whose key is exactly "Dunmo_Rating" are parsed, and every entry of
        // each is added in tag order.
        if (text && !text->IsRaw() && text->Key() == "Dunmo_Rating")
            for (const TAPERating &rating : TAPEv2TagIterator::ParseRatings(text->Content()))
                APEv2Iterator()->AddRating(rating);
    }
}

QByteArray TVexaAPEv2Tag::ToBytes() const
{
    QByteArray items;
    quint32 count = 0;
    for (const TVexaAbstractTagField *field : FTagList) {
        // Absent fields, such as empty text items or pictures of size 0, are left out and not
        // counted.
        if (!field->Exists())
            continue;
        if (const auto *image = dynamic_cast<const TVexaAPE2ImageField *>(field))
            items += image->ToBytes();
        else if (const auto *text = dynamic_cast<const TVexaAPE2TextField *>(field))
            items += text->ToBytes();
        else
            continue;
        ++count;
    }
    // The size counts the items and the footer but not the header, matching what LoadFromStream
    // reads back.
    const quint32 size = quint32(items.size() + kFooterSize);
    // The header carries the is-header flag; both blocks say a header is present.
    return headerOrFooter(size, count, kHasHeader | kIsHeader) + items + headerOrFooter(size, count, kHasHeader);
}

void TVexaAPEv2Tag::SaveToStream(QIODevice &AStream)
{
    QString reason;
    if (!FileGuards::WriteAll(AStream, ToBytes(), &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing APEv2 tag: %s"), {reason}));
}

qint32 TVexaAPEv2Tag::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    // -1 stands both for a missing field and for content that is not a number.
    if (GetFieldIndexByKey(AKey) < 0)
        return -1;
    // Track is read through GetTrack, so only its current part counts.
    if (AKey == "Track")
        return GetTrack().Current;
    return TVexaAudioFileHelper::StrToIntDef(GetContentByKey(AKey), -1);
}

TVexaAudioFileTrackRecord TVexaAPEv2Tag::GetTrack() const
{
    if (GetFieldIndexByKey("Track") < 0)
        return {};
    return TVexaAudioFileHelper::SplitTrack(GetContentByKey("Track"));
}

TVexaAudioFileTrackRecord TVexaAPEv2Tag::GetCD() const
{
    if (GetFieldIndexByKey("Dunmo_CD") < 0)
        return {};
    return TVexaAudioFileHelper::SplitTrack(GetContentByKey("Dunmo_CD"));
}

void TVexaAPEv2Tag::SetContentByKey(const QByteArray &AKey, const QString &AValue)
{
    if (TVexaAbstractTagField *field = GetFieldByKey(AKey)) {
        // An existing field of another class, such as a picture, is left unchanged.
        if (auto *text = dynamic_cast<TVexaAPE2TextField *>(field))
            text->SetValue(AValue);
        return;
    }
    // New keys are appended as text items at the end of the list.
    auto *text = new TVexaAPE2TextField(AKey);
    text->SetValue(AValue);
    FTagList << text;
}

TVexaAPE2ImageField *TVexaAPEv2Tag::AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    auto image = std::make_unique<TVexaAPE2ImageField>();
    // If the picture type has no key, this throws, and the unique_ptr frees the field before it is
    // listed.
    image->AssignFromAPIC(APIC);
    FTagList << image.get();
    APEv2Iterator()->AddAPICFrame(image.get());
    return image.release();
}

void TVexaAPEv2Tag::PutPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    const QByteArray key = TVexaAPE2ImageField::PictureTypeKey(APIC.PictureType());
    for (qsizetype i = 0; i < APEv2Iterator()->APICCount(); ++i) {
        TVexaAPE2ImageField *image = APEv2Iterator()->APIC(i);
        // The first picture with the same key, ignoring case, is overwritten in place. An empty
        // key matches nothing and leads to AddPictureFromAPIC, which throws.
        if (!key.isEmpty() && image->Key().compare(key, Qt::CaseInsensitive) == 0) {
            image->AssignFromAPIC(APIC);
            return;
        }
    }
    AddPictureFromAPIC(APIC);
}

void TVexaAPEv2Tag::PutCopyOf(const TVexaAbstractTagField &AField)
{
    TVexaAbstractTagField *copy = nullptr;
    if (const auto *image = dynamic_cast<const TVexaAPE2ImageField *>(&AField))
        copy = image->Clone();
    else if (const auto *text = dynamic_cast<const TVexaAPE2TextField *>(&AField))
        copy = text->Clone();
    else
        return;
    // The copy replaces the field with the same key and deletes that field's object; otherwise the
    // copy is appended.
    const qsizetype index = GetFieldIndexByKey(AField.Key());
    if (index >= 0) {
        delete FTagList.at(index);
        FTagList[index] = copy;
    } else {
        FTagList << copy;
    }
    // The picture list is rebuilt, so the iterator holds no pointer to the deleted field and sees
    // any new picture.
    UpdatePictureList();
}

void TVexaAPEv2Tag::UpdatePictureList()
{
    APEv2Iterator()->ClearPictures();
    for (TVexaAbstractTagField *field : std::as_const(FTagList))
        if (auto *image = dynamic_cast<TVexaAPE2ImageField *>(field))
            APEv2Iterator()->AddAPICFrame(image);
}
