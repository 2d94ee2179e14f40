/*
 * Reads an ASF header into memory, records where each of its objects and each object inside its
 * header extensions lies, and turns the Content Description, Extended Content Description,
 * Metadata and Metadata Library objects into one attribute list. Anything unreadable is kept as a
 * damage text by SetDamage, which keeps only the first one, and a non-empty damage text makes Save
 * refuse. BuildHeader uses Placement to sort each attribute into an object that can hold it,
 * rebuilds those objects where the old ones stood, copies every other object from the header read
 * and applies the objects given to SetHeaderObject. Save checks that the file still begins with
 * that header, then writes the new header and copies the rest through a QSaveFile.
 */
#include "asfattributestore.h"

#include "asfobjects.h"
#include "audiofile/containerrewrite.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <array>

using namespace ASF;

namespace {

using O = TASFAttributeObject;

// The largest value a 16-bit count or length field can hold; names, values and counts that must
// fit such a field are checked against it.
constexpr qsizetype kMax16 = 0xFFFF;

// The fields of the Content Description object, in their order.
const std::array<QString, 5> &ContentDescriptionNames()
{
    // The index of a name here is the index of its length field and of its string in the Content
    // Description object, both when reading and when writing.
    static const std::array<QString, 5> names = {QStringLiteral("Title"), QStringLiteral("Author"),
                                                 QStringLiteral("Copyright"), QStringLiteral("Description"),
                                                 QStringLiteral("Rating")};
    return names;
}

// Returns 0 to 4 for a field name, matched ignoring case ("title" gives 0), and -1 for any other
// name.
int ContentDescriptionIndex(const QString &AName)
{
    const auto &names = ContentDescriptionNames();
    for (int i = 0; i < int(names.size()); ++i)
        if (names[i].compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The stored type numbers of the Extended Content Description and Metadata
// objects against the numbering of the list.
constexpr TASFDataType kFromStored[] = {adtString, adtBinary, adtBool, adtDWord, adtQWord, adtWord, adtGUID};

// Looks up the stored number for a type in kFromStored: adtString gives 0 and adtDWord gives 3. A
// value that is not in the table gives 1, which is stored as binary.
quint16 StoredType(TASFDataType AType)
{
    for (quint16 i = 0; i < 7; ++i)
        if (kFromStored[i] == AType)
            return i;
    return 1;
}

} // namespace

QString TASFAttribute::Text() const
{
    return Utf16Text(Value);
}

// Builds the number from the first eight bytes at most, taking the last of them first so that byte
// 0 ends up lowest: the bytes 01 02 give 0x0201, and an empty value gives 0.
quint64 TASFAttribute::Number() const
{
    quint64 value = 0;
    for (qsizetype i = std::min<qsizetype>(Value.size(), 8) - 1; i >= 0; --i)
        value = (value << 8) | quint8(Value.at(i));
    return value;
}

// Only a Boolean that is asked for in another object than its own is rewritten. Its number becomes
// 0 or 1, written 4 bytes wide for the Extended Content Description and 2 bytes wide otherwise, so
// a 2-byte true from a Metadata object becomes 01 00 00 00.
QByteArray TASFAttribute::ValueFor(TASFAttributeObject AObject) const
{
    if (Type != adtBool || AObject == Object)
        return Value;
    const bool set = Number() != 0;
    return AObject == O::ExtendedContentDescription ? LE32(set) : LE16(set);
}

TASFAttribute TASFAttribute::String(const QString &AName, const QString &AText)
{
    // Object, Stream and Language keep their defaults: the Extended Content Description, stream 0
    // and language 0.
    TASFAttribute attribute;
    attribute.Name = AName;
    attribute.Type = adtString;
    attribute.Value = Utf16Bytes(AText);
    return attribute;
}

TASFAttribute TASFAttribute::Binary(const QString &AName, const QByteArray &ABytes)
{
    TASFAttribute attribute;
    attribute.Name = AName;
    attribute.Type = adtBinary;
    attribute.Value = ABytes;
    return attribute;
}

bool TASFAttributeStore::ReadFile(const QString &AFilename)
{
    QFile file(AFilename);
    // A special file, or one that cannot be opened, also empties the store, so no attributes of an
    // earlier file remain.
    if (FileGuards::IsSpecialFile(AFilename) || !file.open(QIODevice::ReadOnly)) {
        *this = TASFAttributeStore();
        return false;
    }
    return Read(file);
}

bool TASFAttributeStore::Read(QIODevice &ADevice)
{
    *this = TASFAttributeStore();
    TASFHeaderFrame frame;
    // Only a missing ASF header object returns false; every problem found after this point is
    // recorded as damage, and the method still returns true.
    if (!ReadHeaderObject(ADevice, kMaxHeaderSize, frame, FHeader))
        return false;
    FIsASF = true;
    FFileSize = ADevice.size();
    FDeclaredObjects = frame.HeaderObjects;
    // The declared size is compared with the smallest possible header object, with the 256 MiB
    // limit and with the bytes actually read into FHeader. Each case has its own damage text.
    if (frame.ObjectSize < quint64(kHeaderObjectSize))
        SetDamage(QStringLiteral("the header object is too small"));
    else if (frame.ObjectSize > quint64(kMaxHeaderSize))
        SetDamage(QStringLiteral("the header is larger than 256 MiB"));
    else if (frame.ObjectSize > quint64(FHeader.size()))
        SetDamage(QStringLiteral("the header runs past the end of the file"));
    ReadHeader(ADevice);
    return true;
}

void TASFAttributeStore::SetDamage(const QString &AText)
{
    if (FDamage.isEmpty())
        FDamage = AText;
}

void TASFAttributeStore::ReadHeader(QIODevice &ADevice)
{
    // Walks the objects from the end of the header object's fixed part to the end of the bytes
    // read and records GUID, offset and size for each of them.
    const bool whole = ForEachObject(FHeader, kHeaderObjectSize, FHeader.size(),
                                     [this](const TASFFrame &AFrame, qsizetype AOffset, qsizetype ASize) {
                                         FObjects << TObjectSpan{AFrame.IDGUID, AOffset, ASize};
                                         return true;
                                     });
    // The count is accepted when it equals the objects found, or the objects found without Marker
    // objects: nine objects including one Marker pass with a declared count of either 9 or 8.
    if (!whole)
        SetDamage(QStringLiteral("an object of the header is damaged"));
    else if (quint32(FObjects.size()) != FDeclaredObjects &&
             quint32(FObjects.size() -
                     std::count_if(FObjects.cbegin(), FObjects.cend(), [](const TObjectSpan &AObject) {
                         return AObject.Guid == QLatin1String(kMarkerObject);
                     })) != FDeclaredObjects)
        // Some muxers leave the Marker object out of the count; the objects
        // fill the header all the same, and the count written is right.
        SetDamage(QStringLiteral("the header's object count is wrong"));

    // The attributes run in the order of their objects, whatever the order of
    // the objects in the header.
    const auto each = [this](const char *AGuid, auto ARead) {
        for (const TObjectSpan &object : std::as_const(FObjects))
            if (object.Guid == QLatin1String(AGuid))
                ARead(object);
    };
    // The objects are read in the order Content Description, Extended Content Description, then
    // header extension, so the attribute list keeps this order whatever order the objects have in
    // the header.
    each(kContentDescriptionObject, [this](const TObjectSpan &AObject) { ReadContentDescription(AObject); });
    each(kExtendedContentDescriptionObject,
         [this](const TObjectSpan &AObject) { ReadExtendedContentDescription(AObject); });
    bool extension = false;
    // A second header extension is recorded as damage, but its objects are still read into
    // FExtensionObjects.
    each(kHeaderExtensionObject, [&](const TObjectSpan &AObject) {
        if (extension)
            SetDamage(QStringLiteral("the header holds two header extensions"));
        extension = true;
        ReadHeaderExtension(AObject);
    });
    // The Metadata objects of all header extensions are read before any Metadata Library object.
    for (const auto kind : {O::Metadata, O::MetadataLibrary})
        for (const TObjectSpan &object : std::as_const(FExtensionObjects))
            if (object.Guid == QLatin1String(kind == O::Metadata ? kMetadataObject : kMetadataLibraryObject))
                ReadMetadata(object, kind);

    // The data object follows the header.
    if (FDamage.isEmpty()) {
        // This check runs only when the header is otherwise whole. The 16 bytes at the header's
        // end must be the Data object's GUID; a failed seek or a short read leaves bytes that do
        // not match.
        const qint64 end = FHeader.size();
        QByteArray next;
        if (ADevice.seek(end))
            next = ADevice.read(16);
        if (GuidText(next) != QLatin1String(kDataObject))
            SetDamage(QStringLiteral("no data object follows the header"));
    }
}

void TASFAttributeStore::ReadHeaderExtension(const TObjectSpan &AObject)
{
    // The reader is bounded to the object's body, after its object header, so no field can be read
    // past the object's end.
    TByteReader reader(FHeader, AObject.Offset + kObjectHeaderSize, AObject.Offset + AObject.Size);
    const std::optional<QByteArray> reserved = reader.Bytes(16);
    const std::optional<quint16> reserved2 = reader.U16();
    const std::optional<quint32> size = reader.U32();
    // A data size that differs from the bytes left is recorded as damage, but reading goes on.
    // Only a missing size field stops it.
    if (!size || *size != quint64(reader.Left())) {
        SetDamage(QStringLiteral("the header extension is damaged"));
        if (!size)
            return;
    }
    Q_UNUSED(reserved);
    Q_UNUSED(reserved2);
    const qsizetype from = reader.Pos();
    // The inner objects are read over the smaller of the declared size and the bytes left, so a
    // declared 100 bytes with 80 left reads 80 bytes.
    const qsizetype to = from + std::min<qsizetype>(*size, reader.Left());
    const bool whole =
        ForEachObject(FHeader, from, to, [this](const TASFFrame &AFrame, qsizetype AOffset, qsizetype ASize) {
            FExtensionObjects << TObjectSpan{AFrame.IDGUID, AOffset, ASize};
            return true;
        });
    if (!whole)
        SetDamage(QStringLiteral("an object of the header extension is damaged"));
}

void TASFAttributeStore::ReadContentDescription(const TObjectSpan &AObject)
{
    TByteReader reader(FHeader, AObject.Offset + kObjectHeaderSize, AObject.Offset + AObject.Size);
    std::array<quint16, 5> lengths{};
    // All five 16-bit lengths come before any string. If a length or a string is cut short,
    // reading stops with damage, and the fields already read are kept.
    for (quint16 &length : lengths) {
        const std::optional<quint16> value = reader.U16();
        if (!value)
            return SetDamage(QStringLiteral("the content description is damaged"));
        length = *value;
    }
    for (int i = 0; i < 5; ++i) {
        const std::optional<QByteArray> bytes = reader.Bytes(lengths[i]);
        if (!bytes)
            return SetDamage(QStringLiteral("the content description is damaged"));
        // A field whose text is empty yields no attribute at all.
        if (Utf16Text(*bytes).isEmpty())
            continue;
        TASFAttribute attribute;
        attribute.Name = ContentDescriptionNames()[i];
        attribute.Type = adtString;
        attribute.Value = *bytes;
        attribute.Object = O::ContentDescription;
        FAttributes << attribute;
    }
}

void TASFAttributeStore::ReadExtendedContentDescription(const TObjectSpan &AObject)
{
    TByteReader reader(FHeader, AObject.Offset + kObjectHeaderSize, AObject.Offset + AObject.Size);
    const std::optional<quint16> count = reader.U16();
    // Each record holds a name length, the name, a type, a value length and the value. Each field
    // is read only if the one before it was read, and a name length with an odd number of bytes
    // counts as a failure.
    for (quint16 i = 0; count && i < *count; ++i) {
        const std::optional<quint16> nameLength = reader.U16();
        const std::optional<QByteArray> name =
            nameLength && *nameLength % 2 == 0 ? reader.Bytes(*nameLength) : std::nullopt;
        const std::optional<quint16> type = name ? reader.U16() : std::nullopt;
        const std::optional<quint16> length = type ? reader.U16() : std::nullopt;
        const std::optional<QByteArray> value = length ? reader.Bytes(*length) : std::nullopt;
        // A stored type above 5 is damage in this object, so a GUID value (stored type 6) is not
        // accepted here. On any failure the records read before it stay in the list.
        if (!value || *type > 5)
            return SetDamage(QStringLiteral("the extended content description is damaged"));
        TASFAttribute attribute;
        attribute.Name = Utf16Text(*name);
        attribute.Type = kFromStored[*type];
        attribute.Value = *value;
        attribute.Object = O::ExtendedContentDescription;
        FAttributes << attribute;
    }
    if (!count)
        SetDamage(QStringLiteral("the extended content description is damaged"));
}

void TASFAttributeStore::ReadMetadata(const TObjectSpan &AObject, TASFAttributeObject AKind)
{
    TByteReader reader(FHeader, AObject.Offset + kObjectHeaderSize, AObject.Offset + AObject.Size);
    const std::optional<quint16> count = reader.U16();
    // The Metadata records put language, stream, name length, type and a 32-bit value length
    // before the name and the value. All seven stored types are accepted.
    for (quint16 i = 0; count && i < *count; ++i) {
        const std::optional<quint16> language = reader.U16();
        const std::optional<quint16> stream = language ? reader.U16() : std::nullopt;
        const std::optional<quint16> nameLength = stream ? reader.U16() : std::nullopt;
        const std::optional<quint16> type = nameLength ? reader.U16() : std::nullopt;
        const std::optional<quint32> length = type ? reader.U32() : std::nullopt;
        const std::optional<QByteArray> name =
            length && *nameLength % 2 == 0 ? reader.Bytes(*nameLength) : std::nullopt;
        const std::optional<QByteArray> value = name ? reader.Bytes(qsizetype(*length)) : std::nullopt;
        if (!value || *type > 6)
            return SetDamage(QStringLiteral("a metadata object is damaged"));
        TASFAttribute attribute;
        attribute.Name = Utf16Text(*name);
        attribute.Type = kFromStored[*type];
        attribute.Value = *value;
        attribute.Object = AKind;
        // Stream and language are kept so that BuildHeader can write them back and Placement can
        // take them into account.
        attribute.Stream = *stream;
        attribute.Language = *language;
        FAttributes << attribute;
    }
    if (!count)
        SetDamage(QStringLiteral("a metadata object is damaged"));
}

void TASFAttributeStore::Remove(const QString &AName)
{
    FAttributes.removeIf(
        [&AName](const TASFAttribute &AAttribute) { return AAttribute.Name.compare(AName, Qt::CaseInsensitive) == 0; });
}

void TASFAttributeStore::SetString(const QString &AName, const QString &AText)
{
    // The first attribute of the name gives the new one its object, stream and language; every
    // attribute of the name is then removed.
    TASFAttribute attribute = TASFAttribute::String(AName, AText);
    qsizetype at = -1;
    for (qsizetype i = 0; i < FAttributes.size(); ++i) {
        const TASFAttribute &old = FAttributes.at(i);
        if (old.Name.compare(AName, Qt::CaseInsensitive) != 0)
            continue;
        if (at < 0) {
            at = i;
            attribute.Object = old.Object;
            attribute.Stream = old.Stream;
            attribute.Language = old.Language;
        }
    }
    Remove(AName);
    if (AText.isEmpty())
        return;
    // A new name that is one of the Content Description fields is put into that object; any other
    // new name keeps the Extended Content Description default.
    if (at < 0 && ContentDescriptionIndex(AName) >= 0)
        attribute.Object = O::ContentDescription;
    if (at < 0)
        FAttributes << attribute;
    else
        FAttributes.insert(std::min(at, FAttributes.size()), attribute);
}

TASFAttributeObject TASFAttributeStore::Placement(const TASFAttribute &AAttribute, bool AContentDescriptionTaken)
{
    // The name's length in UTF-16 bytes with its terminator: "Title" takes (5 + 1) * 2 = 12 bytes.
    const qsizetype nameBytes = (AAttribute.Name.size() + 1) * 2;
    const bool plain = AAttribute.Stream == 0 && AAttribute.Language == 0;
    // The objects are tried from the most restricted to the least restricted. The Content
    // Description takes only a plain string with one of its field names, a field that is still
    // free and a value of at most 65,535 bytes.
    if (AAttribute.Object == O::ContentDescription && !AContentDescriptionTaken && AAttribute.Type == adtString &&
        plain && ContentDescriptionIndex(AAttribute.Name) >= 0 && AAttribute.Value.size() <= kMax16)
        return O::ContentDescription;
    // The Extended Content Description takes attributes that came from either description object,
    // carry no stream or language, are not GUIDs, and whose name and value each fit 16 bits.
    if ((AAttribute.Object == O::ContentDescription || AAttribute.Object == O::ExtendedContentDescription) && plain &&
        AAttribute.Type != adtGUID && nameBytes <= kMax16 &&
        AAttribute.ValueFor(O::ExtendedContentDescription).size() <= kMax16)
        return O::ExtendedContentDescription;
    // The Metadata object holds values of a stream up to 64 KiB.
    if (AAttribute.Object == O::Metadata && AAttribute.Language == 0 && AAttribute.Type != adtGUID &&
        AAttribute.ValueFor(O::Metadata).size() <= kMax16)
        return O::Metadata;
    // The Metadata Library is the last resort and is not checked against any limit here.
    return O::MetadataLibrary;
}

QByteArray TASFAttributeStore::BuildHeader(qint64 ARestSize) const
{
    // Each attribute to the object that holds it; the Content Description
    // holds one of each of its fields.
    std::array<QByteArray, 5> description{};
    std::array<bool, 5> described{};
    QList<TASFAttribute> extended, metadata, library;
    for (const TASFAttribute &attribute : FAttributes) {
        const int index = ContentDescriptionIndex(attribute.Name);
        // Every object stores the name's byte length in 16 bits, so a longer name throws before
        // anything is built.
        if ((attribute.Name.size() + 1) * 2 > kMax16)
            throw EVexaAudioFile(QStringLiteral("An ASF attribute name is longer than 32,767 characters"));
        // A second attribute for a Content Description field finds that field taken and moves on,
        // usually to the Extended Content Description.
        switch (Placement(attribute, index >= 0 && described[size_t(index)])) {
        case O::ContentDescription:
            described[size_t(index)] = true;
            description[size_t(index)] = attribute.Value;
            break;
        case O::ExtendedContentDescription:
            extended << attribute;
            break;
        case O::Metadata:
            metadata << attribute;
            break;
        case O::MetadataLibrary:
            library << attribute;
            break;
        }
    }
    // Each of these objects stores its attribute count in 16 bits.
    for (const QList<TASFAttribute> *list : {&extended, &metadata, &library})
        if (list->size() > kMax16)
            throw EVexaAudioFile(QStringLiteral("More than 65,535 ASF attributes in one object"));

    QByteArray cd;
    // The Content Description is written only when at least one field is placed. Fields with no
    // attribute get length 0, and all five lengths come before all five strings, as they are read.
    if (std::any_of(described.begin(), described.end(), [](bool ASet) { return ASet; })) {
        QByteArray body;
        for (const QByteArray &value : description)
            body += LE16(quint16(value.size()));
        for (const QByteArray &value : description)
            body += value;
        cd = Object(kContentDescriptionObject, body);
    }
    QByteArray ecd;
    if (!extended.isEmpty()) {
        // Each record is written in the layout that ReadExtendedContentDescription reads; a
        // Boolean's value is widened by ValueFor.
        QByteArray body = LE16(quint16(extended.size()));
        for (const TASFAttribute &attribute : extended) {
            const QByteArray name = Utf16Bytes(attribute.Name);
            const QByteArray value = attribute.ValueFor(O::ExtendedContentDescription);
            body += LE16(quint16(name.size())) + name + LE16(StoredType(attribute.Type)) + LE16(quint16(value.size())) +
                    value;
        }
        ecd = Object(kExtendedContentDescriptionObject, body);
    }
    const auto metadataObject = [](const QList<TASFAttribute> &AList, TASFAttributeObject AKind) {
        if (AList.isEmpty())
            return QByteArray();
        QByteArray body = LE16(quint16(AList.size()));
        for (const TASFAttribute &attribute : AList) {
            const QByteArray name = Utf16Bytes(attribute.Name);
            const QByteArray value = attribute.ValueFor(AKind);
            if (quint64(value.size()) > 0xFFFFFFFFu)
                throw EVexaAudioFile(QStringLiteral("An ASF attribute value is larger than 4 GiB"));
            // The record layout is the same one that ReadMetadata reads.
            body += LE16(attribute.Language) + LE16(attribute.Stream) + LE16(quint16(name.size())) +
                    LE16(StoredType(attribute.Type)) + LE32(quint32(value.size())) + name + value;
        }
        return Object(AKind == O::Metadata ? kMetadataObject : kMetadataLibraryObject, body);
    };
    const QByteArray md = metadataObject(metadata, O::Metadata);
    const QByteArray ml = metadataObject(library, O::MetadataLibrary);

    // The header extension: its other objects stay; the metadata objects take
    // the place of the first old ones, or go last.
    const auto span = [this](const TObjectSpan &AObject) { return FHeader.mid(AObject.Offset, AObject.Size); };
    // The other objects of the header extensions are copied byte for byte. Each rebuilt metadata
    // object takes the place of the first old one of its kind, and later old ones are dropped; a
    // list with no attributes adds no object.
    QByteArray extensionData;
    bool mdPlaced = false, mlPlaced = false;
    for (const TObjectSpan &object : FExtensionObjects) {
        if (object.Guid == QLatin1String(kMetadataObject)) {
            if (!mdPlaced)
                extensionData += md;
            mdPlaced = true;
        } else if (object.Guid == QLatin1String(kMetadataLibraryObject)) {
            if (!mlPlaced)
                extensionData += ml;
            mlPlaced = true;
        } else {
            extensionData += span(object);
        }
    }
    // A metadata object that had no old object to replace goes at the end.
    if (!mdPlaced)
        extensionData += md;
    if (!mlPlaced)
        extensionData += ml;
    // The header extension is always written, even with no data: the reserved GUID, the 16-bit
    // value 6, the 32-bit data size and then the data.
    const QByteArray he = Object(kHeaderExtensionObject, GuidBytes(kHeaderExtensionReserved) + LE16(6) +
                                                             LE32(quint32(extensionData.size())) + extensionData);

    QList<QByteArray> objects;
    bool cdPlaced = false, ecdPlaced = false, hePlaced = false;
    qsizetype filePropertiesAt = -1;
    QStringList placedReplacements;
    // Each rebuilt object and each SetHeaderObject replacement takes the slot of the first old
    // object with its GUID, later ones are dropped, and an empty object leaves its slot empty. All
    // other objects are copied unchanged.
    for (const TObjectSpan &object : FObjects) {
        if (object.Guid == QLatin1String(kContentDescriptionObject)) {
            if (!cdPlaced && !cd.isEmpty())
                objects << cd;
            cdPlaced = true;
        } else if (object.Guid == QLatin1String(kExtendedContentDescriptionObject)) {
            if (!ecdPlaced && !ecd.isEmpty())
                objects << ecd;
            ecdPlaced = true;
        } else if (object.Guid == QLatin1String(kHeaderExtensionObject)) {
            if (!hePlaced)
                objects << he;
            hePlaced = true;
        } else if (const auto replaced =
                       std::find_if(FReplacedObjects.cbegin(), FReplacedObjects.cend(),
                                    [&object](const auto &AReplaced) { return AReplaced.first == object.Guid; });
                   replaced != FReplacedObjects.cend()) {
            if (!placedReplacements.contains(object.Guid) && !replaced->second.isEmpty())
                objects << replaced->second;
            placedReplacements << object.Guid;
        } else {
            // The position of the first File Properties object is noted, so its file size can be
            // corrected once the new header's size is known.
            if (object.Guid == QLatin1String(kFilePropertiesObject) && filePropertiesAt < 0)
                filePropertiesAt = objects.size();
            objects << span(object);
        }
    }
    // Replacements whose GUID had no old object come after all the others, followed by the header
    // extension and the description objects that had no slot.
    for (const auto &replaced : FReplacedObjects)
        if (!placedReplacements.contains(replaced.first) && !replaced.second.isEmpty())
            objects << replaced.second;
    if (!hePlaced)
        objects << he;
    if (!cdPlaced && !cd.isEmpty())
        objects << cd;
    if (!ecdPlaced && !ecd.isEmpty())
        objects << ecd;

    // The header's size is the header object's fixed part plus every object that goes into it.
    qint64 size = kHeaderObjectSize;
    for (const QByteArray &object : std::as_const(objects))
        size += object.size();
    // The file size in the File Properties object follows the new header.
    if (filePropertiesAt >= 0 && objects[filePropertiesAt].size() >= kObjectHeaderSize + 16 + 8)
        objects[filePropertiesAt].replace(kObjectHeaderSize + 16, 8, LE64(quint64(size + ARestSize)));

    // The GUID, the 64-bit size and the 32-bit object count are written anew; the two bytes at
    // offsets 28 and 29 of the old header are copied unchanged.
    QByteArray header =
        GuidBytes(kHeaderObject) + LE64(quint64(size)) + LE32(quint32(objects.size())) + FHeader.mid(28, 2);
    for (const QByteArray &object : std::as_const(objects))
        header += object;
    return header;
}

QByteArray TASFAttributeStore::HeaderObject(const char *AGuid) const
{
    // This always returns the object as it was read; a replacement given to SetHeaderObject is not
    // seen here.
    for (const TObjectSpan &object : FObjects)
        if (object.Guid == QLatin1String(AGuid))
            return FHeader.mid(object.Offset, object.Size);
    return {};
}

void TASFAttributeStore::SetHeaderObject(const char *AGuid, const QByteArray &AObject)
{
    const QString guid = QString::fromLatin1(AGuid);
    // A later call for the same GUID replaces the earlier one. The change shows only in
    // BuildHeader.
    FReplacedObjects.removeIf([&guid](const auto &AReplaced) { return AReplaced.first == guid; });
    FReplacedObjects << qMakePair(guid, AObject);
}

void TASFAttributeStore::Save(const QString &AFilename) const
{
    const TContainerRewrite rewrite(AFilename, QStringLiteral("WMA"));
    // A store that holds no ASF header, or one with recorded damage, is refused before the file is
    // opened.
    if (!FIsASF)
        rewrite.FailWrite(QStringLiteral("it is no ASF file"));
    if (!FDamage.isEmpty())
        rewrite.FailWrite(FDamage);
    QFile source(AFilename);
    if (FileGuards::IsSpecialFile(AFilename))
        rewrite.FailRead(QStringLiteral("not a regular file"));
    if (!source.open(QIODevice::ReadOnly))
        rewrite.FailRead(source.errorString());
    // The file must still begin with the header that was read.
    if (source.size() != FFileSize || source.read(FHeader.size()) != FHeader)
        rewrite.FailWrite(QStringLiteral("the file changed since its tags were read"));
    // The bytes behind the header, which are passed on so the File Properties object gets the
    // total file size.
    const qint64 rest = FFileSize - FHeader.size();
    const QByteArray header = BuildHeader(rest);

    // QSaveFile writes to a temporary file. With the direct-write fallback turned off, the
    // original is replaced only by commit.
    QSaveFile target(AFilename);
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        rewrite.FailWrite(target.errorString());
    rewrite.Write(target, header);
    // Copies everything behind the old header unchanged, starting at the old header's end.
    rewrite.CopyRange(source, target, FHeader.size(), rest);
    source.close();
    if (!target.commit())
        rewrite.FailWrite(FileGuards::DeviceErrorText(target));
}
