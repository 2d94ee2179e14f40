/*
 * Holds a WMA file's attributes as owned TWMAAttributeInternal records, loaded from a
 * TASFAttributeStore. Each typed value is copied into the matching member, and pictures and user
 * texts are parsed into ID3v2-style fields. Edits change only this list, while recording which
 * names were set or removed and whether the pictures changed. ApplyChanges then reads the file
 * again into a new store, applies only those records and saves it; ClearAllTags works on the file
 * without the list. Names match ignoring case, except for the exact "WM/Picture" and "WM/Text"
 * checks in Load, ClearAPIC and AddPictureFromAPIC.
 */
#include "wmamanagermanaged.h"

#include "asfobjects.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

#include <QIODevice>

#include <algorithm>

using namespace ASF;

namespace {

bool SameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// UTF-16LE text from the reader's position up to and past its NUL character.
std::optional<QString> TerminatedText(TByteReader &AReader)
{
    QByteArray bytes;
    for (;;) {
        const std::optional<quint16> unit = AReader.U16();
        // When U16 yields nothing, the whole text counts as absent rather than cut short.
        if (!unit)
            return std::nullopt;
        if (*unit == 0)
            return Utf16Text(bytes);
        // Each unit is turned back into two little-endian bytes so that Utf16Text can decode the
        // collected run.
        bytes += LE16(*unit);
    }
}

} // namespace

const QString TWMAManagerManaged::kPicture = QStringLiteral("WM/Picture");
const QString TWMAManagerManaged::kUserText = QStringLiteral("WM/Text");

TWMAAttributeInternal::TWMAAttributeInternal() = default;
TWMAAttributeInternal::~TWMAAttributeInternal() = default;

TWMAManagerManaged::TWMAManagerManaged() = default;
TWMAManagerManaged::~TWMAManagerManaged() = default;

const QStringList &TWMAManagerManaged::TechnicalNames()
{
    static const QStringList names = {QStringLiteral("IsVBR"),          QStringLiteral("WMFSDKVersion"),
                                      QStringLiteral("WMFSDKNeeded"),   QStringLiteral("Is_Protected"),
                                      QStringLiteral("Bitrate"),        QStringLiteral("Duration"),
                                      QStringLiteral("FileSize"),       QStringLiteral("VBR Peak"),
                                      QStringLiteral("Buffer Average"), QStringLiteral("DeviceConformanceTemplate"),
                                      QStringLiteral("WM/Codec"),       QStringLiteral("Seekable"),
                                      QStringLiteral("Stridable"),      QStringLiteral("Broadcast"),
                                      QStringLiteral("Is_Trusted"),     QStringLiteral("HasAudio"),
                                      QStringLiteral("HasVideo")};
    return names;
}

bool TWMAManagerManaged::ReadFile(const QString &AFilename)
{
    TASFAttributeStore store;
    store.ReadFile(AFilename);
    return Load(store);
}

bool TWMAManagerManaged::ReadStream(QIODevice &AStream)
{
    TASFAttributeStore store;
    store.Read(AStream);
    return Load(store);
}

bool TWMAManagerManaged::Load(const TASFAttributeStore &AStore)
{
    // Every list and marker is reset, so a second load does not mix with the first.
    FFirstPicture = -1;
    FFirstTXXX = -1;
    FAttributeList.clear();
    FChanged.clear();
    FRemoved.clear();
    FPicturesChanged = false;
    FDamage = AStore.Damage();
    for (const TASFAttribute &attribute : AStore.Attributes()) {
        auto item = std::make_unique<TWMAAttributeInternal>();
        item->Name = attribute.Name.trimmed();
        item->DataType = attribute.Type;
        switch (attribute.Type) {
        case adtString:
            item->StringContent = attribute.Text();
            break;
        case adtDWord:
        case adtWord:
            // Word and DWord values fill both integer members. A QWord is also narrowed to 32
            // bits, so 0x100000001 gives IntegerContent 1.
            item->IntegerContent = quint32(attribute.Number());
            item->QWordContent = item->IntegerContent;
            break;
        case adtQWord:
            item->QWordContent = attribute.Number();
            item->IntegerContent = quint32(item->QWordContent);
            break;
        case adtBool:
            item->BooleanContent = attribute.Number() != 0;
            break;
        case adtGUID:
            item->GUIDText = GuidText(attribute.Value);
            break;
        case adtBinary:
            item->BinarySize = attribute.Value.size();
            break;
        }
        // This is the index the item will get once pushed, and it is used for the first-picture
        // and first-text markers.
        const int index = int(FAttributeList.size());
        // A numeric track number is listed as its text.
        if (SameName(item->Name, QStringLiteral("WM/TrackNumber")) && item->DataType == adtDWord) {
            // For example, DWord 7 becomes the string "7" with both number members zeroed, so
            // readers see only text.
            item->DataType = adtString;
            item->StringContent = QString::number(item->IntegerContent);
            item->IntegerContent = 0;
            item->QWordContent = 0;
        } else if (item->Name == kPicture) {
            if (FFirstPicture < 0)
                FFirstPicture = index;
            item->APIC = std::make_unique<TVexaID3v2AttachedPictureField>();
            // A non-binary value, or one that fails to parse, still gets an emptied picture
            // object, so the item keeps its place in the list.
            if (attribute.Type != adtBinary || !ParsePicture(attribute.Value, *item->APIC))
                item->APIC->Clear();
        } else if (item->Name == kUserText) {
            if (FFirstTXXX < 0)
                FFirstTXXX = index;
            item->TXXX = std::make_unique<TVexaID3v2TXXXWXXXField>(QByteArrayLiteral("TXXX"));
            if (attribute.Type != adtBinary || !ParseUserText(attribute.Value, *item->TXXX))
                item->TXXX->Clear();
        }
        FAttributeList.push_back(std::move(item));
    }
    // Returns true only when at least one attribute was read; damage alone does not make it false.
    return !FAttributeList.empty();
}

