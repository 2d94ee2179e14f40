#pragma once
// Little-endian numbers in byte buffers: a bounded reader and the bytes of a
// number, for the containers whose headers are little-endian (RIFF, ASF,
// Monkey's Audio, WavPack).
#include <QByteArray>

#include <optional>

// Reads little-endian values from a byte buffer; a read past the end gives
// nothing and leaves the position where it was.
class TLEByteReader
{
public:
    explicit TLEByteReader(const QByteArray &ABytes, qsizetype AFrom = 0, qsizetype ATo = -1)
        : FBytes(ABytes), FPos(AFrom), FEnd(ATo < 0 ? ABytes.size() : ATo)
    {
    }
    qsizetype Pos() const { return FPos; }
    qsizetype Left() const { return FEnd - FPos; }
    std::optional<quint8> U8();
    std::optional<quint16> U16();
    std::optional<quint32> U32();
    std::optional<quint64> U64();
    std::optional<QByteArray> Bytes(qsizetype ACount);
    bool Skip(qsizetype ACount);

private:
    const QByteArray &FBytes;
    qsizetype FPos;
    qsizetype FEnd;
};

// Little-endian bytes of a number.
QByteArray LE16(quint16 AValue);
QByteArray LE32(quint32 AValue);
QByteArray LE64(quint64 AValue);
