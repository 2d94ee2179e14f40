/*
 * Decodes ID3v2 frame headers from a byte array. The 10-byte 2.3/2.4 header gives an ID, a size
 * and flag bits; the 6-byte 2.2 header gives a 3-byte ID and a 24-bit size. Each Read first marks
 * the header invalid, so a failed read never leaves old values behind.
 */
#include "id3v2frameheader.h"

#include "id3v2taghelper.h"

bool TID3v2FrameHeader::Read(const QByteArray &ABytes, qsizetype AOffset, bool ASynchsafe, int AMajorVersion)
{
    Invalidate();
    if (AOffset < 0 || AOffset + kSize > ABytes.size())
        return false;
    const QByteArray raw = ABytes.mid(AOffset, kSize);
    FKey = raw.left(4);
    FFirstFourBytesAsString = raw.mid(4, 4);
    // iTunes writes 2.4 tags with plain sizes; a byte with its top bit set
    // cannot be synchsafe, so such a size is read as a plain number.
    bool synchsafe = ASynchsafe;
    // For example, size bytes 00 00 01 80 in a 2.4 tag: 0x80 has its top bit set, so the size is
    // read as the plain number 384 instead of a synchsafe value.
    for (int i = 4; i < 8 && synchsafe; ++i)
        if (static_cast<quint8>(raw.at(i)) & 0x80)
            synchsafe = false;
    FSize = synchsafe ? TID3v2TagHelper::ReadSynchsafe(raw.mid(4, 4)) : TID3v2TagHelper::ReadBigEndian(raw.mid(4, 4));
    const auto status = static_cast<quint8>(raw.at(8));
    const auto format = static_cast<quint8>(raw.at(9));
    // The 2.3 and 2.4 layouts put the flags at different bits. 2.3 has no unsynchronisation or
    // data-length bits, so those two stay false from Invalidate.
    if (AMajorVersion == 3) {
        FTagAlterPreservation = status & 0x80;
        FFileAlterPreservation = status & 0x40;
        FReadOnly = status & 0x20;
        FCompression = format & 0x80;
        FEncryption = format & 0x40;
        FGroupingIdentity = format & 0x20;
    } else {
        FTagAlterPreservation = status & 0x40;
        FFileAlterPreservation = status & 0x20;
        FReadOnly = status & 0x10;
        FGroupingIdentity = format & 0x40;
        FCompression = format & 0x08;
        FEncryption = format & 0x04;
        FUnsynchronization = format & 0x02;
        FDataLengthIndicator = format & 0x01;
    }
    FExist = true;
    return true;
}

void TID3v2FrameHeader::Invalidate()
{
    *this = TID3v2FrameHeader();
}

bool TID3v22FrameHeader::Read(const QByteArray &ABytes, qsizetype AOffset)
{
    FExist = false;
    FKey.clear();
    FSize = -1;
    if (AOffset < 0 || AOffset + kSize > ABytes.size())
        return false;
    FKey = ABytes.mid(AOffset, 3);
    // The three size bytes are read big-endian and are not synchsafe; for example, 00 01 02 gives
    // 258.
    FSize = (qint64(static_cast<quint8>(ABytes.at(AOffset + 3))) << 16) |
            (qint64(static_cast<quint8>(ABytes.at(AOffset + 4))) << 8) |
            qint64(static_cast<quint8>(ABytes.at(AOffset + 5)));
    FExist = true;
    return true;
}