bool TWMAManagerManaged::ParsePicture(const QByteArray &AValue, TVexaID3v2AttachedPictureField &APIC)
{
    TByteReader reader(AValue);
    // Each step runs only when the one before succeeded. The first step that yields nothing leaves
    // data empty, and the function returns false without touching APIC.
    const std::optional<QByteArray> type = reader.Bytes(1);
    const std::optional<quint32> length = type ? reader.U32() : std::nullopt;
    const std::optional<QString> mime = length ? TerminatedText(reader) : std::nullopt;
    const std::optional<QString> description = mime ? TerminatedText(reader) : std::nullopt;
    // The data length comes from the value's own 32-bit field, not from the bytes that remain, so
    // any trailing bytes are ignored.
    const std::optional<QByteArray> data = description ? reader.Bytes(qsizetype(*length)) : std::nullopt;
    if (!data)
        return false;
    APIC.SetPictureType(quint8(type->at(0)));
    // The MIME type is stored as Latin-1 bytes.
    APIC.SetMIMEType(mime->toLatin1());
    APIC.SetDescription(*description);
    APIC.SetData(*data);
    return true;
}

QByteArray TWMAManagerManaged::BuildPicture(const TVexaID3v2AttachedPictureField &APIC)
{
    const QByteArray data = APIC.Data();
    // The fields are written in the order ParsePicture reads them: one type byte, a 32-bit
    // little-endian length, the MIME type, the description and then the data.
    return QByteArray(1, char(APIC.PictureType())) + LE32(quint32(data.size())) +
           Utf16Bytes(QString::fromLatin1(APIC.MIMEType())) + Utf16Bytes(APIC.Description()) + data;
}

bool TWMAManagerManaged::ParseUserText(const QByteArray &AValue, TVexaID3v2TXXXWXXXField &ATXXX)
{
    TByteReader reader(AValue);
    const std::optional<QString> description = TerminatedText(reader);
    if (!description)
        return false;
    // The text's terminator may be missing.
    ATXXX.SetDescription(*description);
    // The text is everything after the description's terminator, decoded as UTF-16.
    ATXXX.SetContent(Utf16Text(AValue.mid(reader.Pos())));
    return true;
}

void TWMAManagerManaged::ClearAllTags(const QString &AFilename)
{
    TASFAttributeStore store;
    // Fails before changing anything when the header cannot be read.
    if (!store.ReadFile(AFilename))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the ASF header of %s"), {AFilename}));
    const qsizetype before = store.Attributes().size();
    // The attributes of a stream and those describing the encoding stay.
    store.RemoveIf([](const TASFAttribute &AAttribute) {
        // Removes attributes tied to no stream (stream 0) whose trimmed name is not technical,
        // comparing names ignoring case.
        return AAttribute.Stream == 0 && !TechnicalNames().contains(AAttribute.Name.trimmed(), Qt::CaseInsensitive);
    });
    // The file is saved only when something was removed, so a file with nothing to clear is not
    // written.
    if (store.Attributes().size() != before)
        store.Save(AFilename);
}

void TWMAManagerManaged::ClearAPIC()
{
    // Marks the pictures as changed, so ApplyChanges replaces the file's pictures with those of
    // the now picture-free list, which removes them all.
    FPicturesChanged = true;
    std::erase_if(FAttributeList, [](const auto &AItem) { return AItem->Name == kPicture; });
    FFirstPicture = -1;
}

TWMAAttributeInternal *TWMAManagerManaged::GetAttributeByName(const QString &AName) const
{
    for (const auto &item : FAttributeList)
        if (SameName(item->Name, AName))
            return item.get();
    return nullptr;
}

void TWMAManagerManaged::AddStringAttribute(const QString &AName, const QString &AContent)
{
    // The name is recorded as set even when only an existing value changes. An existing item keeps
    // its data type, and ApplyChanges writes only string-typed items.
    if (!FChanged.contains(AName, Qt::CaseInsensitive))
        FChanged << AName;
    if (TWMAAttributeInternal *item = GetAttributeByName(AName)) {
        item->StringContent = AContent;
        return;
    }
    auto item = std::make_unique<TWMAAttributeInternal>();
    item->Name = AName;
    item->StringContent = AContent;
    FAttributeList.push_back(std::move(item));
}

