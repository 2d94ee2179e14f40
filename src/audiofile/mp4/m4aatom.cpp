/*
 * Reads MP4 atom headers from a stream or a byte buffer; both loaders pass the header bytes and
 * the room up to AEnd to DecodeHeader, which first resets the atom through Create. It accepts a
 * 32-bit size, a 64-bit size behind a 1, or a 0 that takes all the room, and fails when the atom
 * would not fit.
 */
#include "m4aatom.h"

#include <QIODevice>
#include <QtEndian>

void TM4AAtom::Create(const QByteArray &AKey, bool AExists)
{
    FKey = AKey;
    FExist = AExists;
    FName = AKey.left(4);
    FSize = 0;
    FOffset = 0;
    FID = -1;
    FParentID = -1;
    FHeaderSize = kHeaderSize;
    FSizeToEnd = false;
}

bool TM4AAtom::DecodeHeader(const QByteArray &AHead, qint64 APosition, qint64 ARoom)
{
    // Resetting first means a failed decode leaves Exist false, with Offset still set to
    // APosition.
    Create({}, false);
    FOffset = APosition;
    if (AHead.size() < kHeaderSize || ARoom < kHeaderSize)
        return false;
    const quint32 size32 = qFromBigEndian<quint32>(AHead.constData());
    FName = AHead.mid(4, 4);
    FKey = FName;
    quint64 size = size32;
    if (size32 == 1) {
        if (AHead.size() < kLargeHeaderSize || ARoom < kLargeHeaderSize)
            return false;
        FHeaderSize = kLargeHeaderSize;
        size = qFromBigEndian<quint64>(AHead.constData() + kHeaderSize);
    } else if (size32 == 0) {
        FSizeToEnd = true;
        // For example, a header at 100 with the end at 500 gets size 400.
        size = quint64(ARoom);
    }
    if (size < quint64(FHeaderSize) || size > quint64(ARoom))
        return false;
    FSize = size;
    FExist = true;
    return true;
}

bool TM4AAtom::LoadFromStream(QIODevice &AStream, qint64 AEnd)
{
    const qint64 position = AStream.pos();
    const qint64 room = AEnd - position;
    const QByteArray head = room >= kHeaderSize ? AStream.read(qMin(room, kLargeHeaderSize)) : QByteArray();
    // A 16-byte read may pass into the body of a small atom: the stream stands
    // behind the header afterwards in any case.
    const bool ok = DecodeHeader(head, position, room);
    if (ok)
        AStream.seek(BodyOffset());
    return ok;
}

bool TM4AAtom::LoadFromBytes(const QByteArray &AData, qint64 APosition, qint64 AEnd)
{
    const qint64 end = qMin<qint64>(AEnd, AData.size());
    if (APosition < 0 || APosition > end)
        return DecodeHeader({}, APosition, 0);
    return DecodeHeader(AData.mid(APosition, qMin(end - APosition, kLargeHeaderSize)), APosition, end - APosition);
}
