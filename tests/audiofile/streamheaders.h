#pragma once
// Headers of Musepack, Monkey's Audio, WavPack and AAC streams built in
// memory, for the readers' tests: each with the fields a reader looks at and
// filler bytes for the audio.
#include "audiofile/lebytereader.h"

#include <QByteArray>
#include <QList>

namespace streamheaders {

// Filler bytes without a sync word or chunk ID in them.
inline QByteArray filler(int ACount)
{
    QByteArray bytes(ACount, '\0');
    for (int i = 0; i < ACount; ++i)
        bytes[i] = char(0x11 + i % 0x60);
    return bytes;
}

// --- Musepack ------------------------------------------------------------

// The 32-byte SV7 header: frames, the rate index (44.1, 48, 37.8, 32 kHz),
// the profile (high nibble of byte 10), mid/side stereo and the encoder byte.
inline QByteArray sv7Header(quint32 AFrames, int ARateIndex, quint8 AProfile, quint8 AEncoder, bool AMidSide = true)
{
    const quint32 flags =
        quint32(ARateIndex & 3) << 16 | quint32(AProfile & 0xF0) << 16 | 31u << 24 | (AMidSide ? 1u << 30 : 0u);
    QByteArray header = QByteArray("MP+\x07", 4) + LE32(AFrames) + LE32(flags) + QByteArray(15, '\0');
    header += char(AEncoder);
    header += QByteArray(4, '\0');
    return header;
}

// The 32-byte header of SV4 to SV6: bitrate, version and the highest band
// (31) in the first word, the frame count behind it (SV4: its high half).
inline QByteArray sv456Header(int AVersion, quint32 AFrames, quint32 ABitrate)
{
    const quint32 word = ABitrate << 23 | 1u << 21 | quint32(AVersion) << 11 | 31u << 6 | 16u;
    const QByteArray frames = AVersion == 4 ? LE32(AFrames << 16) : LE32(AFrames);
    return LE32(word) + frames + filler(24);
}

// An SV8 number: 7 bits a byte, most significant first, the top bit set on
// every byte but the last.
inline QByteArray sv8Number(quint64 AValue)
{
    QByteArray bytes(1, char(AValue & 0x7F));
    for (AValue >>= 7; AValue > 0; AValue >>= 7)
        bytes.prepend(char(0x80 | (AValue & 0x7F)));
    return bytes;
}

// A packet: key, size (of key, size field and payload), payload.
inline QByteArray sv8Packet(const QByteArray &AKey, const QByteArray &APayload)
{
    qsizetype size = 2 + 1 + APayload.size();
    while (sv8Number(quint64(size)).size() + 2 + APayload.size() > size)
        ++size;
    return AKey + sv8Number(quint64(size)) + APayload;
}

// "MPCK", a stream header (version 8), a replay gain packet, AAudioPackets
// audio packets of APacketSize bytes and the stream end.
inline QByteArray sv8Stream(quint64 ASamples, int ARateIndex, int AChannels, int AAudioPackets, int APacketSize)
{
    const QByteArray sh = QByteArray(4, '\0') + char(8) + sv8Number(ASamples) + sv8Number(0) +
                          char(ARateIndex << 5 | 26) + char((AChannels - 1) << 4 | 1 << 3 | 1);
    QByteArray stream = "MPCK" + sv8Packet("SH", sh) + sv8Packet("RG", QByteArray(1, '\1') + QByteArray(8, '\0'));
    for (int i = 0; i < AAudioPackets; ++i)
        stream += sv8Packet("AP", filler(APacketSize - 4));
    return stream + sv8Packet("SE", {});
}

// --- Monkey's Audio ------------------------------------------------------

struct MonkeyHeader {
    quint16 version = 3990;
    quint16 level = 2000;
    quint16 flags = 0;
    quint16 channels = 2;
    quint32 rate = 44100;
    quint16 bits = 16;
    quint32 blocksPerFrame = 73728 * 4;
    quint32 frames = 1;
    quint32 finalBlocks = 44100;

