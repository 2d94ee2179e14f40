/*
 * Reads and encodes the little-endian head of an APEv2 item: two 32-bit words (value length, then
 * flags), then the key up to a NUL, then the value.
 */
#include "apev2item.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QIODevice>
#include <QtEndian>

bool TAPE2ItemHeader::Read(QIODevice &AStream)
{
    uchar head[8];
    if (AStream.read(reinterpret_cast<char *>(head), 8) != 8)
        return false;
    ValueLength = qFromLittleEndian<quint32>(head);
    Flags = qFromLittleEndian<quint32>(head + 4);
    Key.clear();
    char c = 0;
    while (AStream.getChar(&c)) {
        if (c == 0) {
            // Bytes up to the space, compared unsigned, are stripped from the end, so "Title \t"
            // becomes "Title", while bytes above 0x7F stay.
            while (!Key.isEmpty() && static_cast<uchar>(Key.back()) <= ' ')
                Key.chop(1);
            return true;
        }
        Key.append(c);
    }
    return false;
}

QByteArray TAPE2ItemHeader::Encode(quint32 AValueLength, quint32 AFlags, const QByteArray &AKey)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint32>(AValueLength, bytes.data());
    qToLittleEndian<quint32>(AFlags, bytes.data() + 4);
    bytes += AKey;
    // With key "Title" the head is 8 + 5 + 1 = 14 bytes.
    bytes += '\0';
    return bytes;
}

bool TAPE2ItemHeader::ReadItem(QIODevice &AStream, QByteArray &AValue)
{
    // The length is checked against what is left before anything is read, so a length that runs
    // past the stream fails at once.
    if (!Read(AStream) || ValueLength > quint64(AStream.bytesAvailable()))
        return false;
    AValue = AStream.read(ValueLength);
    return AValue.size() == qsizetype(ValueLength);
}

void TAPE2ItemHeader::WriteItem(QIODevice &AStream, const QByteArray &AKey, const QByteArray &AItem)
{
    QString reason;
    if (!FileGuards::WriteAll(AStream, AItem, &reason))
        throw EVexaAudioFile(
            Format(QStringLiteral("Error writing APEv2 item %s: %s"), {QString::fromLatin1(AKey), reason}));
}
