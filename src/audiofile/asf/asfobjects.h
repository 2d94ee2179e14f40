#pragma once
// The building blocks of an ASF header: object GUIDs, their text form, the
// 24-byte object header and little-endian numbers read from a byte buffer
// with bounds checks.
#include "audiofile/lebytereader.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

namespace ASF {

// Text form of a GUID: the first 4 bytes, then 2 and 2 as little-endian
// numbers, then 8 bytes in order, upper-case hexadecimal, "-" between groups.
QString GuidText(const QByteArray &AGuid);
// The 16 bytes of a GUID in text form (the inverse of GuidText).
QByteArray GuidBytes(const char *AText);

// The objects and GUIDs the library knows.
inline constexpr char kHeaderObject[] = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
inline constexpr char kDataObject[] = "75B22636-668E-11CF-A6D9-00AA0062CE6C";
inline constexpr char kFilePropertiesObject[] = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
inline constexpr char kStreamPropertiesObject[] = "B7DC0791-A9B7-11CF-8EE6-00C00C205365";
inline constexpr char kCodecListObject[] = "86D15240-311D-11D0-A3A4-00A0C90348F6";
inline constexpr char kCodecListReserved[] = "86D15241-311D-11D0-A3A4-00A0C90348F6";
inline constexpr char kAudioMedia[] = "F8699E40-5B4D-11CF-A8FD-00805F5C442B";
inline constexpr char kContentDescriptionObject[] = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
inline constexpr char kExtendedContentDescriptionObject[] = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
inline constexpr char kHeaderExtensionObject[] = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
inline constexpr char kHeaderExtensionReserved[] = "ABD3D211-A9BA-11CF-8EE6-00C00C205365";
inline constexpr char kMetadataObject[] = "C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA";
inline constexpr char kMetadataLibraryObject[] = "44231C94-9498-49D1-A141-1D134E457054";
inline constexpr char kMarkerObject[] = "F487CD01-A951-11CF-8EE6-00C00C205365";
inline constexpr char kMarkerReserved[] = "4CFEDB20-75F6-11CF-9C0F-00A0C90349CB";

// Every object begins with its GUID and its size, the 24 header bytes included.
inline constexpr qint64 kObjectHeaderSize = 24;
// The header object adds its object count and two reserved bytes.
inline constexpr qint64 kHeaderObjectSize = 30;

// The header of the header object.
struct TASFHeaderFrame {
    QString IDGUID;
    quint64 ObjectSize = 0;
    quint32 HeaderObjects = 0;
    quint8 Reserved1 = 0;
    quint8 Reserved2 = 0;
};

// The header of any other object.
struct TASFFrame {
    QString IDGUID;
    quint64 ObjectSize = 0;
};

using TByteReader = TLEByteReader;

// Reads the header object at the device's position 0: its frame and its
// bytes (frame included; at most AMaxSize, cut where the device ends). False
// when the device does not begin with a header object.
bool ReadHeaderObject(QIODevice &ADevice, qint64 AMaxSize, TASFHeaderFrame &AFrame, QByteArray &ABytes);

// Calls AVisit(frame, offset, size) for each object from AFrom to ATo of
// ABytes, in order; a false answer stops the walk. True when the objects fill
// the range exactly (every size at least 24 and inside the range).
template <typename TVisit>
bool ForEachObject(const QByteArray &ABytes, qsizetype AFrom, qsizetype ATo, TVisit AVisit);

using ::LE16;
using ::LE32;
using ::LE64;

// A whole object: the GUID (text form), its size, ABody.
QByteArray Object(const char *AGuid, const QByteArray &ABody);

// UTF-16LE text up to its first NUL character (a trailing odd byte is dropped).
QString Utf16Text(const QByteArray &ABytes);
// UTF-16LE text with its NUL terminator.
QByteArray Utf16Bytes(const QString &AText);

template <typename TVisit>
bool ForEachObject(const QByteArray &ABytes, qsizetype AFrom, qsizetype ATo, TVisit AVisit)
{
    qsizetype pos = AFrom;
    while (ATo - pos >= kObjectHeaderSize) {
        TByteReader reader(ABytes, pos, ATo);
        const QString guid = GuidText(*reader.Bytes(16));
        const quint64 size = *reader.U64();
        if (size < quint64(kObjectHeaderSize) || size > quint64(ATo - pos))
            return false;
        if (!AVisit(TASFFrame{guid, size}, pos, qsizetype(size)))
            return pos + qsizetype(size) == ATo;
        pos += qsizetype(size);
    }
    return pos == ATo;
}

} // namespace ASF
