// The ASF code of WMA files on hand-made headers: the audio properties of the
// header objects, the attributes of the four objects that hold them, the tag
// and property getter made of them, damaged headers (never written), and the
// writer that rebuilds the header in front of the untouched Data object.
#include "testsupport.h"

#include "audiofile/asf/asfattributestore.h"
#include "audiofile/asf/asfobjects.h"
#include "audiofile/asf/asfpropertyreader.h"
#include "audiofile/asf/vexaasffields.h"
#include "audiofile/asf/vexaaudiofileasftag.h"
#include "audiofile/asf/vexaaudiofilewmafile.h"
#include "audiofile/asf/wmamanagermanaged.h"
#include "audiofile/asf/wmatagiterator.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaaudiofileabstractpropertygetter.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// --- a tiny ASF builder ----------------------------------------------------

const char kHeaderGuid[] = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
// GUIDs in their 8-4-4-4-12 text form; guid() turns each into the 16 bytes an object starts with.
const char kDataGuid[] = "75B22636-668E-11CF-A6D9-00AA0062CE6C";
const char kFilePropertiesGuid[] = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
const char kStreamPropertiesGuid[] = "B7DC0791-A9B7-11CF-8EE6-00C00C205365";
const char kCodecListGuid[] = "86D15240-311D-11D0-A3A4-00A0C90348F6";
const char kCodecListReservedGuid[] = "86D15241-311D-11D0-A3A4-00A0C90348F6";
const char kAudioMediaGuid[] = "F8699E40-5B4D-11CF-A8FD-00805F5C442B";
const char kVideoMediaGuid[] = "BC19EFC0-5B4D-11CF-A8FD-00805F5C442B";
const char kContentDescriptionGuid[] = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
const char kExtendedContentGuid[] = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
const char kHeaderExtensionGuid[] = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
const char kHeaderExtensionReservedGuid[] = "ABD3D211-A9BA-11CF-8EE6-00C00C205365";
const char kMetadataGuid[] = "C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA";
const char kMetadataLibraryGuid[] = "44231C94-9498-49D1-A141-1D134E457054";
// Objects the library does not know; they must come through a write as they were.
const char kOtherGuid[] = "1806D474-CADF-4509-A4BA-9AABCB96AAE8";
// Put after the Data object in the write test, where it must survive a rewrite untouched.
const char kIndexGuid[] = "D6E229D3-35DA-11D1-9034-00A0C90349BE";
// Used only as the value of GUID-typed attributes.
const char kSomeValueGuid[] = "D1607E80-2A6B-4A1C-8E2A-0123456789AB";

// Two little-endian bytes; 513 gives 01 02, the "0102" the attribute dumps expect for the WORD
// values.
QByteArray le16(quint16 AValue)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes;
}

QByteArray le32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes;
}

// Eight little-endian bytes; object sizes, file sizes, durations and QWORD values all use this
// width.
QByteArray le64(quint64 AValue)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes;
}

// UTF-16LE with its NUL terminator.
QByteArray wide(const QString &AText)
{
    // Each UTF-16 code unit goes in as two little-endian bytes, then two zero bytes. "ab" becomes
    // 61 00 62 00 00 00, six bytes. Lengths built from this count the terminator.
    QByteArray bytes;
    for (const QChar c : AText)
        bytes += le16(c.unicode());
    return bytes + le16(0);
}

// The 16 bytes of a GUID written "8-4-4-4-12": the first three groups little-endian.
QByteArray guid(const char *AText)
{
    // Dashes removed and the hex decoded, giving the 16 bytes in text order.
    const QByteArray raw = QByteArray::fromHex(QByteArray(AText).replace('-', QByteArray()));
    QByteArray bytes;
    // Indices 3,2,1,0 reverse the first 4-byte group, and 5,4 and 7,6 swap each 2-byte group.
    // "75B22630" thus becomes 30 26 B2 75, while the last 8 bytes stay in text order.
    for (const int i : {3, 2, 1, 0, 5, 4, 7, 6})
        bytes += raw.at(i);
    return bytes + raw.mid(8);
}

QByteArray sizedObject(const char *AGuid, quint64 ASize, const QByteArray &ABody)
{
    // 16 GUID bytes and an 8-byte size before the body. The size is written as given, so damaged
    // objects can claim 0, 23 or more bytes than they hold.
    return guid(AGuid) + le64(ASize) + ABody;
}

QByteArray object(const char *AGuid, const QByteArray &ABody)
{
    // 24 is the GUID plus the size field, so the size covers the whole object.
    return sizedObject(AGuid, quint64(24 + ABody.size()), ABody);
}

// The header object around the objects; its size and object count as they
// are unless given.
QByteArray header(const QByteArrayList &AObjects, std::optional<quint32> ACount = {}, std::optional<quint64> ASize = {})
{
    // The header object's fixed part is 30 bytes: GUID 16, size 8, object count 4 and two reserved
    // bytes. The optional count and size let damaged headers claim other values.
    const QByteArray body = AObjects.join();
    return guid(kHeaderGuid) + le64(ASize.value_or(quint64(30 + body.size()))) +
           le32(ACount.value_or(quint32(AObjects.size()))) + QByteArray("\x01\x02", 2) + body;
}

// Play duration in 100-nanosecond units, preroll in milliseconds, bits/s.
QByteArray fileProperties(quint64 APlay, quint64 APreroll, quint32 AMaxBitrate, quint64 AFileSize = 0)
{
    // The file size sits at body offset 16, object offset 40, which asfFile() and the tests
    // overwrite. The play duration appears twice, followed by the preroll. A body of 80 bytes
    // makes the object 104 bytes long.
    return object(kFilePropertiesGuid, QByteArray(16, 'F') + le64(AFileSize) + le64(0x01D9000000000000ull) + le64(12) +
                                           le64(APlay) + le64(APlay) + le64(APreroll) + le32(2) + le32(3200) +
                                           le32(3200) + le32(AMaxBitrate));
}

QByteArray streamProperties(const char *AType, const QByteArray &AFormat)
{
    // The format and the 8 correction bytes are preceded by their lengths, so a reader can skip to
    // the end of each.
    const QByteArray correction(8, 'e');
    return object(kStreamPropertiesGuid, guid(AType) + guid(kOtherGuid) + le64(0) + le32(quint32(AFormat.size())) +
                                             le32(quint32(correction.size())) + le16(1) + le32(0) + AFormat +
                                             correction);
}

// A wave format: format tag, channels, sample rate, bytes/s, block align,
// bits per sample and ten codec bytes.
QByteArray audioStream(quint16 AChannels, quint32 ARate)
{
    // The channels and rate written here are what the reader is expected to report when the stream
    // is present, ahead of the codec description.
    return streamProperties(kAudioMediaGuid, le16(0x0161) + le16(AChannels) + le32(ARate) + le32(8000) + le16(1485) +
                                                 le16(16) + le16(10) + QByteArray(10, 'c'));
}

QByteArray videoStream()
{
    // A video stream's format bytes. Their content only matters in that the stream's media GUID is
    // not the audio one.
    return streamProperties(kVideoMediaGuid,
                            le32(320) + le32(240) + QByteArray(1, '\x02') + le16(40) + QByteArray(40, 'v'));
}

struct TCodec {
    quint16 Type; // 1 video, 2 audio
    QString Name;
    QString Description;
};

QByteArray codecList(const QList<TCodec> &ACodecs, const char *AReserved = kCodecListReservedGuid)
{
    // A reserved GUID and a 32-bit codec count, then one entry per codec. Passing another reserved
    // GUID builds the "wrong reserved GUID" case.
    QByteArray body = guid(AReserved) + le32(quint32(ACodecs.size()));
    for (const TCodec &codec : ACodecs) {
        const QByteArray name = wide(codec.Name);
        const QByteArray description = wide(codec.Description);
        // Name and description lengths count UTF-16 units including the terminator: "Codec" is 12
        // bytes, so its length is 6. Each entry ends with two info bytes and their length 2.
        body += le16(codec.Type) + le16(quint16(name.size() / 2)) + name + le16(quint16(description.size() / 2)) +
                description + le16(2) + QByteArray("\x61\x01", 2);
    }
    return object(kCodecListGuid, body);
}

QByteArray audioCodec(const QString &ADescription = QStringLiteral("128 kbps, 44 kHz, stereo 1-pass CBR"))
{
    // One audio codec. Its description is only read for what the header lacks, since the header
    // objects here give rate, channels and bitrate.
    return codecList({{2, QStringLiteral("Nimbal Test Codec 9.2"), ADescription}});
}

// Title, author, copyright, description, rating; an empty text takes no bytes.
QByteArray contentDescription(const QStringList &AFields)
{
    // Five 16-bit byte lengths come first, then the values in the same order. Missing or empty
    // fields take length 0 and no bytes, so {"T"} gives lengths 4,0,0,0,0 and the 4 bytes of "T"
    // with its terminator.
    QByteArray lengths, values;
    for (int i = 0; i < 5; ++i) {
        const QByteArray value = i < AFields.size() && !AFields.at(i).isEmpty() ? wide(AFields.at(i)) : QByteArray();
        lengths += le16(quint16(value.size()));
        values += value;
    }
    return object(kContentDescriptionGuid, lengths + values);
}

// Stored type numbers of the attribute objects.
enum TStored : quint16 { stString, stBinary, stBool, stDWord, stQWord, stWord, stGUID };

// Stream and Language are only written by metadataItem(); the Extended Content Description has no
// room for them.
struct TItem {
    QString Name;
    quint16 Type = stString;
    QByteArray Value;
    quint16 Stream = 0;
    quint16 Language = 0;
};

TItem text(const QString &AName, const QString &AText, quint16 AStream = 0, quint16 ALanguage = 0)
{
    return {AName, stString, wide(AText), AStream, ALanguage};
}

TItem dword(const QString &AName, quint32 AValue)
{
    return {AName, stDWord, le32(AValue)};
}

QByteArray extendedItem(const TItem &AItem)
{
    // Name length in bytes, name, type and a 16-bit value length, then the value. A value can be
    // at most 65,535 bytes here.
    const QByteArray name = wide(AItem.Name);
    return le16(quint16(name.size())) + name + le16(AItem.Type) + le16(quint16(AItem.Value.size())) + AItem.Value;
}

QByteArray extendedContent(const QList<TItem> &AItems)
{
    // The descriptor count is 16 bits, so it is limited to 65,535 entries.
    QByteArray body = le16(quint16(AItems.size()));
    for (const TItem &item : AItems)
        body += extendedItem(item);
    return object(kExtendedContentGuid, body);
}

QByteArray metadataItem(const TItem &AItem)
{
    // Unlike extendedItem(), every length comes before the name, and the value length is 32 bits.
    const QByteArray name = wide(AItem.Name);
    return le16(AItem.Language) + le16(AItem.Stream) + le16(quint16(name.size())) + le16(AItem.Type) +
           le32(quint32(AItem.Value.size())) + name + AItem.Value;
}

