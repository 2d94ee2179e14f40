/*
 * Converts APEv2 picture items between their stored form and fields. LoadFromStream splits a value
 * at its first NUL into description and picture bytes, and ToBytes joins them back under a head
 * typed binary. SetPicture and AssignFromAPIC fill a field from a picture type. PictureTypeKey and
 * PictureTypeOfKey tie the key to the picture type in both directions.
 */
#include "vexaape2imagefield.h"

#include "apev2item.h"
#include "audiofile/id3v2/id3v2taghelper.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "core/format.h"

#include <QIODevice>

int TVexaAPE2ImageField::PictureTypeOfKey(const QByteArray &AKey)
{
    // Each type's key is built and compared in turn, so the lowest matching type wins.
    for (int type = 0; type <= kMaxPictureType; ++type)
        if (AKey.compare(PictureTypeKey(type), Qt::CaseInsensitive) == 0)
            return type;
    return -1;
}

QByteArray TVexaAPE2ImageField::PictureTypeKey(int AType)
{
    // The names of the ID3v2 picture types, but for the covers.
    switch (AType) {
    case 3:
        return QByteArrayLiteral("Cover Art (Front)");
    case 4:
        return QByteArrayLiteral("Cover Art (Back)");
    default:
        // Other types in range take their ID3v2 picture-type names as Latin-1 bytes.
        return AType >= 0 && AType <= kMaxPictureType ? TID3v2TagHelper::PictureTypeName(AType).toLatin1()
                                                      : QByteArray();
    }
}

void TVexaAPE2ImageField::Clear()
{
    TVexaAbstractTextField::Clear();
    FPictureData.clear();
    FImageDescription.clear();
    FPictureSize = 0;
}

bool TVexaAPE2ImageField::LoadFromStream(QIODevice &AStream, bool AUnsynchronization)
{
    Q_UNUSED(AUnsynchronization);
    // The position is taken before the head, so it marks where the whole item starts.
    FOffsetInStream = AStream.pos();
    TAPE2ItemHeader header;
    QByteArray value;
    if (!header.ReadItem(AStream, value))
        return false;
    const qsizetype nul = value.indexOf('\0');
    if (nul < 0)
        return false;
    FKey = header.Key;
    FTagLength = qint32(header.ValueLength);
    FFlags = qint32(header.Flags);
    FPictureType = PictureTypeOfKey(FKey);
    // A value "Front", NUL, picture bytes gives description "Front" and everything after that
    // first NUL as data; any later NUL inside the picture stays in the data.
    FImageDescription = QString::fromUtf8(value.left(nul));
    FPictureData = value.mid(nul + 1);
    FPictureSize = quint32(FPictureData.size());
    return true;
}

QByteArray TVexaAPE2ImageField::ToBytes() const
{
    // Only the first FPictureSize bytes are written, so SetPictureSize can shorten what is stored.
    // Flags 2 mark the value type as binary.
    const QByteArray value = FImageDescription.toUtf8() + '\0' + FPictureData.left(FPictureSize);
    return TAPE2ItemHeader::Encode(quint32(value.size()), TAPE2ItemHeader::vtBinary << 1, FKey) + value;
}

TVexaAPE2ImageField *TVexaAPE2ImageField::Clone() const
{
    auto *copy = new TVexaAPE2ImageField(FKey);
    copy->FPictureData = FPictureData;
    copy->FTagLength = FTagLength;
    copy->FFlags = FFlags;
    copy->FImageDescription = FImageDescription;
    copy->FPictureSize = FPictureSize;
    copy->FPictureType = FPictureType;
    return copy;
}

void TVexaAPE2ImageField::SaveToStream(QIODevice &AStream) const
{
    TAPE2ItemHeader::WriteItem(AStream, FKey, ToBytes());
}

void TVexaAPE2ImageField::SetPicture(int AType, const QString &ADescription, const QByteArray &AData)
{
    const QByteArray key = PictureTypeKey(AType);
    // Throws before any member changes, so a failed call leaves the field as it was.
    if (key.isEmpty())
        throw EVexaAudioFile(Format(QStringLiteral("APEv2 tags have no picture type %d"), {AType}));
    FKey = key;
    FPictureType = AType;
    FImageDescription = ADescription;
    FPictureData = AData;
    FPictureSize = quint32(AData.size());
}

void TVexaAPE2ImageField::AssignFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    SetPicture(APIC.PictureType(), APIC.Description(), APIC.Data());
}

QString TVexaAPE2ImageField::FileExtension() const
{
    // Any JPEG (JFIF, Exif, ...) begins with FF D8 FF.
    if (FPictureData.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (FPictureData.startsWith("\x89PNG"))
        return QStringLiteral("png");
    return {};
}

QString TVexaAPE2ImageField::MIME() const
{
    const QString extension = FileExtension();
    return extension.isEmpty() ? QStringLiteral("Unknown") : QStringLiteral("Image/") + extension;
}

QString TVexaAPE2ImageField::SavePictureToFilename(const QString &APath, int AIndex, bool ARename, bool AGUIDName,
                                                   const QString &APrefix) const
{
    Q_UNUSED(ARename);
    // Only the first FPictureSize bytes of the picture go into the file.
    return TVexaAudioFileHelper::SavePictureFile(APath, AIndex, AGUIDName, APrefix, FImageDescription, FileExtension(),
                                                 FPictureData.left(FPictureSize));
}
