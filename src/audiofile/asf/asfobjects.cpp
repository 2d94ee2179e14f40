/*
 * Converts ASF GUIDs between their 16 raw bytes and the text form the GUID constants use, reads
 * the header object from the start of a device, and builds objects and NUL-terminated UTF-16LE
 * strings for writing. Header code compares object GUIDs in text form against the constants, so
 * GuidText and GuidBytes must stay exact inverses, and every object written through Object gets a
 * size field that counts its own 24-byte header.
 */
#include "asfobjects.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace ASF {

QString GuidText(const QByteArray &AGuid)
{
    if (AGuid.size() != 16)
        return {};
    const auto *b = reinterpret_cast<const uchar *>(AGuid.constData());
    // Pads with zeros to ADigits: the bytes 00 to 0F give "03020100-0504-0706-0809-0A0B0C0D0E0F".
    const auto hex = [](quint64 AValue, int ADigits) {
        return QStringLiteral("%1").arg(AValue, ADigits, 16, QLatin1Char('0')).toUpper();
    };
    QString tail;
    for (int i = 10; i < 16; ++i)
        tail += hex(b[i], 2);
    return hex(qFromLittleEndian<quint32>(b), 8) + QLatin1Char('-') + hex(qFromLittleEndian<quint16>(b + 4), 4) +
           QLatin1Char('-') + hex(qFromLittleEndian<quint16>(b + 6), 4) + QLatin1Char('-') + hex(b[8], 2) +
           hex(b[9], 2) + QLatin1Char('-') + tail;
}

QByteArray GuidBytes(const char *AText)
{
    const QByteArray text = QByteArray(AText).replace('-', QByteArray());
    const QByteArray raw = QByteArray::fromHex(text);
    // Text that does not give exactly 16 bytes yields an empty array.
    if (raw.size() != 16)
        return {};
    QByteArray guid(16, '\0');
    // The first three groups are little-endian numbers.
    for (int i = 0; i < 4; ++i)
        guid[i] = raw[3 - i];
    guid[4] = raw[5];
    guid[5] = raw[4];
    guid[6] = raw[7];
    guid[7] = raw[6];
    for (int i = 8; i < 16; ++i)
        guid[i] = raw[i];
    return guid;
}

bool ReadHeaderObject(QIODevice &ADevice, qint64 AMaxSize, TASFHeaderFrame &AFrame, QByteArray &ABytes)
{
    AFrame = {};
    ABytes.clear();
    if (!ADevice.seek(0))
        return false;
    const QByteArray head = ADevice.read(kHeaderObjectSize);
    if (head.size() < kHeaderObjectSize)
        return false;
    TByteReader reader(head);
    AFrame.IDGUID = GuidText(*reader.Bytes(16));
    if (AFrame.IDGUID != QLatin1String(kHeaderObject))
        return false;
    AFrame.ObjectSize = *reader.U64();
    AFrame.HeaderObjects = *reader.U32();
    AFrame.Reserved1 = quint8(head.at(28));
    AFrame.Reserved2 = quint8(head.at(29));
    // The read is capped at AMaxSize and the device may return fewer bytes, so ABytes can be
    // shorter than ObjectSize; a declared size below 30 leaves just the 30 bytes already read.
    const qint64 want = qint64(std::min<quint64>(AFrame.ObjectSize, quint64(AMaxSize)));
    ABytes = head;
    if (want > kHeaderObjectSize)
        ABytes += ADevice.read(want - kHeaderObjectSize);
    return true;
}

QByteArray Object(const char *AGuid, const QByteArray &ABody)
{
    return GuidBytes(AGuid) + LE64(quint64(kObjectHeaderSize + ABody.size())) + ABody;
}

QString Utf16Text(const QByteArray &ABytes)
{
    const qsizetype units = ABytes.size() / 2;
    // A trailing odd byte falls outside the unit count, and the first zero unit ends the text, so
    // NUL padding after a string is never part of it.
    QString text(units, Qt::Uninitialized);
    qsizetype length = 0;
    for (; length < units; ++length) {
        const char16_t unit = qFromLittleEndian<quint16>(ABytes.constData() + 2 * length);
        if (unit == 0)
            break;
        text[length] = QChar(unit);
    }
    text.truncate(length);
    return text;
}

QByteArray Utf16Bytes(const QString &AText)
{
    // The array is zero-filled one unit longer than the text, so the terminator needs no write of
    // its own: "ab" gives 6 bytes.
    QByteArray bytes((AText.size() + 1) * 2, '\0');
    for (qsizetype i = 0; i < AText.size(); ++i)
        qToLittleEndian(quint16(AText.at(i).unicode()), bytes.data() + 2 * i);
    return bytes;
}

} // namespace ASF
