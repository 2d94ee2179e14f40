/*
 * Reads little-endian numbers within a window of a byte buffer. Each read first checks Left()
 * against the bytes it needs; when too few remain it returns nullopt or false and leaves the
 * position unchanged. LE16, LE32 and LE64 write a value into a zero-filled buffer of its width.
 */
#include "lebytereader.h"

#include <QtEndian>

std::optional<quint8> TLEByteReader::U8()
{
    if (Left() < 1)
        return std::nullopt;
    // Left() counts up to FEnd, which may lie before the buffer's end, so reads never pass the
    // window.
    return quint8(FBytes.at(FPos++));
}

std::optional<quint16> TLEByteReader::U16()
{
    if (Left() < 2)
        return std::nullopt;
    // qFromLittleEndian reads directly from the bytes, so FPos does not need to be aligned.
    const quint16 value = qFromLittleEndian<quint16>(FBytes.constData() + FPos);
    FPos += 2;
    return value;
}

std::optional<quint32> TLEByteReader::U32()
{
    if (Left() < 4)
        return std::nullopt;
    const quint32 value = qFromLittleEndian<quint32>(FBytes.constData() + FPos);
    FPos += 4;
    return value;
}

std::optional<quint64> TLEByteReader::U64()
{
    if (Left() < 8)
        return std::nullopt;
    const quint64 value = qFromLittleEndian<quint64>(FBytes.constData() + FPos);
    FPos += 8;
    return value;
}

std::optional<QByteArray> TLEByteReader::Bytes(qsizetype ACount)
{
    // A negative count is rejected, so the position can never move backwards.
    if (ACount < 0 || Left() < ACount)
        return std::nullopt;
    const QByteArray bytes = FBytes.mid(FPos, ACount);
    FPos += ACount;
    return bytes;
}

bool TLEByteReader::Skip(qsizetype ACount)
{
    if (ACount < 0 || Left() < ACount)
        return false;
    FPos += ACount;
    return true;
}

QByteArray LE16(quint16 AValue)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes;
}

QByteArray LE32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes;
}

QByteArray LE64(quint64 AValue)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(AValue, bytes.data());
    return bytes;
}
