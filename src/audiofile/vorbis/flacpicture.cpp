/*
 * Reads, writes and copies the body of a FLAC picture block. The body is a big-endian sequence:
 * picture type, MIME length and text, description length and UTF-8 text, width, height, colour
 * depth, colours used, then data length and data. LoadFromStream parses that sequence and stores
 * fields only after all of it is read, and Body rebuilds it. SaveToStream puts a 4-byte block
 * header with type 6 and a 24-bit length in front. For pictures taken from an ID3v2 APIC frame,
 * the dimensions are read from the JPEG, PNG or BMP data itself by helpers chosen by file
 * extension.
 */
#include "flacpicture.h"

#include "audiofile/id3v2/id3v2taghelper.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <cstdlib>

namespace {
constexpr quint8 kPictureBlockType = 6;

// Reads a big-endian 32-bit number; false at the end of the stream.
bool readBE32(QIODevice &AStream, quint32 &AValue)
{
    uchar bytes[4];
    if (AStream.read(reinterpret_cast<char *>(bytes), 4) != 4)
        return false;
    AValue = qFromBigEndian<quint32>(bytes);
    return true;
}

// Reads ALength bytes when the stream still holds them.
bool readBytes(QIODevice &AStream, quint32 ALength, QByteArray &ABytes)
{
    // Rejects a length larger than what remains in the stream before any read is tried; the
    // comparison runs in 64 bits so it cannot wrap.
    if (ALength > quint64(AStream.bytesAvailable()))
        return false;
    ABytes = AStream.read(qint64(ALength));
    return ABytes.size() == qsizetype(ALength);
}

void appendBE32(QByteArray &ABytes, quint32 AValue)
{
    char bytes[4];
    qToBigEndian<quint32>(AValue, bytes);
    ABytes.append(bytes, 4);
}

quint8 byteAt(const QByteArray &AData, qsizetype AIndex)
{
    return quint8(AData.at(AIndex));
}

// The caller must make sure AIndex + 1 is inside the data.
quint32 be16(const QByteArray &AData, qsizetype AIndex)
{
    return quint32(byteAt(AData, AIndex)) << 8 | byteAt(AData, AIndex + 1);
}

// The frame header (SOFn) of a JPEG file: 8-bit greyscale or 24-bit colour.
bool jpegDimensions(const QByteArray &AData, TFLACPicture::TDimensions &ADimensions)
{
    if (AData.size() < 4 || byteAt(AData, 0) != 0xFF || byteAt(AData, 1) != 0xD8)
        return false;
    // Scans marker by marker after the FF D8 start marker; bytes that are not 0xFF are skipped one
    // at a time.
    qsizetype pos = 2;
    while (pos + 1 < AData.size()) {
        if (byteAt(AData, pos) != 0xFF) {
            ++pos;
            continue;
        }
        const quint8 marker = byteAt(AData, pos + 1);
        if (marker == 0xFF) {
            ++pos; // a fill byte
            continue;
        }
        // pos now points at the segment's two-byte length, which counts itself but not the marker.
        pos += 2;
        // Markers without a segment.
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // The image data or its end before any frame header.
        if (marker == 0xD9 || marker == 0xDA || pos + 2 > AData.size())
            return false;
        const qsizetype length = be16(AData, pos);
        // A length below 2 cannot even cover its own two bytes, so the segment is malformed.
        if (length < 2)
            return false;
        // SOF0 to SOF15 carry the frame header, except C4, C8 and CC, which are other marker
        // types.
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            // After the length come precision (1 byte), height (2), width (2) and component count
            // (1), so 8 bytes from pos are needed. For example, a 640x480 colour JPEG gives Height
            // 480, Width 640 and 3 components, hence ColorDepth 24.
            if (length < 8 || pos + 8 > AData.size())
                return false;
            ADimensions.Height = be16(AData, pos + 3);
            ADimensions.Width = be16(AData, pos + 5);
            const quint8 components = byteAt(AData, pos + 7);
            ADimensions.ColorDepth = components == 3 ? 24 : components == 1 ? 8 : 0;
            return true;
        }
        // Skips the whole segment, since length includes the two length bytes pos points at.
        pos += length;
    }
    return false;
}

