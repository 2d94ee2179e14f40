#pragma once
// A cursor over the bytes of one frame (or one tag body). Every read is bounded
// by the data: reading past the end gives what is there, never more.
#include <QByteArray>

class TID3v2ByteReader
{
public:
    explicit TID3v2ByteReader(const QByteArray &AData) : FData(AData) {}

    qsizetype Pos() const { return FPos; }
    qsizetype Size() const { return FData.size(); }
    qsizetype Remaining() const { return FData.size() - FPos; }
    bool AtEnd() const { return FPos >= FData.size(); }
    void Seek(qsizetype APos) { FPos = qBound(qsizetype(0), APos, FData.size()); }
    void Skip(qsizetype ACount) { Seek(FPos + qMax(qsizetype(0), ACount)); }
    void Back(qsizetype ACount) { Seek(FPos - qMax(qsizetype(0), ACount)); }
    const QByteArray &Data() const { return FData; }

    // The next byte (0..255), or -1 at the end.
    // The text encoding byte of a frame: 0 to 3, else (also at the end) 255.
    int ReadTextEncoding()
    {
        const int encoding = ReadByte();
        return encoding >= 0 && encoding <= 3 ? encoding : 255;
    }
    int ReadByte()
    {
        if (FPos >= FData.size())
            return -1;
        return static_cast<quint8>(FData.at(FPos++));
    }
    int PeekByte(qsizetype AOffset = 0) const
    {
        const qsizetype at = FPos + AOffset;
        if (at < 0 || at >= FData.size())
            return -1;
        return static_cast<quint8>(FData.at(at));
    }
    QByteArray Peek(qsizetype ACount) const { return FData.mid(FPos, qMax(qsizetype(0), ACount)); }
    QByteArray ReadBytes(qsizetype ACount)
    {
        const qsizetype n = qBound(qsizetype(0), ACount, Remaining());
        const QByteArray out = FData.mid(FPos, n);
        FPos += n;
        return out;
    }
    QByteArray ReadRest() { return ReadBytes(Remaining()); }
    // Up to and including a 0 byte (or the end); the bytes before the 0.
    QByteArray ReadNullTerminated8()
    {
        const qsizetype zero = FData.indexOf('\0', FPos);
        const qsizetype end = zero < 0 ? FData.size() : zero;
        const QByteArray out = FData.mid(FPos, end - FPos);
        FPos = zero < 0 ? FData.size() : zero + 1;
        return out;
    }
    // 16-bit units up to and including a 0 unit (or the end); the bytes before it.
    QByteArray ReadNullTerminated16()
    {
        qsizetype at = FPos;
        while (at + 1 < FData.size() && !(FData.at(at) == 0 && FData.at(at + 1) == 0))
            at += 2;
        if (at + 1 >= FData.size()) {
            const QByteArray out = FData.mid(FPos);
            FPos = FData.size();
            return out;
        }
        const QByteArray out = FData.mid(FPos, at - FPos);
        FPos = at + 2;
        return out;
    }

private:
    QByteArray FData;
    qsizetype FPos = 0;
};
