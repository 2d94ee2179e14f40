/*
 * Decodes an Ogg page header and a Vorbis identification header from raw bytes, reading each
 * multi-byte field little-endian at its fixed offset, and sums lacing values into a page body
 * size. Both decoders return a default struct on short or mismatched input, so IsValid on the
 * result tells whether decoding happened.
 */
#include "oggvorbisheaders.h"

#include <QtEndian>

#include <cstring>

TOggHeader TOggHeader::FromBytes(const char *AData, qsizetype ASize)
{
    TOggHeader header;
    if (!AData || ASize < kFixedSize || std::memcmp(AData, "OggS", 4) != 0)
        return header;
    const auto *p = reinterpret_cast<const uchar *>(AData);
    std::memcpy(header.ID, p, 4);
    header.StreamVersion = p[4];
    header.TypeFlag = p[5];
    header.AbsolutePosition = qFromLittleEndian<qint64>(p + 6);
    header.Serial = qFromLittleEndian<quint32>(p + 14);
    header.PageNumber = qFromLittleEndian<quint32>(p + 18);
    header.Checksum = qFromLittleEndian<quint32>(p + 22);
    // Lacing values beyond the bytes given stay 0.
    header.Segments = p[26];
    // Copies only the lacing bytes actually present: with 30 bytes given and 5 segments, 3 values
    // are copied and the last 2 stay 0.
    const qsizetype lacing = qMin<qsizetype>(header.Segments, ASize - kFixedSize);
    std::memcpy(header.LacingValues, p + kFixedSize, static_cast<size_t>(lacing));
    return header;
}

qint64 TOggHeader::BodySize() const
{
    qint64 size = 0;
    // Each lacing value is at most 255, so a body is at most 255 × 255 = 65025 bytes.
    for (int i = 0; i < Segments; ++i)
        size += LacingValues[i];
    return size;
}

TVorbisHeader TVorbisHeader::FromPacket(const QByteArray &APacket)
{
    TVorbisHeader header;
    if (APacket.size() < kSize || !APacket.startsWith(QByteArrayLiteral("\x01vorbis")))
        return header;
    const auto *p = reinterpret_cast<const uchar *>(APacket.constData());
    std::memcpy(header.ID, p, 7);
    header.BitstreamVersion = qFromLittleEndian<quint32>(p + 7);
    header.ChannelMode = p[11];
    header.SampleRate = qFromLittleEndian<quint32>(p + 12);
    header.BitRateMaximal = qFromLittleEndian<qint32>(p + 16);
    header.BitRateNominal = qFromLittleEndian<qint32>(p + 20);
    header.BitRateMinimal = qFromLittleEndian<qint32>(p + 24);
    header.BlockSize = p[28];
    header.StopFlag = p[29];
    return header;
}

bool TVorbisHeader::IsValid() const
{
    return std::memcmp(ID, "\x01vorbis", 7) == 0;
}