// Keeps only the listed bit counts; any other product, e.g. 16-bit RGB with alpha giving 64,
// yields 0.
quint32 pixelFormatDepth(quint32 ABits)
{
    switch (ABits) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
        return ABits;
    default:
        return 0;
    }
}

// The IHDR chunk, which a PNG file begins with.
bool pngDimensions(const QByteArray &AData, TFLACPicture::TDimensions &ADimensions)
{
    // Needs the 8-byte signature, then the first chunk's length and type at 12. Width and height
    // follow at 16 and 20, bit depth at 24 and colour type at 25, so 26 bytes are needed.
    if (AData.size() < 26 || !AData.startsWith("\x89PNG\r\n\x1A\n") || AData.mid(12, 4) != "IHDR")
        return false;
    const uchar *d = reinterpret_cast<const uchar *>(AData.constData());
    ADimensions.Width = qFromBigEndian<quint32>(d + 16);
    ADimensions.Height = qFromBigEndian<quint32>(d + 20);
    const quint32 bitDepth = d[24];
    quint32 channels = 0;
    switch (d[25]) {
    case 0: // greyscale
    case 3: // palette
        channels = 1;
        break;
    case 4: // greyscale and alpha
        channels = 2;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 6: // RGB and alpha
        channels = 4;
        break;
    default:
        break;
    }
    // Bits per pixel are bits per sample times channels: an 8-bit RGBA image gives 8 * 4 = 32, and
    // an 8-bit palette image gives 8. An unknown colour type leaves channels at 0 and so depth 0.
    ADimensions.ColorDepth = pixelFormatDepth(bitDepth * channels);
    return true;
}

// The bitmap file header and the core or info header behind it.
bool bmpDimensions(const QByteArray &AData, TFLACPicture::TDimensions &ADimensions)
{
    if (AData.size() < 26 || !AData.startsWith("BM"))
        return false;
    const uchar *d = reinterpret_cast<const uchar *>(AData.constData());
    // The header size at offset 14 picks the layout: 12 means the core header with 16-bit sizes,
    // and 16 or more the info header with signed 32-bit sizes.
    const quint32 headerSize = qFromLittleEndian<quint32>(d + 14);
    quint32 bits = 0;
    if (headerSize == 12) {
        ADimensions.Width = qFromLittleEndian<quint16>(d + 18);
        ADimensions.Height = qFromLittleEndian<quint16>(d + 20);
        bits = qFromLittleEndian<quint16>(d + 24);
    } else if (headerSize >= 16 && AData.size() >= 30) {
        // A negative height is a picture stored top-down.
        ADimensions.Width = quint32(std::llabs(qFromLittleEndian<qint32>(d + 18)));
        ADimensions.Height = quint32(std::llabs(qFromLittleEndian<qint32>(d + 22)));
        bits = qFromLittleEndian<quint16>(d + 28);
        // Compression at offset 30 counts as 0 when the header is too short. With compression 3,
        // the bit masks follow the 40-byte header, so the green mask sits at 14 + 40 + 4 = 58.
        const quint32 compression = AData.size() >= 34 ? qFromLittleEndian<quint32>(d + 30) : 0;
        // 16 bits are 5-5-5 unless bit fields give green six bits.
        if (bits == 16)
            bits = compression == 3 && headerSize >= 40 && AData.size() >= 62 &&
                           qFromLittleEndian<quint32>(d + 58) == 0x07E0
                       ? 16
                       : 15;
    } else {
        return false;
    }
    ADimensions.ColorDepth = pixelFormatDepth(bits);
    return true;
}
} // namespace