QByteArray metadata(const char *AGuid, const QList<TItem> &AItems)
{
    QByteArray body = le16(quint16(AItems.size()));
    for (const TItem &item : AItems)
        body += metadataItem(item);
    return object(AGuid, body);
}

QByteArray headerExtension(const QByteArrayList &AObjects, std::optional<quint32> ADataSize = {})
{
    // The body holds a reserved GUID, a 16-bit word 6 and a 32-bit data size before the objects,
    // so objects start 46 bytes into the extension object. The optional size builds extensions
    // whose data size does not match.
    const QByteArray data = AObjects.join();
    return object(kHeaderExtensionGuid,
                  guid(kHeaderExtensionReservedGuid) + le16(6) + le32(ADataSize.value_or(quint32(data.size()))) + data);
}

QByteArray dataObject(int APayload = 200)
{
    // Packet bytes follow i*7+3 rather than being constant, so a moved or cut Data object shows up
    // in comparisons.
    QByteArray packets(APayload, '\0');
    for (int i = 0; i < APayload; ++i)
        packets[i] = char(i * 7 + 3);
    // 16 'F' bytes, a 64-bit 1 and two bytes before the packets: 250 bytes with the default
    // 200-byte payload.
    return object(kDataGuid, QByteArray(16, 'F') + le64(1) + le16(0x0101) + packets);
}

// A "WM/Picture" value.
QByteArray pictureValue(quint8 AType, const QString &AMIME, const QString &ADescription, const QByteArray &AData)
{
    // Type byte, 32-bit data length, MIME and description each with a terminator, then the data.
    return QByteArray(1, char(AType)) + le32(quint32(AData.size())) + wide(AMIME) + wide(ADescription) + AData;
}

QByteArray pictureData(int ASize, char ASeed)
{
    // Starts with an 8-byte signature, then filler that varies with ASeed. Sizes below 8 cut into
    // the signature through left().
    QByteArray data("\x89PNG\r\n\x1A\n", 8);
    while (data.size() < ASize)
        data += char(ASeed + data.size() % 91);
    return data.left(ASize);
}

// The usual objects in front of the attributes: 33 s play with 3 s preroll.
QByteArrayList audioObjects(quint32 AMaxBitrate = 128000)
{
    // 330,000,000 hundred-nanosecond units are 33 s; less the 3000 ms preroll this is the 30 s the
    // tests expect.
    return {fileProperties(330000000, 3000, AMaxBitrate), audioStream(2, 44100), audioCodec()};
}

// A whole file: the header of the objects (the File Properties file size set
// to the file's), a Data object and what follows it.
QByteArray asfFile(const QByteArrayList &AObjects, const QByteArray &AAfterHeader = dataObject())
{
    // The File Properties size field is still 0 from fileProperties() until it is patched here.
    QByteArray file = header(AObjects) + AAfterHeader;
    // 30 skips the header object's fixed part, so "at" is each object's offset in the file.
    qsizetype at = 30;
    for (const QByteArray &item : AObjects) {
        // Only a File Properties object gets the whole file's size, written at its offset 40. So
        // FileSize() matches the buffer unless a test overwrites it.
        if (item.left(16) == guid(kFilePropertiesGuid))
            file.replace(at + 40, 8, le64(quint64(file.size())));
        at += item.size();
    }
    return file;
}

// --- reading back --------------------------------------------------------

struct TSpan {
    // Offset and size are in bytes of the whole file, so mid(Offset, Size) gives the object back.
    QByteArray Guid;
    qsizetype Offset = 0;
    qsizetype Size = 0;
};

// The objects from AFrom to ATo; AWhole tells whether they fill it exactly.
QList<TSpan> spans(const QByteArray &ABytes, qsizetype AFrom, qsizetype ATo, bool &AWhole)
{
    QList<TSpan> list;
    qsizetype pos = AFrom;
    // An object needs 24 bytes for its GUID and size, so fewer left ends the walk.
    while (ATo - pos >= 24) {
        const quint64 size = qFromLittleEndian<quint64>(ABytes.constData() + pos + 16);
        // A size below 24, or one reaching past ATo, stops the walk and leaves AWhole false.
        if (size < 24 || size > quint64(ATo - pos))
            break;
        list << TSpan{ABytes.mid(pos, 16), pos, qsizetype(size)};
        pos += qsizetype(size);
    }
    AWhole = pos == ATo;
    return list;
}

const TSpan *findSpan(const QList<TSpan> &ASpans, const char *AGuid)
{
    for (const TSpan &span : ASpans)
        if (span.Guid == guid(AGuid))
            return &span;
    return nullptr;
}

QString shortValue(const QByteArray &AValue)
{
    // Values of up to 48 bytes are compared as hex. Longer ones, such as pictures, as their length
    // and 12 hex digits of a SHA-1, which keeps failure messages short.
    if (AValue.size() <= 48)
        return QString::fromLatin1(AValue.toHex());
    return QStringLiteral("%1 bytes %2")
        .arg(AValue.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(AValue, QCryptographicHash::Sha1).toHex().left(12)));
}

// "object name type stream language value" of an attribute.
QString describe(const TASFAttribute &AAttribute)
{
    // Indexed by the TASFAttributeObject value, so these prefixes must stand in the enum's order;
    // the expected lists of the read test use them.
    static const char *const kObjects[] = {"CD", "ECD", "MD", "ML"};
    return QStringLiteral("%1 %2 t%3 s%4 l%5 %6")
        .arg(QLatin1String(kObjects[int(AAttribute.Object)]), AAttribute.Name)
        .arg(int(AAttribute.Type))
        .arg(AAttribute.Stream)
        .arg(AAttribute.Language)
        .arg(shortValue(AAttribute.Value));
}

QStringList describe(const TASFAttributeStore &AStore, const QString &AExcept = {})
{
    QStringList list;
    // AExcept is matched without case, so the title added by an edit can be left out when
    // comparing before and after.
    for (const TASFAttribute &attribute : AStore.Attributes())
        if (AExcept.isEmpty() || attribute.Name.compare(AExcept, Qt::CaseInsensitive) != 0)
            list << describe(attribute);
    return list;
}

QList<TASFAttribute> named(const TASFAttributeStore &AStore, const QString &AName)
{
    QList<TASFAttribute> list;
    // Exact-case match, unlike the manager's lookups.
    for (const TASFAttribute &attribute : AStore.Attributes())
        if (attribute.Name == AName)
            list << attribute;
    return list;
}

TASFAttributeStore readStore(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    TASFAttributeStore store;
    // Every store built through here must read without failure; on a failure the test is marked
    // and the store is still returned.
    EXPECT_TRUE(store.Read(buffer));
    return store;
}

TASFPropertyReader readProperties(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    TASFPropertyReader reader;
    reader.LoadFromStream(buffer);
    return reader;
}

void loadWMA(TVexaAudioFileWMAFile &AFile, const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    AFile.LoadFromStream(buffer, QString(), 0);
}

void loadTag(TVexaAudioFileASFTag &ATag, const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    ATag.LoadFromStream(buffer, QString(), 0, soBeginning);
}

std::unique_ptr<TVexaID3v2AttachedPictureField> picture(quint8 AType, const QByteArray &AMIME,
                                                        const QString &ADescription, const QByteArray &AData)
{
    auto frame = std::make_unique<TVexaID3v2AttachedPictureField>();
    frame->SetPictureType(AType);
    frame->SetMIMEType(AMIME);
    frame->SetDescription(ADescription);
    frame->SetData(AData);
    return frame;
}

class ASFFileTest : public ::testing::Test
{
protected:
    // Truncates, so a test can rewrite the same file to change it under a store that already read
    // it.
    QString Write(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = FDir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(ABytes), ABytes.size());
        return path;
    }
    static QByteArray Read(const QString &APath)
    {
        QFile file(APath);
        // An unreadable or missing file reads as empty, which then fails the comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every file of the folder, hidden ones too.
    QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // One temporary folder per test, removed with the fixture; Files() lists it to check that no
    // extra files remain.
    QTemporaryDir FDir;
};

// --- the building blocks -------------------------------------------------

TEST(ASFObjects, GuidsTextsAndNumbers)
{
    EXPECT_EQ(ASF::GuidText(guid(kHeaderGuid)), QLatin1String(kHeaderGuid));
    EXPECT_EQ(ASF::GuidBytes(kMetadataLibraryGuid), guid(kMetadataLibraryGuid));
    EXPECT_EQ(ASF::GuidText(ASF::GuidBytes(kSomeValueGuid)), QLatin1String(kSomeValueGuid));
    // 15 bytes are not a GUID, so the text is empty.
    EXPECT_TRUE(ASF::GuidText(guid(kHeaderGuid).left(15)).isEmpty());
    EXPECT_TRUE(ASF::GuidBytes("75B22630-668E").isEmpty());

    // Texts end at their first NUL; a trailing odd byte is dropped.
    EXPECT_EQ(ASF::Utf16Text(wide(QStringLiteral("Zoë")) + wide(QStringLiteral("after"))), QStringLiteral("Zoë"));
    // left(4) drops the terminator of "ab", and the odd 'x' byte is dropped.
    EXPECT_EQ(ASF::Utf16Text(wide(QStringLiteral("ab")).left(4) + QByteArray(1, 'x')), QStringLiteral("ab"));
    EXPECT_EQ(ASF::Utf16Bytes(QStringLiteral("Zoë")), wide(QStringLiteral("Zoë")));

    // A read past the end gives nothing and keeps the position.
    const QByteArray bytes = le16(0x0102) + le32(0x03040506) + QByteArray(3, 'x');
    // The reader sees bytes 0 to 8 of the 9: U16 takes 2, U64 fails with 6 left, U32 takes 4, and
    // then only the two "x" bytes remain within the range.
    ASF::TByteReader reader(bytes, 0, 8);
    EXPECT_EQ(reader.U16(), std::optional<quint16>(0x0102));
    EXPECT_FALSE(reader.U64());
    EXPECT_EQ(reader.Pos(), 2);
    EXPECT_EQ(reader.U32(), std::optional<quint32>(0x03040506));
    EXPECT_FALSE(reader.U32());
    EXPECT_FALSE(reader.Skip(3));
    EXPECT_FALSE(reader.Bytes(-1));
    EXPECT_EQ(reader.Bytes(2), std::optional<QByteArray>("xx"));
    EXPECT_EQ(reader.Left(), 0);

    // A Boolean takes 4 bytes in the Extended Content Description, 2 in the
    // metadata objects.
    TASFAttribute flag;
    // One Boolean value converts between objects: 4 bytes for the Extended Content Description, 2
    // for the metadata objects.
    flag.Type = adtBool;
    flag.Value = le32(1);
    flag.Object = TASFAttributeObject::ExtendedContentDescription;
    EXPECT_EQ(flag.ValueFor(TASFAttributeObject::Metadata), le16(1));
    EXPECT_EQ(flag.ValueFor(TASFAttributeObject::MetadataLibrary), le16(1));
    EXPECT_EQ(flag.ValueFor(TASFAttributeObject::ExtendedContentDescription), le32(1));
    flag.Value = le16(0);
    flag.Object = TASFAttributeObject::Metadata;
    EXPECT_EQ(flag.ValueFor(TASFAttributeObject::ExtendedContentDescription), le32(0));
    TASFAttribute number;
    number.Type = adtQWord;
    number.Value = le64(0xFEDCBA9876543210ull);
    // Number() reads all 8 little-endian bytes without sign, and a QWORD keeps its bytes in every
    // object.
    EXPECT_EQ(number.Number(), 0xFEDCBA9876543210ull);
    EXPECT_EQ(number.ValueFor(TASFAttributeObject::Metadata), number.Value);
}

