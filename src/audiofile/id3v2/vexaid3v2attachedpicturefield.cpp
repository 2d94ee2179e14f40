/*
 * Reads and writes the attached-picture frame. LoadFromData parses the version 2.3/2.4 layout:
 * encoding byte, null-terminated MIME type, picture-type byte, description, then the picture
 * bytes. It repairs a few malformed layouts along the way. LoadFromDataID3v22 parses the 2.2
 * layout, which has a 3-character format instead of a MIME type. Both loaders end by correcting
 * the MIME type from the data's first bytes, and SaveData writes the 2.3/2.4 layout back. The
 * remaining methods move picture bytes to and from files and streams, converting between MIME type
 * and extension through TID3v2TagHelper.
 */
#include "vexaid3v2attachedpicturefield.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "id3v2bytereader.h"
#include "id3v2taghelper.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

TVexaID3v2AttachedPictureField::TVexaID3v2AttachedPictureField() : TVexaID3v2BaseTagField(QByteArrayLiteral("APIC")) {}

bool TVexaID3v2AttachedPictureField::GetExists() const
{
    // The size test alone already excludes empty data, so a picture of 64 bytes or fewer counts as
    // absent.
    return !FData.isEmpty() && !FMIMEType.isEmpty() && FData.size() > 64;
}

void TVexaID3v2AttachedPictureField::Clear()
{
    FMIMEType.clear();
    FPictureType = 0;
    FDescription.clear();
    FData.clear();
}