// Picks the parser by extension. An unknown extension or unreadable data returns false with
// ADimensions zeroed, so values from a half-done parse never reach the caller.
bool TFLACPicture::ReadDimensions(const QString &AExtension, const QByteArray &AData, TDimensions &ADimensions)
{
    ADimensions = {};
    bool read = false;
    if (AExtension == QLatin1String("jpg"))
        read = jpegDimensions(AData, ADimensions);
    else if (AExtension == QLatin1String("png"))
        read = pngDimensions(AData, ADimensions);
    else if (AExtension == QLatin1String("bmp"))
        read = bmpDimensions(AData, ADimensions);
    if (!read)
        ADimensions = {};
    return read;
}

QString TFLACPicture::MIMEExtension(const QByteArray &AMIME)
{
    return TID3v2TagHelper::ExtensionFromMIMEType(AMIME);
}

void TFLACPicture::Clear()
{
    FPictureData.clear();
    FPictureType = 0;
    FMIME.clear();
    FDescription.clear();
    SetDimensions(0, 0, 0, 0);
    FPictureSize = 0;
}

void TFLACPicture::SetDimensions(quint32 AWidth, quint32 AHeight, quint32 AColorDepth, quint32 AColorsUsed)
{
    FWidth = AWidth;
    FHeight = AHeight;
    FColorDepth = AColorDepth;
    FColorsUsed = AColorsUsed;
}

void TFLACPicture::SetPictureData(const QByteArray &AData)
{
    FPictureData = AData;
    FPictureSize = quint32(AData.size());
}

bool TFLACPicture::LoadFromStream(QIODevice &AStream, bool AUnsynchronization)
{
    // Clearing first means a failed read leaves an empty picture. Fields are read into locals and
    // stored only once the whole body has parsed. The start position is kept in FOffsetInStream,
    // and the flag is ignored.
    Q_UNUSED(AUnsynchronization);
    Clear();
    FOffsetInStream = AStream.pos();
    quint32 type = 0;
    quint32 length = 0;
    QByteArray mime;
    QByteArray description;
    quint32 dimensions[4] = {};
    QByteArray data;
    // length is reused for the MIME, description and data lengths, and each readBytes checks it
    // against the bytes remaining.
    if (!readBE32(AStream, type) || !readBE32(AStream, length) || !readBytes(AStream, length, mime) ||
        !readBE32(AStream, length) || !readBytes(AStream, length, description))
        return false;
    for (quint32 &value : dimensions)
        if (!readBE32(AStream, value))
            return false;
    if (!readBE32(AStream, length) || !readBytes(AStream, length, data))
        return false;
    FPictureType = type;
    FMIME = mime;
    FDescription = QString::fromUtf8(description);
    SetDimensions(dimensions[0], dimensions[1], dimensions[2], dimensions[3]);
    SetPictureData(data);
    return true;
}

bool TFLACPicture::LoadFromStream(QIODevice &AStream, qint64 AOffset)
{
    // The requested offset is recorded even when the seek then fails; a negative, past-end or
    // failed seek clears the picture.
    FOffset = AOffset;
    if (AOffset < 0 || AOffset > AStream.size() || !AStream.seek(AOffset)) {
        Clear();
        return false;
    }
    return LoadFromStream(AStream, false);
}

bool TFLACPicture::LoadFromBody(const QByteArray &ABody)
{
    // Parses an in-memory body through a read-only QBuffer, so the stream parser also serves bytes
    // already in memory.
    QBuffer buffer;
    buffer.setData(ABody);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(buffer, false);
}