// --- audio properties ----------------------------------------------------

TEST(ASFPropertyReader, CodecDescriptionFillsWhatTheHeaderLacks)
{
    struct TCase {
        const char *Description;
        quint32 MaxBitrate;
        std::optional<std::pair<quint16, quint32>> Stream; // channels, rate
        quint32 Bitrate;                                   // kbit/s
        quint32 SampleRate;
        quint8 Channels;
    };
    // The bitrate falls back to the description only when the header's maximum gives 0: 192000
    // wins over "64 kbps". The stream's channels and rate win over the description's. "11 kHz" and
    // "22 kHz" are read as 11025 and 22050 Hz, "44 kHz" and "44.1 kHz" as 44100. "7 kHz",
    // "surround", a negative or an overflowing number give 0. The order of the parts does not
    // matter.
    const TCase cases[] = {
        {"Nimbal Test Codec 9, 64 kbps, 44 kHz, stereo", 0, {}, 64, 44100, 2},
        {"64 kbps, 44 kHz, stereo", 192000, {}, 192, 44100, 2},
        {"64 kbps, 44 kHz, stereo", 0, std::pair<quint16, quint32>{1, 22050}, 64, 22050, 1},
        {"64 kbps, 48 kHz", 0, std::pair<quint16, quint32>{6, 48000}, 64, 48000, 6},
        {"  96 KBPS ,11 kHz , mono", 0, {}, 96, 11025, 1},
        {"abc kbps, 22 kHz, mono", 0, {}, 0, 22050, 1},
        {"-64 kbps, 8 kHz", 0, {}, 0, 8000, 0},
        {"99999999999 kbps, 16 kHz", 0, {}, 0, 16000, 0},
        {"32 kbps, 7 kHz, surround", 0, {}, 32, 0, 0},
        {"44.1 kHz, 128 kbps", 0, {}, 128, 44100, 0},
        {"12 kHz", 0, {}, 0, 12000, 0},
        {"24 kHz", 0, {}, 0, 24000, 0},
        {"32 kHz", 0, {}, 0, 32000, 0},
        {"48 kHz", 0, {}, 0, 48000, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Description);
        // A maximum bitrate of 0 leaves the bitrate to the codec description unless the case sets
        // one.
        QByteArrayList objects = {fileProperties(330000000, 3000, c.MaxBitrate)};
        if (c.Stream)
            objects << audioStream(c.Stream->first, c.Stream->second);
        objects << codecList({{2, QStringLiteral("Codec"), QString::fromLatin1(c.Description)}});
        const QByteArray file = asfFile(objects);

        const TASFPropertyReader reader = readProperties(file);
        EXPECT_TRUE(reader.ValidFile);
        EXPECT_TRUE(reader.FValidCodecObject);
        EXPECT_EQ(reader.CodecType, ctAudio);
        // The description is reported trimmed, so "  96 KBPS ,..." loses its leading spaces.
        EXPECT_EQ(reader.CodecDescription, QString::fromLatin1(c.Description).trimmed());
        EXPECT_EQ(reader.Bitrate(), c.Bitrate);

        TVexaAudioFileWMAFile wma;
        loadWMA(wma, file);
        EXPECT_TRUE(wma.Exists());
        EXPECT_TRUE(wma.Valid());
        EXPECT_EQ(wma.Bitrate(), c.Bitrate);
        EXPECT_EQ(wma.SampleRate(), c.SampleRate);
        EXPECT_EQ(wma.Channels(), c.Channels);
        EXPECT_EQ(wma.ProfileName(), QStringLiteral("Codec"));
        EXPECT_EQ(wma.Duration(), 30u);
        // Equal to the buffer's size because asfFile() wrote that size into File Properties.
        EXPECT_EQ(wma.FileSize(), file.size());
    }
}

// The objects of a header may come in any order.
TEST(ASFPropertyReader, TheOrderOfTheObjectsDoesNotMatter)
{
    const QByteArray properties = fileProperties(330000000, 3000, 0);
    const QByteArray stream = audioStream(1, 22050);
    const QByteArray codec = audioCodec(QStringLiteral("64 kbps, 44 kHz, stereo"));
    // Each object comes first once, so no value may depend on which object is read first.
    const QList<QByteArrayList> orders = {{properties, stream, codec},
                                          {stream, codec, properties},
                                          {codec, properties, stream},
                                          {codec, stream, properties}};
    for (const QByteArrayList &order : orders) {
        SCOPED_TRACE(testing::Message() << "codec list at " << order.indexOf(codec) << ", file properties at "
                                        << order.indexOf(properties));
        TVexaAudioFileWMAFile wma;
        loadWMA(wma, asfFile(order));
        EXPECT_EQ(wma.Bitrate(), 64u);
        EXPECT_EQ(wma.SampleRate(), 22050u);
        EXPECT_EQ(wma.Channels(), 1);
        EXPECT_EQ(wma.Duration(), 30u);
    }
}

TEST(ASFPropertyReader, DurationIsThePlayLessThePreroll)
{
    struct TCase {
        quint64 Play;    // 100 ns
        quint64 Preroll; // ms
        quint32 Seconds;
    };
    // Play time in 100 ns units less preroll in ms, rounded to the nearest second and never below
    // 0. 2,000,000,000 is 200 s, less 3 s gives 197. 25,000,000 is 2.5 s and gives 3, 24,999,999
    // gives 2. A preroll longer than the play gives 0. The largest play value is capped at
    // 4,294,967,295 s.
    const TCase cases[] = {
        {2000000000, 3000, 197},
        {10000000, 5000, 0},
        {0, 0, 0},
        {25000000, 0, 3},
        {24999999, 0, 2},
        {30000000, 3000, 0},
        {30000001, 2999, 0},
        {0xFFFFFFFFFFFFFFFFull, 0, 4294967295u},
        {2000000000, 0xFFFFFFFFFFFFFFFFull, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Play << " / " << c.Preroll);
        const QByteArray file =
            asfFile({fileProperties(c.Play, c.Preroll, 64000), audioStream(2, 44100), audioCodec()});
        EXPECT_EQ(readProperties(file).Duration, c.Seconds);
        TVexaAudioFileWMAFile wma;
        loadWMA(wma, file);
        EXPECT_EQ(wma.Duration(), c.Seconds);
    }
}

TEST(ASFPropertyReader, ChannelsFileSizeAndWhatTheAttributesAdd)
{
    // Six channels are kept as a count.
    TASFPropertyReader reader =
        readProperties(asfFile({fileProperties(330000000, 3000, 0), audioStream(6, 48000),
                                codecList({{2, QStringLiteral("Codec"), QStringLiteral("384 kbps, 48 kHz")}})}));
    // Six channels give no channel mode, so only the count reports them.
    EXPECT_EQ(reader.ChannelCount, 6);
    EXPECT_EQ(reader.WMAChannelMode, wmacmUndefined);
    EXPECT_EQ(reader.SampleRate, 48000u);

    // A short file size in the header counts; a larger one than the file not.
    QByteArray file = asfFile(audioObjects());
    // Offset 30 + 40 is the file size of the File Properties object, the first object of
    // audioObjects().
    file.replace(30 + 40, 8, le64(100));
    TVexaAudioFileWMAFile wma;
    loadWMA(wma, file);
    EXPECT_EQ(wma.FileSize(), 100);
    // A size one byte beyond the file is not believed, and the buffer's own size is reported.
    file.replace(30 + 40, 8, le64(quint64(file.size()) + 1));
    loadWMA(wma, file);
    EXPECT_EQ(wma.FileSize(), file.size());

    // Without a play duration, bitrate or codec name in the header, the
    // attributes give them, and the version and VBR flag.
    const QByteArray tagged =
        asfFile({fileProperties(0, 0, 0), audioStream(2, 44100), codecList({{2, QString(), QStringLiteral("stereo")}}),
                 extendedContent({text(QStringLiteral("WMFSDKVersion"), QStringLiteral("12.0.1")),
                                  text(QStringLiteral("WM/Codec"), QStringLiteral("Attribute Codec")),
                                  {QStringLiteral("Duration"), stQWord, le64(1234567890)},
                                  dword(QStringLiteral("Bitrate"), 96000),
                                  {QStringLiteral("IsVBR"), stBool, le32(1)}})});
    loadWMA(wma, tagged);
    EXPECT_TRUE(wma.Valid());
    EXPECT_TRUE(wma.AnyTags());
    EXPECT_EQ(wma.Duration(), 123u);
    EXPECT_EQ(wma.Bitrate(), 96u);
    EXPECT_TRUE(wma.IsVBR());
    EXPECT_EQ(wma.ProfileName(), QStringLiteral("Attribute Codec"));
    EXPECT_EQ(wma.Version(), QStringLiteral("WMA (12.0.1)"));
}

// Only a header with one audio codec is read for attributes; the file is an
// ASF file all the same.
TEST(ASFPropertyReader, OnlyOneAudioCodecMakesAValidFile)
{
    const TCodec audio{2, QStringLiteral("Audio"), QStringLiteral("64 kbps, 44 kHz, stereo")};
    const TCodec video{1, QStringLiteral("Video"), QStringLiteral("320x240")};
    struct TCase {
        const char *Name;
        QByteArrayList Codec;
        bool Valid;
        TCodecType Type;
    };
    // Only the first case keeps the one attribute. The bitrate, 64, comes from the 64000 maximum
    // in File Properties, so it is the same in every case.
    const TCase cases[] = {
        {"one audio codec", {codecList({audio})}, true, ctAudio},
        {"two codecs", {codecList({audio, audio})}, false, ctUndefined},
        {"audio and video", {codecList({audio, video}), videoStream()}, false, ctUndefined},
        {"a video codec", {codecList({video}), videoStream()}, false, ctVideo},
        {"a codec of type 3", {codecList({{3, QStringLiteral("Other"), QString()}})}, false, ctUndefined},
        {"a wrong reserved GUID", {codecList({audio}, kOtherGuid)}, false, ctUndefined},
        {"no codec list", {}, false, ctUndefined},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray file =
            asfFile(QByteArrayList{fileProperties(330000000, 3000, 64000), audioStream(2, 44100)} + c.Codec +
                    QByteArrayList{extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("A"))})});
        const TASFPropertyReader reader = readProperties(file);
        EXPECT_EQ(reader.CodecType, c.Type);
        TVexaAudioFileWMAFile wma;
        loadWMA(wma, file);
        EXPECT_TRUE(wma.Exists());
        EXPECT_EQ(wma.Valid(), c.Valid);
        EXPECT_EQ(wma.AnyTags(), c.Valid);
        EXPECT_EQ(wma.Manager().AttributeCount(), c.Valid ? 1 : 0);
        EXPECT_EQ(wma.Bitrate(), 64u);
    }
}