    // From 3.98 on the 52-byte descriptor and the 24-byte header; before,
    // the old 32-byte header (bits from the flags). The descriptor's size
    // field says ADescriptorSize.
    QByteArray bytes(quint32 ADescriptorSize = 52) const
    {
        QByteArray out = "MAC " + LE16(version);
        if (version >= 3980) {
            out += LE16(0) + LE32(ADescriptorSize) + LE32(24) + QByteArray(20, '\0') + QByteArray(16, '\x5A');
            out += QByteArray(qsizetype(ADescriptorSize) - qMin<qsizetype>(out.size(), ADescriptorSize), '\0');
            out += LE16(level) + LE16(flags) + LE32(blocksPerFrame) + LE32(finalBlocks) + LE32(frames) + LE16(bits) +
                   LE16(channels) + LE32(rate);
        } else {
            out += LE16(level) + LE16(flags) + LE16(channels) + LE32(rate) + LE32(0) + LE32(0) + LE32(frames) +
                   LE32(finalBlocks) + LE32(0);
        }
        return out;
    }
};

// --- WavPack -------------------------------------------------------------

// One metadata sub-block: function ID, size in words, data (odd: a pad
// byte and the odd flag).
inline QByteArray wvSubBlock(quint8 AID, const QByteArray &AData)
{
    const bool odd = AData.size() % 2 == 1;
    return QByteArray(1, char(AID | (odd ? 0x40 : 0))) + char((AData.size() + 1) / 2) + AData +
           (odd ? QByteArray(1, '\0') : QByteArray());
}

// A block header ("wvpk", size, version 0x410, total samples, flags) with
// the sub-blocks and a sub-block of filler audio.
inline QByteArray wvBlock(quint32 ATotalSamples, quint32 AFlags, const QByteArray &ASubBlocks, int AFiller = 200)
{
    const QByteArray body = ASubBlocks + wvSubBlock(0x0A, filler(AFiller));
    return "wvpk" + LE32(quint32(24 + body.size())) + LE16(0x410) + char(0) + char(0) + LE32(ATotalSamples) + LE32(0) +
           LE32(ATotalSamples) + LE32(AFlags) + LE32(0) + body;
}

// Flags: bytes per sample − 1, mono, the rate index (15: a custom rate).
inline quint32 wvFlags(int ABytesPerSample, bool AMono, int ARateIndex)
{
    return quint32(ABytesPerSample - 1) | (AMono ? 4u : 0u) | quint32(ARateIndex) << 23;
}

// --- AAC -----------------------------------------------------------------

// Writes bits, most significant first.
class BitWriter
{
public:
    void put(quint64 AValue, int ACount)
    {
        for (int i = ACount - 1; i >= 0; --i) {
            if (FBits % 8 == 0)
                FBytes += '\0';
            if ((AValue >> i) & 1)
                FBytes[FBytes.size() - 1] = char(quint8(FBytes.back()) | (0x80 >> (FBits % 8)));
            ++FBits;
        }
    }
    QByteArray bytes() const { return FBytes; }

private:
    QByteArray FBytes;
    qint64 FBits = 0;
};

struct AdtsFrame {
    bool mpeg2 = false;
    int profile = 1; // object type − 1: 1 = LC
    int rateIndex = 4;
    int channels = 2;
    int length = 400;        // of the whole frame
    int fullness = 0x7FF;    // 0x7FF: variable bitrate
    bool lengthAt32 = false; // the old layout: two more bits in front of the length

    QByteArray bytes() const
    {
        BitWriter w;
        w.put(0xFFF, 12);
        w.put(mpeg2 ? 1 : 0, 1);
        w.put(0, 2); // layer
        w.put(1, 1); // no CRC
        w.put(quint64(profile), 2);
        w.put(quint64(rateIndex), 4);
        w.put(0, 1);
        w.put(quint64(channels), 3);
        w.put(0, 4);
        if (lengthAt32)
            w.put(0, 2);
        w.put(quint64(length), 13);
        w.put(quint64(fullness), 11);
        w.put(0, 2);
        QByteArray frame = w.bytes();
        return frame + filler(qMax(0, length - int(frame.size())));
    }
};

inline QByteArray adtsStream(const AdtsFrame &AFrame, int ACount)
{
    QByteArray stream;
    for (int i = 0; i < ACount; ++i)
        stream += AFrame.bytes();
    return stream;
}

// An ADIF header of one program with the front channel elements given.
inline QByteArray adifHeader(bool AVariable, quint32 ABitrate, int AObjectType, int ARateIndex, int AFront)
{
    BitWriter w;
    w.put(0, 1); // no copyright ID
    w.put(0, 2); // original, home
    w.put(AVariable ? 1 : 0, 1);
    w.put(ABitrate, 23);
    w.put(0, 4); // one program config element
    if (!AVariable)
        w.put(0, 20);
    w.put(0, 4); // element instance tag
    w.put(quint64(AObjectType), 2);
    w.put(quint64(ARateIndex), 4);
    w.put(quint64(AFront), 4);
    w.put(0, 4 + 4 + 2 + 3 + 4 + 1 + 1 + 1);
    for (int i = 0; i < AFront; ++i)
        w.put(0, 5);
    return "ADIF" + w.bytes();
}

} // namespace streamheaders