QByteArray TFLACPicture::Body() const
{
    // "image/jpg" in any letter case is written as "image/jpeg", while FMIME keeps its own
    // spelling.
    const QByteArray mime = FMIME.compare("image/jpg", Qt::CaseInsensitive) == 0 ? QByteArray("image/jpeg") : FMIME;
    const QByteArray description = FDescription.toUtf8();
    QByteArray body;
    // The 32 bytes are the eight fixed 32-bit fields.
    body.reserve(32 + mime.size() + description.size() + FPictureData.size());
    appendBE32(body, FPictureType);
    appendBE32(body, quint32(mime.size()));
    body += mime;
    appendBE32(body, quint32(description.size()));
    body += description;
    appendBE32(body, FWidth);
    appendBE32(body, FHeight);
    appendBE32(body, FColorDepth);
    appendBE32(body, FColorsUsed);
    // The length written comes from the data itself, not from FPictureSize.
    appendBE32(body, quint32(FPictureData.size()));
    body += FPictureData;
    return body;
}

void TFLACPicture::SaveToStream(QIODevice &AStream) const
{
    const QByteArray body = Body();
    // Checked before anything reaches the stream, so nothing is written for a body too large for
    // the block header's length.
    if (body.size() > kMaxBodySize)
        throw EVexaAudioFile(
            Format(QStringLiteral("The picture is too large for a FLAC picture block (%d bytes)"), {body.size()}));
    QByteArray block(4, '\0');
    // The header is type byte 6, then the body size in three big-endian bytes; e.g. a 70000-byte
    // body gives 06 01 11 70. The high bit of the first byte stays clear here.
    block[0] = char(kPictureBlockType);
    block[1] = char(body.size() >> 16);
    block[2] = char(body.size() >> 8);
    block[3] = char(body.size());
    QString reason;
    // Header and body go out in one write; a failure becomes EVexaAudioFile carrying the reason
    // from WriteAll.
    if (!FileGuards::WriteAll(AStream, block + body, &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing FLAC picture: %s"), {reason}));
}

// Writes only the raw image bytes, without the block header or the other fields.
void TFLACPicture::SavePictureToStream(QIODevice &AStream) const
{
    QString reason;
    if (!FileGuards::WriteAll(AStream, FPictureData, &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing picture: %s"), {reason}));
}

void TFLACPicture::AssignFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    FPictureType = APIC.PictureType();
    // Only the exact lowercase "image/jpg" is renamed here, unlike the case-insensitive check in
    // Body.
    FMIME = APIC.MIMEType() == "image/jpg" ? QByteArray("image/jpeg") : APIC.MIMEType();
    FDescription = APIC.Description();
    SetPictureData(APIC.Data());
    // Dimensions of another picture this one replaces do not stay behind.
    TDimensions dimensions;
    // Colours used is set to 0. Width, height and depth come from the picture data and are 0 when
    // the extension is not jpg, png or bmp or the data cannot be parsed.
    ReadDimensions(FileExtension(), FPictureData, dimensions);
    SetDimensions(dimensions.Width, dimensions.Height, dimensions.ColorDepth, 0);
}

TFLACPicture *TFLACPicture::Clone() const
{
    // The caller owns the returned object; FOffsetInStream is not copied.
    auto *copy = new TFLACPicture(FKey);
    copy->FPictureData = FPictureData;
    copy->FPictureType = FPictureType;
    copy->FMIME = FMIME;
    copy->FDescription = FDescription;
    copy->SetDimensions(FWidth, FHeight, FColorDepth, FColorsUsed);
    copy->FPictureSize = FPictureSize;
    copy->FOffset = FOffset;
    return copy;
}

QString TFLACPicture::PictureTypeDisplay() const
{
    // Every type above 20 is passed as 21, so the name lookup sees one value for all types outside
    // 0..20.
    return TID3v2TagHelper::PictureTypeName(FPictureType > 20 ? 21 : int(FPictureType));
}

QString TFLACPicture::SavePictureToFilename(const QString &APath, int AIndex, bool ARename, bool AGUIDName,
                                            const QString &APrefix) const
{
    // ARename is ignored; the file name is built by the helper from the index, prefix, description
    // and extension.
    Q_UNUSED(ARename);
    return TVexaAudioFileHelper::SavePictureFile(APath, AIndex, AGUIDName, APrefix, FDescription, FileExtension(),
                                                 FPictureData);
}