TEST(ASFPropertyReader, OnlyAHeaderObjectAtTheStartIsASF)
{
    const QByteArray file = asfFile(audioObjects());
    // Not ASF: empty input, 29 bytes (one short of the 30-byte header object), zeros, bytes in
    // front of the header, and a Data GUID where the header GUID belongs.
    for (const QByteArray &bytes : {QByteArray(), file.left(29), QByteArray(64, '\0'), QByteArray("RIFF") + file,
                                    guid(kDataGuid) + file.mid(16)}) {
        TVexaAudioFileWMAFile wma;
        loadWMA(wma, bytes);
        EXPECT_FALSE(wma.Exists()) << bytes.size();
        EXPECT_FALSE(readProperties(bytes).ValidFile);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TASFAttributeStore store;
        EXPECT_FALSE(store.Read(buffer));
        EXPECT_FALSE(store.IsASF());
    }
    // Thirty bytes are a header object.
    EXPECT_TRUE(readProperties(file.left(30)).ValidFile);
}

// --- attributes ----------------------------------------------------------

const QByteArray kSmallPNG = pictureData(100, 'a');

// The store is expected to list attributes by object kind (CD, ECD, MD, ML), while the file puts
// the Header Extension first and the Content Description last.
QByteArray everyKindOfAttribute()
{
    // Two wide texts in one binary value, the form a user text takes.
    const QByteArray userText = wide(QStringLiteral("Mood")) + wide(QStringLiteral("Calm"));
    // The objects stand in another order than the attributes are listed.
    return asfFile({
        fileProperties(330000000, 3000, 128000),
        headerExtension(
            {metadata(kMetadataLibraryGuid, {{QStringLiteral("WM/MediaClassPrimaryID"), stGUID, guid(kSomeValueGuid)},
                                             text(QStringLiteral("Lang/Text"), QStringLiteral("Texte"), 1, 3),
                                             {QStringLiteral("WM/Big"), stQWord, le64(0xFFFFFFFFFFFFFFFFull)}}),
             object(kOtherGuid, QByteArray(16, 'p')),
             metadata(kMetadataGuid, {{QStringLiteral("Stream/Bool"), stBool, le16(1), 1},
                                      {QStringLiteral("Stream/Word"), stWord, le16(513), 2}})}),
        extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                         dword(QStringLiteral("WM/TrackNumber"), 7),
                         {QStringLiteral("IsVBR"), stBool, le32(1)},
                         {QStringLiteral("Custom/Binary"), stBinary, QByteArray("\x00\x01\xFF", 3)},
                         {QStringLiteral("WM/EncodingTime"), stQWord, le64(0x0123456789ABCDEFull)},
                         {QStringLiteral("WM/Word"), stWord, le16(513)},
                         {QStringLiteral("WM/Picture"), stBinary,
                          pictureValue(3, QStringLiteral("image/png"), QStringLiteral("Cover"), kSmallPNG)},
                         {QStringLiteral("WM/Text"), stBinary, userText},
                         text(QStringLiteral(" Padded/Name "), QStringLiteral("x"))}),
        audioStream(2, 44100),
        audioCodec(),
        contentDescription({QStringLiteral("Title"), QStringLiteral("Artist"), QString(), QStringLiteral("Comment"),
                            QStringLiteral("R")}),
    });
}

TEST(ASFAttributeRead, EveryObjectAndEveryTypeInObjectOrder)
{
    const TASFAttributeStore store = readStore(everyKindOfAttribute());
    EXPECT_TRUE(store.IsASF());
    EXPECT_EQ(store.Damage(), QString());
    const QString png = shortValue(pictureValue(3, QStringLiteral("image/png"), QStringLiteral("Cover"), kSmallPNG));
    const QStringList expected = {
        QStringLiteral("CD Title t1 s0 l0 ") + QString::fromLatin1(wide(QStringLiteral("Title")).toHex()),
        QStringLiteral("CD Author t1 s0 l0 ") + QString::fromLatin1(wide(QStringLiteral("Artist")).toHex()),
        QStringLiteral("CD Description t1 s0 l0 ") + QString::fromLatin1(wide(QStringLiteral("Comment")).toHex()),
        QStringLiteral("CD Rating t1 s0 l0 5200") + QStringLiteral("0000"),
        QStringLiteral("ECD WM/AlbumTitle t1 s0 l0 ") + QString::fromLatin1(wide(QStringLiteral("Album")).toHex()),
        QStringLiteral("ECD WM/TrackNumber t0 s0 l0 07000000"),
        QStringLiteral("ECD IsVBR t3 s0 l0 01000000"),
        QStringLiteral("ECD Custom/Binary t2 s0 l0 0001ff"),
        QStringLiteral("ECD WM/EncodingTime t4 s0 l0 efcdab8967452301"),
        QStringLiteral("ECD WM/Word t5 s0 l0 0102"),
        QStringLiteral("ECD WM/Picture t2 s0 l0 ") + png,
        QStringLiteral("ECD WM/Text t2 s0 l0 ") +
            QString::fromLatin1((wide(QStringLiteral("Mood")) + wide(QStringLiteral("Calm"))).toHex()),
        QStringLiteral("ECD  Padded/Name  t1 s0 l0 78000000"),
        QStringLiteral("MD Stream/Bool t3 s1 l0 0100"),
        QStringLiteral("MD Stream/Word t5 s2 l0 0102"),
        QStringLiteral("ML WM/MediaClassPrimaryID t6 s0 l0 ") + QString::fromLatin1(guid(kSomeValueGuid).toHex()),
        QStringLiteral("ML Lang/Text t1 s1 l3 ") + QString::fromLatin1(wide(QStringLiteral("Texte")).toHex()),
        QStringLiteral("ML WM/Big t4 s0 l0 ffffffffffffffff"),
    };
    EXPECT_EQ(describe(store), expected);
}