void TWMAManagerManaged::UpdateItem(const QString &AName, const QString &AContent)
{
    // Empty content removes the attributes instead of storing an empty string.
    if (AContent.isEmpty())
        return RemoveAttribute(AName);
    bool found = false;
    // Unlike AddStringAttribute, this updates every item of the name, not just the first.
    for (const auto &item : FAttributeList) {
        if (!SameName(item->Name, AName))
            continue;
        // A value written as text is a string attribute, whatever it was.
        if (!FChanged.contains(AName, Qt::CaseInsensitive))
            FChanged << AName;
        item->DataType = adtString;
        item->StringContent = AContent;
        found = true;
    }
    if (!found)
        AddStringAttribute(AName, AContent);
}

void TWMAManagerManaged::RemoveAttribute(const QString &AName)
{
    std::erase_if(FAttributeList, [&AName](const auto &AItem) { return SameName(AItem->Name, AName); });
    // The name is recorded so that ApplyChanges removes it from the file, unless it was added
    // again later.
    if (!FRemoved.contains(AName, Qt::CaseInsensitive))
        FRemoved << AName;
    // The first indices follow the list.
    FFirstPicture = GetFirstPictureIndex();
    FFirstTXXX = GetFirstTXXXIndex();
}

void TWMAManagerManaged::AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    FPicturesChanged = true;
    auto item = std::make_unique<TWMAAttributeInternal>();
    item->Name = kPicture;
    item->DataType = adtBinary;
    item->APIC = std::make_unique<TVexaID3v2AttachedPictureField>();
    item->APIC->AssignFromAPIC(APIC);
    if (FFirstPicture < 0)
        FFirstPicture = int(FAttributeList.size());
    FAttributeList.push_back(std::move(item));
}

void TWMAManagerManaged::ApplyChanges(const QString &AFilename) const
{
    TASFAttributeStore store;
    if (!store.ReadFile(AFilename))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the ASF header of %s"), {AFilename}));
    // A damaged header stops the write before anything is removed or saved.
    if (!store.Damage().isEmpty())
        throw EVexaAudioFile(Format(QStringLiteral("Cannot write WMA tags into %s: %s"), {AFilename, store.Damage()}));
    store.Remove(QStringLiteral("WM/Track"));
    // These names are dropped from the file when the list no longer holds them.
    for (const char *name : {"Dunmo/Rating", "Dunmo/Obscure", "Dunmo/Quality", "Dunmo/ReleaseType"})
        if (!AttributeExists(QString::fromLatin1(name)))
            store.Remove(QString::fromLatin1(name));
    // A name that was removed and then set again is still in the list, so it is kept.
    for (const QString &name : FRemoved)
        if (!AttributeExists(name))
            store.Remove(name);
    // The names set, and those always written as listed.
    QStringList written = FChanged;
    for (const char *name : {"WM/TrackNumber", "Dunmo/ReleaseYear"})
        if (!written.contains(QLatin1String(name), Qt::CaseInsensitive))
            written << QString::fromLatin1(name);
    for (const QString &name : std::as_const(written)) {
        // The first string-typed item of the name supplies the value; a name whose items are all
        // non-string is not written.
        const auto item = std::find_if(FAttributeList.begin(), FAttributeList.end(), [&name](const auto &AItem) {
            return AItem->DataType == adtString && SameName(AItem->Name, name);
        });
        if (item != FAttributeList.end())
            store.SetString(name, (*item)->StringContent);
    }
    if (FPicturesChanged) {
        // Every picture attribute in the file is replaced by the list's pictures that Exist, kept
        // in list order.
        store.Remove(kPicture);
        for (const auto &item : FAttributeList)
            if (item->APIC && item->APIC->Exists())
                store.Append(TASFAttribute::Binary(kPicture, BuildPicture(*item->APIC)));
    }
    store.Save(AFilename);
}

int TWMAManagerManaged::GetNextPictureIndex(int AIndex) const
{
    // Starts after AIndex, or at 0 for -1 or lower. Returns -1 when no later item holds a picture
    // that Exists.
    for (int i = std::max(AIndex + 1, 0); i < AttributeCount(); ++i)
        if (FAttributeList[size_t(i)]->APIC && FAttributeList[size_t(i)]->APIC->Exists())
            return i;
    return -1;
}

int TWMAManagerManaged::GetNextTXXXIndex(int AIndex) const
{
    for (int i = std::max(AIndex + 1, 0); i < AttributeCount(); ++i)
        if (FAttributeList[size_t(i)]->TXXX && FAttributeList[size_t(i)]->TXXX->Exists())
            return i;
    return -1;
}

int TWMAManagerManaged::PictureCount() const
{
    int count = 0;
    // Counts only pictures that Exist, which can be fewer than the "WM/Picture" items listed.
    for (int i = GetFirstPictureIndex(); i >= 0; i = GetNextPictureIndex(i))
        ++count;
    return count;
}