QString TVexaID3v2AttachedPictureField::ToString() const
{
    return Format(QStringLiteral("Key: %s, MIME: %s, Type: %d, Description: %s, Size: %d, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), QString::fromLatin1(FMIMEType), int(FPictureType), FDescription,
                   qint64(FData.size()), ClassName(), GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

void TVexaID3v2AttachedPictureField::FixMIMETypeFromData()
{
    // The extension is taken once, before any change, so the later checks still see "bmp" after a
    // JFIF correction to jpg.
    const QString ext = GetFileExtension();
    if (ext == QLatin1String("bmp") && FData.mid(6, 4) == "JFIF")
        FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(QStringLiteral("jpg"));
    if (ext != QLatin1String("jpg")) {
        if (FData.startsWith("BMP"))
            FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(QStringLiteral("bmp"));
        else if (FData.startsWith("GIF"))
            FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(QStringLiteral("gif"));
    }
}

void TVexaID3v2AttachedPictureField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    Clear();
    TID3v2ByteReader reader(AData);
    // 0 and 1 as the classic reader takes them; 2 (UTF-16 big-endian) and 3 (UTF-8) are
    // read too instead of dropping the picture.
    FTextEncoding = reader.ReadTextEncoding();
    // A ReadTextEncoding result of 255 ends reading with the frame already cleared, so GetExists
    // stays false.
    if (FTextEncoding == 255)
        return;
    FMIMEType = reader.ReadNullTerminated8();
    bool deUnsynchronise = false;
    const QByteArray lower = FMIMEType.toLower();
    // With encoding 0 and an empty MIME type, the next null-terminated string is skipped and the
    // one after it is taken as the MIME type. The picture bytes of this layout are
    // de-unsynchronised at the end.
    if (FMIMEType.isEmpty()) {
        if (FTextEncoding == 0) {
            reader.ReadNullTerminated8();
            FMIMEType = reader.ReadNullTerminated8();
            deUnsynchronise = true;
        }
    } else if (lower.contains("image") || lower == "jpg") {
        // kept
    } else if (FMIMEType == "-->") {
        reader.Seek(1 + 4);
        FMIMEType = reader.ReadNullTerminated8();
        deUnsynchronise = true;
    } else {
        Clear();
        return;
    }
    const int type = reader.ReadByte();
    // Values outside 0..20, including a negative ReadByte result, become 0.
    FPictureType = (type < 0 || type > 20) ? 0 : quint8(type);
    switch (FTextEncoding) {
    case 1:
    case 2:
        FDescription = TID3v2TagHelper::DecodeUTF16Units(reader.ReadNullTerminated16(), FTextEncoding == 2);
        // Only the Unicode encodings default an empty MIME type to "image/jpg"; encoding 0 keeps
        // whatever the re-read produced.
        if (FMIMEType.isEmpty())
            FMIMEType = "image/jpg";
        break;
    case 3:
        FDescription = QString::fromUtf8(reader.ReadNullTerminated8());
        if (FMIMEType.isEmpty())
            FMIMEType = "image/jpg";
        break;
    default:
        // FF D8 FF E0 opens JPEG data. Reading a description here would swallow picture bytes, so
        // the data starts at this marker.
        if (reader.Peek(4) == QByteArray::fromHex("FFD8FFE0")) {
            // A picture without description.
            FDescription.clear();
        } else if (reader.PeekByte() == 0xFF && reader.PeekByte(1) == 0xFE) {
            FDescription = TID3v2TagHelper::DecodeUTF16Units(reader.ReadNullTerminated16());
        } else {
            FDescription = TID3v2TagHelper::Decode8(reader.ReadNullTerminated8());
        }
        break;
    }
    const QByteArray data = reader.ReadRest();
    // A rest of two bytes or fewer is discarded, leaving FData empty.
    if (data.size() > 2)
        FData = data;
    if (deUnsynchronise)
        FData = TID3v2TagHelper::DeUnsynchronise(FData);
    FixMIMETypeFromData();
}

void TVexaID3v2AttachedPictureField::LoadFromDataID3v22(const QByteArray &AData)
{
    Clear();
    TID3v2ByteReader reader(AData);
    FTextEncoding = reader.ReadTextEncoding();
    const QString format = QString::fromLatin1(reader.ReadBytes(3)).toLower();
    FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(format);
    const int type = reader.ReadByte();
    FPictureType = (type < 0 || type > 20) ? 0 : quint8(type);
    if (FTextEncoding == 1 || FTextEncoding == 2)
        FDescription = TID3v2TagHelper::DecodeUTF16Units(reader.ReadNullTerminated16(), FTextEncoding == 2);
    else
        FDescription = TID3v2TagHelper::DecodeText(reader.ReadNullTerminated8(), FTextEncoding == 3 ? 3 : 0);
    FData = reader.ReadRest();
    // Unless the stored format is "jpg", data starting with "BM" or "GIF" overrides the format's
    // MIME type.
    if (format != QLatin1String("jpg")) {
        if (FData.startsWith("BM"))
            FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(QStringLiteral("bmp"));
        else if (FData.startsWith("GIF"))
            FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(QStringLiteral("gif"));
    }
}

bool TVexaID3v2AttachedPictureField::LoadFromStreamID3v22(QIODevice &AStream)
{
    FOffsetInStream = AStream.pos();
    // Reads at most FFrameSize bytes, and nothing for a negative size. A short read shrinks
    // FFrameSize to the bytes actually read, and the method returns true in every case.
    const QByteArray data = AStream.read(qMax<qint64>(0, FFrameSize));
    FFrameSize = data.size();
    LoadFromDataID3v22(data);
    return true;
}

QByteArray TVexaID3v2AttachedPictureField::SaveData(TID3v2TagModes ATagModes) const
{
    // Pictures are written with encoding 0; only a description the 8-bit code
    // page cannot hold is written as UTF-16, so that nothing is lost.
    const int encoding = TID3v2TagHelper::WriteEncoding(ATagModes & ~tmSaveUnicode, {FDescription});
    QByteArray out(1, char(encoding));
    out += FMIMEType;
    out += '\0';
    out += char(FPictureType);
    out += TID3v2TagHelper::EncodeText(FDescription, encoding, true);
    out += FData;
    return out;
}

void TVexaID3v2AttachedPictureField::LoadPictureFromFile(const QString &AFilename)
{
    QFile file(AFilename);
    // A missing or unopenable file clears only the data; the MIME type keeps its old value.
    if (!QFileInfo(AFilename).isFile() || !file.open(QIODevice::ReadOnly)) {
        FData.clear();
        return;
    }
    FMIMEType = TID3v2TagHelper::MIMETypeFromExtension(QFileInfo(AFilename).suffix());
    FData = file.readAll();
}

void TVexaID3v2AttachedPictureField::SavePictureToStream(QIODevice &AStream) const
{
    // A short write throws, so a caller never gets a partly written picture without an error.
    if (AStream.write(FData) != FData.size())
        throw EVexaAudioFile(QStringLiteral("Error writing picture: ") + AStream.errorString());
}

QString TVexaID3v2AttachedPictureField::SavePictureToFilename(const QString &APath, int AIndex, bool ARename,
                                                              bool AGUIDName, const QString &APrefix) const
{
    Q_UNUSED(APath);
    Q_UNUSED(ARename);
    QString name = FDescription;
    // Only the description's first line becomes the name; for "Front\r\nCover" the name is
    // "Front".
    const qsizetype lineEnd = name.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        name.truncate(lineEnd);
    // "n/a" in any case counts as no description, so the GUID or index name is used instead.
    if (name.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0)
        name.clear();
    name = TVexaAudioFileHelper::SafeFileNamePart(name);
    // The index is shown 1-based: AIndex 0 gives "No Description. (Index 1)".
    if (name.isEmpty())
        name =
            AGUIDName ? TPlixGlobal::GetNewGUID() : Format(QStringLiteral("No Description. (Index %d)"), {AIndex + 1});
    name = TVexaAudioFileHelper::SafeFileNamePart(APrefix) + name;
    return TVexaAudioFileHelper::WriteNewFile(
        TPlixGlobal::GetTempPath(),
        [&name](int n) {
            return n == 0 ? name : Format(QStringLiteral("%s (%d)"), {name, n});
        },
        GetFileExtension(), FData);
}

// Copies encoding, MIME type, picture type, description, data and frame size; the key and stream
// offset of this frame stay as they were.
void TVexaID3v2AttachedPictureField::AssignFromAPIC(const TVexaID3v2AttachedPictureField &ASource)
{
    FTextEncoding = ASource.FTextEncoding;
    FMIMEType = ASource.FMIMEType;
    FPictureType = ASource.FPictureType;
    FDescription = ASource.FDescription;
    FData = ASource.FData;
    FFrameSize = ASource.FFrameSize;
}

QString TVexaID3v2AttachedPictureField::GetFileExtension() const
{
    return TID3v2TagHelper::ExtensionFromMIMEType(FMIMEType);
}

QString TVexaID3v2AttachedPictureField::PictureTypeDisplay() const
{
    return TID3v2TagHelper::PictureTypeName(FPictureType);
}