TEST(ASFAttributeRead, TheManagerListsValuesPicturesAndUserTexts)
{
    QBuffer buffer;
    buffer.setData(everyKindOfAttribute());
    buffer.open(QIODevice::ReadOnly);
    TWMAManagerManaged manager;
    ASSERT_TRUE(manager.ReadStream(buffer));
    EXPECT_EQ(manager.Damage(), QString());
    ASSERT_EQ(manager.AttributeCount(), 18);

    const auto at = [&manager](const char *AName) {
        const TWMAAttributeInternal *item = manager.GetAttributeByName(QLatin1String(AName));
        EXPECT_NE(item, nullptr) << AName;
        return item;
    };
    EXPECT_EQ(at("title")->StringContent, QStringLiteral("Title"));
    EXPECT_EQ(at("WM/AlbumTitle")->DataType, quint32(adtString));
    // A numeric track number is listed as its text.
    EXPECT_EQ(at("WM/TrackNumber")->DataType, quint32(adtString));
    EXPECT_EQ(at("WM/TrackNumber")->StringContent, QStringLiteral("7"));
    EXPECT_TRUE(at("IsVBR")->BooleanContent);
    EXPECT_TRUE(at("Stream/Bool")->BooleanContent);
    EXPECT_EQ(at("Custom/Binary")->BinarySize, 3);
    EXPECT_EQ(at("WM/EncodingTime")->QWordContent, 0x0123456789ABCDEFull);
    // IntegerContent keeps the low 32 bits of the QWORD.
    EXPECT_EQ(at("WM/EncodingTime")->IntegerContent, 0x89ABCDEFu);
    EXPECT_EQ(at("WM/Big")->QWordContent, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(at("WM/Word")->IntegerContent, 513u);
    // A metadata WORD also fills QWordContent.
    EXPECT_EQ(at("Stream/Word")->QWordContent, 513u);
    EXPECT_EQ(at("WM/MediaClassPrimaryID")->GUIDText, QLatin1String(kSomeValueGuid));
    EXPECT_EQ(at("Lang/Text")->StringContent, QStringLiteral("Texte"));
    // Names are listed trimmed.
    EXPECT_NE(manager.GetAttributeByName(QStringLiteral("Padded/Name")), nullptr);

    ASSERT_EQ(manager.PictureCount(), 1);
    // GetFirstPictureIndex() and FirstPicture() must name the same attribute.
    const TWMAAttributeInternal *cover = manager.Attribute(manager.GetFirstPictureIndex());
    EXPECT_EQ(manager.FirstPicture(), manager.GetFirstPictureIndex());
    ASSERT_TRUE(cover->APIC);
    EXPECT_EQ(cover->APIC->PictureType(), 3);
    EXPECT_EQ(cover->APIC->MIMEType(), QByteArray("image/png"));
    EXPECT_EQ(cover->APIC->Description(), QStringLiteral("Cover"));
    EXPECT_EQ(cover->APIC->Data(), kSmallPNG);
    const int userText = manager.GetFirstTXXXIndex();
    ASSERT_GE(userText, 0);
    EXPECT_EQ(manager.GetNextTXXXIndex(userText), -1);
    EXPECT_EQ(manager.Attribute(userText)->TXXX->Description(), QStringLiteral("Mood"));
    EXPECT_EQ(manager.Attribute(userText)->TXXX->Content(), QStringLiteral("Calm"));

    // The tag of the same header: texts, values (64-bit ones cut to the
    // signed range), the picture and the user text.
    TVexaAudioFileASFTag tag;
    loadTag(tag, everyKindOfAttribute());
    EXPECT_TRUE(tag.Exists());
    EXPECT_FALSE(tag.IsProtected());
    EXPECT_TRUE(tag.HasPictures());
    EXPECT_EQ(tag.WMAIterator()->TXXXCount(), 1);
    EXPECT_EQ(tag.WMAIterator()->FindTXXXFrame(QStringLiteral("mood"))->Content(), QStringLiteral("Calm"));
    const auto value = [&tag](const char *AName) {
        return dynamic_cast<const TVexaASFValueField *>(tag.GetFieldByKey(AName));
    };
    ASSERT_NE(value("WM/Big"), nullptr);
    // All bits set is above the signed 64-bit range, so Value64() caps it at the largest signed
    // value.
    EXPECT_EQ(value("WM/Big")->Value64(), 0x7FFFFFFFFFFFFFFFll);
    EXPECT_EQ(value("WM/EncodingTime")->Value64(), 0x0123456789ABCDEFll);
    EXPECT_EQ(value("IsVBR")->Value64(), 1);
    EXPECT_EQ(value("Stream/Word")->Value64(), 513);
    const TVexaAudioFileAbstractPropertyGetter &getter = *tag.PropertyGetter();
    EXPECT_EQ(getter.GetText(tpTitle), QStringLiteral("Title"));
    EXPECT_EQ(getter.GetText(tpArtist), QStringLiteral("Artist"));
    EXPECT_EQ(getter.GetText(tpAlbum), QStringLiteral("Album"));
    EXPECT_EQ(getter.GetText(tpComment), QStringLiteral("Comment"));
    EXPECT_EQ(getter.GetNumber(tpCurrentTrack), 7);
    // A DWORD track number has no total, which reads as -1.
    EXPECT_EQ(getter.GetNumber(tpTotalTrack), -1);
}

TEST(WMAPicture, OnlyAWholePictureIsParsed)
{
    const QByteArray data = pictureData(40, 'q');
    const QByteArray whole = pictureValue(4, QStringLiteral("image/jpeg"), QStringLiteral("Back"), data);
    struct TCase {
        const char *Name;
        QByteArray Value;
        bool Parsed;
    };
    // The stated data length must fit in what follows the strings, as 40 does and 41 does not.
    // Bytes after the data are allowed, and both strings need their terminator.
    const TCase cases[] = {
        {"whole", whole, true},
        {"bytes after the data", whole + "tail", true},
        {"a data length past the value", whole.left(1) + le32(41) + whole.mid(5), false},
        {"a data length of 4 GiB", whole.left(1) + le32(0xFFFFFFFF) + whole.mid(5), false},
        {"the data cut by one byte", whole.left(whole.size() - 1), false},
        {"no terminator after the MIME type",
         QByteArray(1, '\x04') + le32(0) + wide(QStringLiteral("image/png")).chopped(2), false},
        {"no terminator after the description",
         QByteArray(1, '\x04') + le32(0) + wide(QStringLiteral("image/png")) + QByteArray("D\0e\0", 4), false},
        {"only the type", QByteArray(1, '\x03'), false},
        {"empty", QByteArray(), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TVexaID3v2AttachedPictureField field;
        EXPECT_EQ(TWMAManagerManaged::ParsePicture(c.Value, field), c.Parsed);
        if (!c.Parsed)
            continue;
        EXPECT_EQ(field.PictureType(), 4);
        EXPECT_EQ(field.MIMEType(), QByteArray("image/jpeg"));
        EXPECT_EQ(field.Description(), QStringLiteral("Back"));
        EXPECT_EQ(field.Data(), data);
        // Rebuilding gives the whole value without any trailing bytes, so the "tail" case comes
        // back shorter.
        EXPECT_EQ(TWMAManagerManaged::BuildPicture(field), whole);
    }

    // A picture that cannot be parsed is listed without a picture.
    QBuffer buffer;
    // cases[2] is the value whose data length exceeds its bytes; the stream still reads, but
    // without a picture.
    buffer.setData(
        asfFile(audioObjects() << extendedContent({{QStringLiteral("WM/Picture"), stBinary, cases[2].Value}})));
    buffer.open(QIODevice::ReadOnly);
    TWMAManagerManaged manager;
    EXPECT_TRUE(manager.ReadStream(buffer));
    EXPECT_EQ(manager.PictureCount(), 0);
    EXPECT_EQ(manager.GetFirstPictureIndex(), -1);
}

TEST(WMAPicture, UserTexts)
{
    struct TCase {
        const char *Name;
        QByteArray Value;
        bool Parsed;
        const char *Description;
        const char *Text;
    };
    // The description must end in a terminator, the text need not. An odd last byte is dropped, so
    // "C\0a" gives "C".
    const TCase cases[] = {
        {"both terminated", wide(QStringLiteral("Mood")) + wide(QStringLiteral("Calm")), true, "Mood", "Calm"},
        {"the text unterminated", wide(QStringLiteral("Mood")) + wide(QStringLiteral("Calm")).chopped(2), true, "Mood",
         "Calm"},
        {"an odd byte at the end", wide(QStringLiteral("Mood")) + QByteArray("C\0a", 3), true, "Mood", "C"},
        {"an empty text", wide(QStringLiteral("Mood")), true, "Mood", ""},
        {"the description unterminated", wide(QStringLiteral("Mood")).chopped(2), false, "", ""},
        {"empty", QByteArray(), false, "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The frame ID is passed in because the same class serves both user text and user link
        // frames.
        TVexaID3v2TXXXWXXXField field(QByteArrayLiteral("TXXX"));
        EXPECT_EQ(TWMAManagerManaged::ParseUserText(c.Value, field), c.Parsed);
        if (c.Parsed) {
            EXPECT_EQ(field.Description(), QLatin1String(c.Description));
            EXPECT_EQ(field.Content(), QLatin1String(c.Text));
        }
    }
}

TEST(WMATagProperties, EachPropertyReadsItsAttributes)
{
    enum TKind { kText, kNumber, kYear };
    struct TCase {
        const char *Name;
        QList<TItem> Items;
        TKind Kind;
        TVexaTagProperty Property;
        QString Expected;
    };
    const auto s = [](const char *AName, const char *AText) {
        return text(QLatin1String(AName), QLatin1String(AText));
    };
    const auto d = [](const char *AName, quint32 AValue) { return dword(QLatin1String(AName), AValue); };
    // Shared ratings 1, 25, 50, 75 and 99 map to 51, 102, 153, 204 and 255, and other values such
    // as 60 to 0. The own rating item comes first unless it is 0, and is capped at 255. BPM takes
    // the first name present and cuts fractions. Only a text counts as text: a DWORD composer
    // gives "". A year of 0 falls back or gives -1, and a full date gives its year.
    const QList<TCase> cases = {
        {"shared rating 1", {d("WM/SharedUserRating", 1)}, kNumber, tpRating, "51"},
        {"shared rating 25", {d("WM/SharedUserRating", 25)}, kNumber, tpRating, "102"},
        {"shared rating 50", {d("WM/SharedUserRating", 50)}, kNumber, tpRating, "153"},
        {"shared rating 75", {d("WM/SharedUserRating", 75)}, kNumber, tpRating, "204"},
        {"shared rating 99", {d("WM/SharedUserRating", 99)}, kNumber, tpRating, "255"},
        {"shared rating off the scale", {d("WM/SharedUserRating", 60)}, kNumber, tpRating, "0"},
        {"own rating 0 falls back", {s("Dunmo/Rating", "0"), d("WM/SharedUserRating", 75)}, kNumber, tpRating, "204"},
        {"own rating first", {s("Dunmo/Rating", "128"), d("WM/SharedUserRating", 75)}, kNumber, tpRating, "128"},
        {"own rating capped", {d("Dunmo/Rating", 300)}, kNumber, tpRating, "255"},
        {"BPM text with a fraction", {s("MM/BPM", "120.5")}, kText, tpBPM, "120"},
        {"BPM number", {d("WM/BeatsPerMinute", 98), s("MM/BPM", "120")}, kText, tpBPM, "98"},
        {"BPM of the last name", {s("WM/BPM", " 87 ")}, kText, tpBPM, "87"},
        {"track number text", {s("WM/TrackNumber", "3/12")}, kNumber, tpTotalTrack, "12"},
        {"track number DWORD", {d("WM/TrackNumber", 7)}, kNumber, tpCurrentTrack, "7"},
        {"no total track", {d("WM/TrackNumber", 7)}, kNumber, tpTotalTrack, "-1"},
        {"track number 0", {d("WM/TrackNumber", 0)}, kNumber, tpCurrentTrack, "-1"},
        {"disc of a set", {s("WM/PartOfSet", "2/3")}, kNumber, tpCurrentCD, "2"},
        {"discs in the set", {s("WM/PartOfSet", "2/3")}, kNumber, tpTotalCD, "3"},
        {"album artist", {s("WM/AlbumArtist", "AA"), s("Dunmo/AlbumArtist", "BB")}, kText, tpAlbumArtist, "AA"},
        {"album artist fallback", {s("Dunmo/AlbumArtist", "BB")}, kText, tpAlbumArtist, "BB"},
        {"a number is no text", {d("WM/Composer", 5)}, kText, tpComposer, ""},
        {"names ignore case", {s("wm/composer", "Bach")}, kText, tpComposer, "Bach"},
        {"year text", {s("WM/Year", "1999")}, kYear, tpReleaseDate, "1999"},
        {"year DWORD", {d("WM/Year", 1987)}, kYear, tpReleaseDate, "1987"},
        {"year 0", {s("WM/Year", "0")}, kYear, tpReleaseDate, "-1"},
        {"year DWORD 0", {d("WM/Year", 0)}, kYear, tpReleaseDate, "-1"},
        {"release year first", {s("Dunmo/ReleaseYear", "2001"), s("WM/Year", "1999")}, kYear, tpReleaseDate, "2001"},
        {"release year 0 falls back",
         {s("Dunmo/ReleaseYear", "0"), s("WM/Year", "1999")},
         kYear,
         tpReleaseDate,
         "1999"},
        {"full date", {s("WM/Year", "2003-04-05")}, kYear, tpReleaseDate, "2003"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TVexaAudioFileASFTag tag;
        loadTag(tag, asfFile(audioObjects() << extendedContent(c.Items)));
        const TVexaAudioFileAbstractPropertyGetter &getter = *tag.PropertyGetter();
        switch (c.Kind) {
        case kText:
            EXPECT_EQ(getter.GetText(c.Property), c.Expected);
            break;
        case kNumber:
            EXPECT_EQ(QString::number(getter.GetNumber(c.Property)), c.Expected);
            break;
        case kYear:
            EXPECT_EQ(QString::number(getter.GetDate(c.Property).Year), c.Expected);
            break;
        }
    }
}

TEST_F(ASFFileTest, TheFacadeLoadsAWMAFile)
{
    // Only Is_Protected differs between the two files, so each loop pass checks that the facade
    // reports it as stored.
    const auto file = [](bool AProtected) {
        return asfFile(
            {fileProperties(2000000000, 3000, 0), audioStream(2, 44100),
             audioCodec(QStringLiteral("64 kbps, 44 kHz, stereo")),
             contentDescription({QStringLiteral("Title"), QStringLiteral("Artist")}),
             extendedContent({dword(QStringLiteral("WM/TrackNumber"), 7),
                              dword(QStringLiteral("WM/SharedUserRating"), 75),
                              text(QStringLiteral("MM/BPM"), QStringLiteral("120.5")),
                              {QStringLiteral("WM/Picture"), stBinary,
                               pictureValue(3, QStringLiteral("image/png"), QString(), kSmallPNG)}}),
             headerExtension({metadata(kMetadataGuid, {{QStringLiteral("Is_Protected"), stBool, le16(AProtected)}})})});
    };
    for (const bool isProtected : {true, false}) {
        SCOPED_TRACE(isProtected);
        const QString path = Write(QStringLiteral("a.wma"), file(isProtected));
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(path));
        EXPECT_EQ(audio.ActiveFileType(), aftWMA);
        EXPECT_EQ(audio.IsProtectedFile(), isProtected);
        const TVexaAbstractFile &properties = *audio.ActiveFileClass();
        EXPECT_TRUE(properties.Exists());
        EXPECT_EQ(properties.FileType(), QStringLiteral("WMA"));
        // 200 s of play less 3 s of preroll. The bitrate of 64 comes from the description, since
        // the maximum bitrate is 0.
        EXPECT_EQ(properties.Duration(), 197u);
        EXPECT_EQ(properties.Bitrate(), 64u);
        EXPECT_EQ(properties.SampleRate(), 44100u);
        EXPECT_EQ(properties.Channels(), 2);
        EXPECT_EQ(audio.GetText(tpTitle), QStringLiteral("Title"));
        EXPECT_EQ(audio.GetText(tpArtist), QStringLiteral("Artist"));
        EXPECT_EQ(audio.GetNumber(tpCurrentTrack), 7);
        // The shared rating 75 on the 0 to 255 scale.
        EXPECT_EQ(audio.GetNumber(tpRating), 204);
        EXPECT_EQ(audio.GetText(tpBPM), QStringLiteral("120"));
        EXPECT_TRUE(audio.HasPictures());
    }
}

// --- damaged headers -----------------------------------------------------

struct TDamage {
    const char *Name;
    QByteArray File;
    // The attributes read before the damage.
    QStringList Read;
};

QList<TDamage> damagedFiles()
{
    // Every case keeps these objects before the damage, so the content description's "Title" is
    // read unless the header itself is bad.
    const QByteArray cd = contentDescription({QStringLiteral("T")});
    const QByteArray ecd = extendedContent({text(QStringLiteral("E1"), QStringLiteral("e"))});
    const QByteArray properties = fileProperties(330000000, 3000, 64000);
    const QByteArrayList front = {properties, audioStream(2, 44100), audioCodec(), cd};
    const QByteArray data = dataObject();
    const QByteArray good = asfFile(front + QByteArrayList{ecd});
    // The damaged object goes after the content description, so "Title" stays readable.
    const auto with = [&](const QByteArray &AObject) { return header(front + QByteArrayList{AObject}) + data; };
    const QByteArray name = wide(QStringLiteral("N"));
    const QByteArray item2 = extendedItem(text(QStringLiteral("E2"), QStringLiteral("f")));
    const QByteArray md1 = metadataItem(text(QStringLiteral("M1"), QStringLiteral("m")));
    const QStringList t = {QStringLiteral("Title")};
    const QStringList te = {QStringLiteral("Title"), QStringLiteral("E1")};
    // A header size of 0 or 29 is below the 30-byte header object, so nothing is read. A header
    // larger than the file, or an overflowing one, still yields both attributes, while a cut
    // header loses the extended content. A wrong object count yields the attributes but is damage
    // all the same.
    return {
        {"an object of size 0", with(sizedObject(kOtherGuid, 0, QByteArray(8, 'x'))), t},
        {"an object of size 23", with(sizedObject(kOtherGuid, 23, QByteArray(8, 'x'))), t},
        {"an object past the header", with(sizedObject(kOtherGuid, 100, QByteArray(8, 'x'))), t},
        {"an object size that overflows", with(sizedObject(kOtherGuid, 0xFFFFFFFFFFFFFFF0ull, QByteArray(8, 'x'))), t},
        {"an object shorter than its header", with(guid(kOtherGuid).left(10)), t},
        {"a header object of size 0", header(front + QByteArrayList{ecd}, {}, 0) + data, {}},
        {"a header object of size 29", header(front + QByteArrayList{ecd}, {}, 29) + data, {}},
        {"a header longer than the file", header(front + QByteArrayList{ecd}, {}, quint64(good.size() + 10)) + data,
         te},
        {"a header size that overflows", header(front + QByteArrayList{ecd}, {}, 0xFFFFFFFFFFFFFFFFull) + data, te},
        {"a header cut short", good.left(good.size() - data.size() - 5), t},
        {"one object more counted", header(front + QByteArrayList{ecd}, 6) + data, te},
        {"one object less counted", header(front + QByteArrayList{ecd}, 4) + data, te},
        {"65,535 descriptors in a short object",
         with(object(kExtendedContentGuid,
                     le16(0xFFFF) + extendedItem(text(QStringLiteral("E1"), QStringLiteral("e"))))),
         te},
        {"no descriptor count", with(object(kExtendedContentGuid, QByteArray(1, '\0'))), t},
        {"an odd name length",
         with(object(kExtendedContentGuid, le16(2) + extendedItem(text(QStringLiteral("E1"), QStringLiteral("e"))) +
                                               le16(3) + name + le16(stString) + le16(0))),
         te},
        {"a name length past the object",
         with(object(kExtendedContentGuid,
                     le16(2) + extendedItem(text(QStringLiteral("E1"), QStringLiteral("e"))) + le16(0xFFFE) + name)),
         te},
        {"a value length past the object",
         with(object(kExtendedContentGuid,
                     le16(2) + extendedItem(text(QStringLiteral("E1"), QStringLiteral("e"))) + item2.chopped(1))),
         te},
        {"a GUID in the extended content description",
         with(object(kExtendedContentGuid, le16(2) + extendedItem(text(QStringLiteral("E1"), QStringLiteral("e"))) +
                                               extendedItem({QStringLiteral("G"), stGUID, guid(kOtherGuid)}))),
         te},
        {"content description lengths past the object",
         header({properties, object(kContentDescriptionGuid, le16(2) + le16(0) + le16(0) + le16(0) + le16(0)), ecd}) +
             data,
         {QStringLiteral("E1")}},
        {"a content description shorter than its lengths",
         header({properties, object(kContentDescriptionGuid, le16(0) + le16(0)), ecd}) + data,
         {QStringLiteral("E1")}},
        {"a metadata value of 4 GiB",
         with(headerExtension({object(kMetadataGuid, le16(2) + md1 + le16(0) + le16(0) + le16(quint16(name.size())) +
                                                         le16(stString) + le32(0xFFFFFFFF) + name + "xx")})),
         {QStringLiteral("Title"), QStringLiteral("M1")}},
        {"an odd metadata name length",
         with(headerExtension({object(kMetadataLibraryGuid,
                                      le16(2) + md1 + le16(0) + le16(0) + le16(3) + le16(stString) + le32(0) + name)})),
         {QStringLiteral("Title"), QStringLiteral("M1")}},
        {"a metadata type of 7",
         with(headerExtension({metadata(
             kMetadataGuid, {text(QStringLiteral("M1"), QStringLiteral("m")), {QStringLiteral("X"), 7, le16(1)}})})),
         {QStringLiteral("Title"), QStringLiteral("M1")}},
        {"a header extension data size too large",
         with(headerExtension({metadata(kMetadataGuid, {text(QStringLiteral("M1"), QStringLiteral("m"))})}, 9999)),
         {QStringLiteral("Title"), QStringLiteral("M1")}},
        {"a header extension data size too small",
         with(headerExtension({metadata(kMetadataGuid, {text(QStringLiteral("M1"), QStringLiteral("m"))})}, 2)), t},
        {"a header extension without its data size", with(object(kHeaderExtensionGuid, guid(kOtherGuid))), t},
        {"an object past the header extension",
         with(headerExtension({metadata(kMetadataGuid, {text(QStringLiteral("M1"), QStringLiteral("m"))}),
                               sizedObject(kOtherGuid, 500, QByteArray(8, 'x'))})),
         {QStringLiteral("Title"), QStringLiteral("M1")}},
        {"two header extensions", header(front + QByteArrayList{headerExtension({}), headerExtension({})}) + data, t},
        {"no data object after the header", header(front + QByteArrayList{ecd}) + object(kOtherGuid, "xyz"), te},
        {"nothing after the header", header(front + QByteArrayList{ecd}), te},
    };
}

TEST_F(ASFFileTest, ADamagedHeaderIsReadAsFarAsItGoesAndNeverWritten)
{
    for (const TDamage &c : damagedFiles()) {
        SCOPED_TRACE(c.Name);
        const TASFAttributeStore store = readStore(c.File);
        // The store reads these as ASF but records damage. The attributes before the fault are
        // kept, which the case's list checks.
        EXPECT_TRUE(store.IsASF());
        EXPECT_NE(store.Damage(), QString());
        QStringList names;
        for (const TASFAttribute &attribute : store.Attributes())
            names << attribute.Name;
        EXPECT_EQ(names, c.Read);

        const QString path = Write(QStringLiteral("damaged.wma"), c.File);
        // A damaged header is never written, whether through the store, the manager or clearing.
        EXPECT_THROW(store.Save(path), EVexaAudioFile);
        TASFAttributeStore fromFile;
        EXPECT_TRUE(fromFile.ReadFile(path));
        EXPECT_EQ(fromFile.Damage(), store.Damage());
        fromFile.SetString(QStringLiteral("Title"), QStringLiteral("New"));
        EXPECT_THROW(fromFile.Save(path), EVexaAudioFile);

        TWMAManagerManaged manager;
        manager.ReadFile(path);
        EXPECT_EQ(manager.Damage(), store.Damage());
        manager.UpdateItem(QStringLiteral("Title"), QStringLiteral("New"));
        EXPECT_THROW(manager.ApplyChanges(path), EVexaAudioFile);
        // Clearing writes only when there is something to clear.
        if (c.Read.isEmpty()) {
            EXPECT_NO_THROW(TWMAManagerManaged::ClearAllTags(path));
        } else {
            EXPECT_THROW(TWMAManagerManaged::ClearAllTags(path), EVexaAudioFile);
        }
        // The file must still hold exactly its original bytes.
        EXPECT_EQ(Read(path), c.File);

        TVexaAudioFile audio;
        EXPECT_TRUE(audio.LoadFromFile(path));
        EXPECT_TRUE(audio.ActiveFileClass()->Exists());
        // No temporary or backup file may be left in the folder.
        EXPECT_EQ(Files(), QStringList{QStringLiteral("damaged.wma")});
    }
}

TEST_F(ASFFileTest, AFileChangedSinceItWasReadIsNotWritten)
{
    const QByteArray file = asfFile(audioObjects() << contentDescription({QStringLiteral("T")}));
    const QString path = Write(QStringLiteral("a.wma"), file);
    TASFAttributeStore store;
    ASSERT_TRUE(store.ReadFile(path));
    EXPECT_EQ(store.Damage(), QString());
    store.SetString(QStringLiteral("Title"), QStringLiteral("New"));

    // Bytes added after the read make the file differ from what was read, so Save throws and
    // leaves it alone.
    QByteArray changed = file + "more";
    Write(QStringLiteral("a.wma"), changed);
    EXPECT_THROW(store.Save(path), EVexaAudioFile);
    EXPECT_EQ(Read(path), changed);
    changed = file;
    // 30 + 104 is where the stream properties object starts, after the 104-byte File Properties
    // object; byte 5 of it lies in its GUID.
    changed[30 + 104 + 5] = 'X';
    Write(QStringLiteral("a.wma"), changed);
    EXPECT_THROW(store.Save(path), EVexaAudioFile);
    EXPECT_EQ(Read(path), changed);

    // A missing target throws, and so does a store that never read a file.
    EXPECT_THROW(store.Save(FDir.filePath(QStringLiteral("missing.wma"))), EVexaAudioFile);
    TASFAttributeStore none;
    EXPECT_FALSE(none.ReadFile(FDir.filePath(QStringLiteral("missing.wma"))));
    EXPECT_THROW(none.Save(path), EVexaAudioFile);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("a.wma")});
}

TEST(ASFAttributeWrite, LimitsOfTheObjects)
{
    TASFAttributeStore store = readStore(asfFile(audioObjects()));
    // A name of 32,767 characters takes 65,536 bytes with its terminator, one more than a 16-bit
    // length holds, so building the header throws.
    store.Append(TASFAttribute::String(QString(32767, 'n'), QStringLiteral("v")));
    EXPECT_THROW(store.BuildHeader(0), EVexaAudioFile);

    store.Clear();
    TASFAttribute number;
    number.Type = adtDWord;
    number.Value = le32(1);
    // 65,535 DWORD attributes fill the 16-bit descriptor count exactly, and they read back.
    for (int i = 0; i < 65535; ++i) {
        number.Name = QString::number(i);
        store.Append(number);
    }
    const QByteArray full = store.BuildHeader(0);
    EXPECT_EQ(readStore(full + dataObject()).Attributes().size(), 65535);
    number.Name = QStringLiteral("one more");
    // The 65,536th attribute is one too many, and building throws.
    store.Append(number);
    EXPECT_THROW(store.BuildHeader(0), EVexaAudioFile);
}

// --- writing -------------------------------------------------------------

// Checks the header of a written file: sizes and counts that fit, the File
// Properties file size, a Header Extension whose data size fits its objects.
// Gives the header's objects.
QList<TSpan> checkHeader(const QByteArray &AFile)
{
    // Bytes 16 to 23 give the header object's size, which must not exceed the file.
    const quint64 size = qFromLittleEndian<quint64>(AFile.constData() + 16);
    EXPECT_LE(size, quint64(AFile.size()));
    bool whole = false;
    const QList<TSpan> objects = spans(AFile, 30, qsizetype(size), whole);
    EXPECT_TRUE(whole);
    // The object count at offset 24 must match the objects found.
    EXPECT_EQ(qFromLittleEndian<quint32>(AFile.constData() + 24), quint32(objects.size()));
    EXPECT_EQ(AFile.mid(28, 2), QByteArray("\x01\x02", 2));
    // The Data object must follow the header directly.
    EXPECT_EQ(AFile.mid(qsizetype(size), 16), guid(kDataGuid));
    const TSpan *properties = findSpan(objects, kFilePropertiesGuid);
    EXPECT_NE(properties, nullptr);
    if (properties) {
        // The writer must update the File Properties file size, at offset 40, to the new file
        // size.
        EXPECT_EQ(qFromLittleEndian<quint64>(AFile.constData() + properties->Offset + 40), quint64(AFile.size()));
    }
    int extensions = 0;
    for (const TSpan &span : objects) {
        if (span.Guid != guid(kHeaderExtensionGuid))
            continue;
        ++extensions;
        EXPECT_EQ(AFile.mid(span.Offset + 24, 16), guid(kHeaderExtensionReservedGuid));
        // The data size at offset 42 (24 + 16 + 2) must equal the extension's size less its
        // 46-byte fixed part.
        EXPECT_EQ(qFromLittleEndian<quint32>(AFile.constData() + span.Offset + 42), quint32(span.Size - 46));
        spans(AFile, span.Offset + 46, span.Offset + span.Size, whole);
        EXPECT_TRUE(whole);
    }
    // Exactly one Header Extension, even when the file had none before writing.
    EXPECT_EQ(extensions, 1);
    return objects;
}

// The objects of a file's Header Extension.
QList<TSpan> extensionObjects(const QByteArray &AFile)
{
    bool whole = false;
    const QList<TSpan> objects = spans(AFile, 30, qsizetype(qFromLittleEndian<quint64>(AFile.constData() + 16)), whole);
    const TSpan *extension = findSpan(objects, kHeaderExtensionGuid);
    return extension ? spans(AFile, extension->Offset + 46, extension->Offset + extension->Size, whole)
                     : QList<TSpan>();
}

TEST_F(ASFFileTest, WritingKeepsWhatIsNotChanged)
{
    // An unknown object inside the Header Extension; it must come back first in the extension and
    // unchanged.
    const QByteArray padding = object(kOtherGuid, QByteArray(40, 'p'));
    const QByteArray afterHeader = dataObject(300) + object(kIndexGuid, QByteArray(50, 'i'));
    const QByteArray smallPicture =
        pictureValue(3, QStringLiteral("image/png"), QStringLiteral("Front"), pictureData(100, 'f'));
    const QByteArray original = asfFile(
        {fileProperties(330000000, 3000, 128000), audioStream(2, 44100), audioCodec(),
         contentDescription({QStringLiteral("Old title"), QStringLiteral("Artist"), QStringLiteral("(c) 2024")}),
         extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                          text(QStringLiteral("Title"), QStringLiteral("Title in ECD")),
                          {QStringLiteral("IsVBR"), stBool, le32(1)},
                          text(QStringLiteral("WM/Genre"), QStringLiteral("Rock")),
                          {QStringLiteral("WM/EncodingTime"), stQWord, le64(0x0123456789ABCDEFull)},
                          {QStringLiteral("Custom/Binary"), stBinary, QByteArray("\x00\x01\xFF", 3)},
                          {QStringLiteral("WM/Picture"), stBinary, smallPicture}}),
         headerExtension(
             {padding,
              metadata(kMetadataGuid, {{QStringLiteral("Stream/Bool"), stBool, le16(1), 1},
                                       text(QStringLiteral("WM/Lyrics"), QStringLiteral("La la"))}),
              metadata(kMetadataLibraryGuid, {{QStringLiteral("WM/MediaClassPrimaryID"), stGUID, guid(kSomeValueGuid)},
                                              text(QStringLiteral("Title"), QStringLiteral("Titre"), 0, 1)})})},
        afterHeader);
    const QString path = Write(QStringLiteral("a.wma"), original);
    const TASFAttributeStore before = readStore(original);
    ASSERT_EQ(before.Damage(), QString());

    const QString longText(40000, QLatin1Char('L'));
    const QByteArray bigPicture = pictureData(70000, 'b');
    TWMAManagerManaged manager;
    ASSERT_TRUE(manager.ReadFile(path));
    // The lower-case "title" must still replace the existing titles. An empty genre removes it.
    // 40,000 characters need 80,002 bytes, too long for a 16-bit length. The 70,000-byte picture
    // is also too large for the extended content.
    manager.UpdateItem(QStringLiteral("title"), QStringLiteral("New title"));
    manager.UpdateItem(QStringLiteral("WM/Genre"), QString());
    manager.UpdateItem(QStringLiteral("Custom/Long"), longText);
    manager.UpdateItem(QStringLiteral("WM/Composer"), QStringLiteral("Composer"));
    manager.UpdateItem(QStringLiteral("Description"), QStringLiteral("New comment"));
    manager.AddPictureFromAPIC(*picture(4, "image/png", QStringLiteral("Back"), bigPicture));
    manager.ApplyChanges(path);

    const QByteArray written = Read(path);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("a.wma")});
    const QList<TSpan> objects = checkHeader(written);
    // The objects the writer does not know stay byte for byte, and all from
    // the Data object on.
    EXPECT_TRUE(written.endsWith(afterHeader));
    // The header's size is the written file less the bytes after the header.
    EXPECT_EQ(written.size() - afterHeader.size(), qsizetype(qFromLittleEndian<quint64>(written.constData() + 16)));
    for (const char *kept : {kStreamPropertiesGuid, kCodecListGuid}) {
        const TSpan *span = findSpan(objects, kept);
        ASSERT_NE(span, nullptr);
        // Stream properties and codec list are copied byte for byte, since they contain no
        // attributes.
        EXPECT_TRUE(original.contains(written.mid(span->Offset, span->Size)));
    }
    const QList<TSpan> extension = extensionObjects(written);
    ASSERT_FALSE(extension.isEmpty());
    EXPECT_EQ(written.mid(extension.first().Offset, extension.first().Size), padding);

    const TASFAttributeStore after = readStore(written);
    EXPECT_EQ(after.Damage(), QString());
    // One title, in the Content Description.
    const QList<TASFAttribute> titles = named(after, QStringLiteral("Title"));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles.first().Object, TASFAttributeObject::ContentDescription);
    EXPECT_EQ(titles.first().Value, wide(QStringLiteral("New title")));
    EXPECT_EQ(titles.first().Stream, 0);
    EXPECT_EQ(titles.first().Language, 0);
    EXPECT_TRUE(named(after, QStringLiteral("WM/Genre")).isEmpty());
    const QList<TASFAttribute> longs = named(after, QStringLiteral("Custom/Long"));
    ASSERT_EQ(longs.size(), 1);
    EXPECT_EQ(longs.first().Object, TASFAttributeObject::MetadataLibrary);
    EXPECT_EQ(longs.first().Text(), longText);
    ASSERT_EQ(named(after, QStringLiteral("WM/Composer")).size(), 1);
    EXPECT_EQ(named(after, QStringLiteral("WM/Composer")).first().Object,
              TASFAttributeObject::ExtendedContentDescription);
    ASSERT_EQ(named(after, QStringLiteral("Description")).size(), 1);
    EXPECT_EQ(named(after, QStringLiteral("Description")).first().Object, TASFAttributeObject::ContentDescription);
    EXPECT_EQ(named(after, QStringLiteral("Description")).first().Text(), QStringLiteral("New comment"));

    const QList<TASFAttribute> pictures = named(after, QStringLiteral("WM/Picture"));
    ASSERT_EQ(pictures.size(), 2);
    // The small picture is rewritten unchanged, while the large new one is expected in the
    // Metadata Library.
    EXPECT_EQ(describe(pictures.at(0)), describe(named(before, QStringLiteral("WM/Picture")).first()));
    EXPECT_EQ(pictures.at(1).Object, TASFAttributeObject::MetadataLibrary);
    TVexaID3v2AttachedPictureField back;
    ASSERT_TRUE(TWMAManagerManaged::ParsePicture(pictures.at(1).Value, back));
    EXPECT_EQ(back.PictureType(), 4);
    EXPECT_EQ(back.Description(), QStringLiteral("Back"));
    EXPECT_EQ(back.Data(), bigPicture);

    // Attributes of every object and type that were not edited must come back with the same
    // object, type, stream, language and value.
    for (const char *name : {"Author", "Copyright", "WM/AlbumTitle", "IsVBR", "WM/EncodingTime", "Custom/Binary",
                             "Stream/Bool", "WM/Lyrics", "WM/MediaClassPrimaryID"}) {
        SCOPED_TRACE(name);
        const QList<TASFAttribute> was = named(before, QLatin1String(name));
        const QList<TASFAttribute> is = named(after, QLatin1String(name));
        ASSERT_EQ(was.size(), 1);
        ASSERT_EQ(is.size(), 1);
        EXPECT_EQ(describe(is.first()), describe(was.first()));
    }

    // Another write without changes keeps every attribute (pictures go
    // behind the other attributes of their object, so the order may change);
    // the facade reads the new file.
    TWMAManagerManaged again;
    ASSERT_TRUE(again.ReadFile(path));
    again.ApplyChanges(path);
    QStringList was = describe(after);
    QStringList is = describe(readStore(Read(path)));
    was.sort();
    is.sort();
    EXPECT_EQ(is, was);
    // A write with no changes must not change the file's size.
    EXPECT_EQ(Read(path).size(), written.size());
    EXPECT_TRUE(Read(path).endsWith(afterHeader));
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(path));
    EXPECT_EQ(audio.GetText(tpTitle), QStringLiteral("New title"));
    EXPECT_EQ(audio.ActiveFileClass()->Duration(), 30u);
    // The File Properties file size now reports the written file.
    EXPECT_EQ(audio.ActiveFileClass()->FileSize(), written.size());
    EXPECT_EQ(Files(), QStringList{QStringLiteral("a.wma")});
}

// Where an edited text is written: where it was when it fits there, else in
// the Metadata Library (values above 65,535 bytes); a new one in the
// Extended Content Description, or in the Content Description for its fields.
TEST_F(ASFFileTest, WhereAnEditedTextGoes)
{
    // 40,000 characters are 80,002 bytes as UTF-16 with the terminator, more than a 16-bit value
    // length allows.
    const QString big(40000, QLatin1Char('x'));
    struct TCase {
        const char *Name;
        QByteArrayList Objects;
        const char *Attribute;
        QString Text;
        TASFAttributeObject Object;
        quint16 Stream;
        quint16 Language;
    };
    using O = TASFAttributeObject;
    const QByteArray title = contentDescription({QStringLiteral("T")});
    const auto inMetadata = [](quint16 AStream) {
        return headerExtension(
            {metadata(kMetadataGuid, {text(QStringLiteral("WM/Lyrics"), QStringLiteral("short"), AStream)})});
    };
    const QList<TCase> cases = {
        {"a title", {title}, "Title", QStringLiteral("short"), O::ContentDescription, 0, 0},
        {"a long title", {title}, "Title", big, O::MetadataLibrary, 0, 0},
        {"a new title", {}, "Title", QStringLiteral("short"), O::ContentDescription, 0, 0},
        {"a new copyright", {}, "copyright", QStringLiteral("short"), O::ContentDescription, 0, 0},
        {"a new name", {}, "WM/Mood", QStringLiteral("short"), O::ExtendedContentDescription, 0, 0},
        {"a long new name", {}, "WM/Mood", big, O::MetadataLibrary, 0, 0},
        {"an extended text made long",
         {extendedContent({text(QStringLiteral("WM/Lyrics"), QStringLiteral("short"))})},
         "WM/Lyrics",
         big,
         O::MetadataLibrary,
         0,
         0},
        {"a metadata text", {inMetadata(0)}, "WM/Lyrics", QStringLiteral("other"), O::Metadata, 0, 0},
        {"a metadata text of a stream", {inMetadata(1)}, "WM/Lyrics", QStringLiteral("other"), O::Metadata, 1, 0},
        {"a metadata text made long", {inMetadata(0)}, "WM/Lyrics", big, O::MetadataLibrary, 0, 0},
        {"a metadata text of a stream made long", {inMetadata(1)}, "WM/Lyrics", big, O::MetadataLibrary, 1, 0},
        {"a library text with a language",
         {headerExtension(
             {metadata(kMetadataLibraryGuid, {text(QStringLiteral("WM/Lyrics"), QStringLiteral("short"), 0, 2)})})},
         "WM/Lyrics",
         QStringLiteral("other"),
         O::MetadataLibrary,
         0,
         2},
        {"a number made text",
         {extendedContent({dword(QStringLiteral("WM/Lyrics"), 5)})},
         "WM/Lyrics",
         QStringLiteral("five"),
         O::ExtendedContentDescription,
         0,
         0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // audioObjects() holds no attributes, so after the edit the file has exactly one.
        const QString path = Write(QStringLiteral("a.wma"), asfFile(audioObjects() + c.Objects));
        TWMAManagerManaged manager;
        manager.ReadFile(path);
        manager.UpdateItem(QLatin1String(c.Attribute), c.Text);
        manager.ApplyChanges(path);
        const QByteArray written = Read(path);
        checkHeader(written);
        const TASFAttributeStore after = readStore(written);
        EXPECT_EQ(after.Damage(), QString());
        ASSERT_EQ(after.Attributes().size(), 1);
        const TASFAttribute &attribute = after.Attributes().first();
        // Written names may differ in case from what the case used, so the comparison ignores
        // case.
        EXPECT_EQ(attribute.Name.compare(QLatin1String(c.Attribute), Qt::CaseInsensitive), 0);
        EXPECT_EQ(attribute.Type, adtString);
        EXPECT_EQ(attribute.Text(), c.Text);
        EXPECT_EQ(int(attribute.Object), int(c.Object));
        EXPECT_EQ(attribute.Stream, c.Stream);
        EXPECT_EQ(attribute.Language, c.Language);
    }
}

// A write that edits one attribute leaves the others as they were.
TEST_F(ASFFileTest, AttributesNotEditedStayAsTheyWere)
{
    struct TCase {
        const char *Name;
        QByteArrayList Objects;
    };
    // Duplicate names, the same name in two objects, empty texts, a picture that does not parse
    // and values of every type must all survive a write that only adds a title.
    const QList<TCase> cases = {
        {"one text", {extendedContent({text(QStringLiteral("WM/Genre"), QStringLiteral("Rock"))})}},
        {"two texts of one name",
         {extendedContent({text(QStringLiteral("WM/Genre"), QStringLiteral("Rock")),
                           text(QStringLiteral("WM/Genre"), QStringLiteral("Pop"))})}},
        {"texts of one name in two objects",
         {extendedContent({text(QStringLiteral("WM/Composer"), QStringLiteral("Bach"))}),
          headerExtension(
              {metadata(kMetadataGuid, {text(QStringLiteral("WM/Composer"), QStringLiteral("Bach"), 1)})})}},
        {"an empty text", {extendedContent({text(QStringLiteral("WM/Provider"), QString())})}},
        {"a picture that cannot be parsed",
         {extendedContent({{QStringLiteral("WM/Picture"), stBinary, QByteArray("\x03\xFF\xFF\xFF\xFF", 5)}})}},
        {"values of every type",
         {extendedContent(
              {{QStringLiteral("A"), stBool, le32(1)},
               {QStringLiteral("B"), stQWord, le64(1)},
               {QStringLiteral("C"), stWord, le16(1)},
               {QStringLiteral("D"), stBinary, QByteArray(70, 'd')},
               {QStringLiteral("WM/Text"), stBinary, wide(QStringLiteral("a")) + wide(QStringLiteral("b"))}}),
          headerExtension(
              {metadata(kMetadataLibraryGuid, {{QStringLiteral("E"), stGUID, guid(kOtherGuid)},
                                               {QStringLiteral("F"), stBinary, QByteArray(70000, 'f')}})})}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray original = asfFile(audioObjects() + c.Objects);
        const QString path = Write(QStringLiteral("a.wma"), original);
        TWMAManagerManaged manager;
        manager.ReadFile(path);
        manager.UpdateItem(QStringLiteral("Title"), QStringLiteral("Edited"));
        manager.ApplyChanges(path);
        const QByteArray written = Read(path);
        checkHeader(written);
        // The original had no title; leaving it out, every attribute must match.
        EXPECT_EQ(describe(readStore(written), QStringLiteral("Title")), describe(readStore(original)));
    }
}

// Clearing removes the attributes of the whole file (stream 0) but those
// that describe the encoding; the attributes of a stream stay.
TEST_F(ASFFileTest, ClearingKeepsTheTechnicalAttributes)
{
    // WMFSDKVersion and IsVBR are expected to stay, as do the two attributes of stream 1. The
    // title, artist, album, genre and picture of stream 0 are expected to go.
    const QByteArray original = asfFile(
        audioObjects() << contentDescription({QStringLiteral("T"), QStringLiteral("A")})
                       << extendedContent({text(QStringLiteral("WMFSDKVersion"), QStringLiteral("12.0")),
                                           text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                                           text(QStringLiteral("WM/Genre"), QStringLiteral("Rock")),
                                           {QStringLiteral("IsVBR"), stBool, le32(0)},
                                           {QStringLiteral("WM/Picture"), stBinary,
                                            pictureValue(3, QStringLiteral("image/png"), QString(), kSmallPNG)}})
                       << headerExtension({metadata(
                              kMetadataGuid, {{QStringLiteral("Stream/Bool"), stBool, le16(1), 1},
                                              text(QStringLiteral("WM/Genre"), QStringLiteral("Of stream 1"), 1)})}));
    const QString path = Write(QStringLiteral("a.wma"), original);
    TWMAManagerManaged::ClearAllTags(path);
    const QByteArray written = Read(path);
    checkHeader(written);
    const TASFAttributeStore after = readStore(written);
    QStringList names;
    for (const TASFAttribute &attribute : after.Attributes())
        names << attribute.Name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("WMFSDKVersion"), QStringLiteral("IsVBR"),
                                  QStringLiteral("Stream/Bool"), QStringLiteral("WM/Genre")}));
    // The Data object and everything after the header stay untouched.
    EXPECT_TRUE(written.endsWith(dataObject()));

    // Nothing to clear: the file is not written.
    TWMAManagerManaged::ClearAllTags(path);
    // A second clear finds nothing to remove, so the file keeps its bytes.
    EXPECT_EQ(Read(path), written);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("a.wma")});
}

} // namespace
