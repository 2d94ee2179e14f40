#pragma once
// The Ogg page header and the Vorbis identification header as the file holds
// them, and what the Ogg Vorbis reader learnt about a file.
#include <QByteArray>
#include <QtGlobal>

// An Ogg page header: 27 bytes and the lacing values.
struct TOggHeader {
    static constexpr int kFixedSize = 27;
    static constexpr quint8 kContinued = 0x01;
    static constexpr quint8 kFirstPage = 0x02;
    static constexpr quint8 kLastPage = 0x04;

    char ID[4] = {0, 0, 0, 0}; // "OggS"
    quint8 StreamVersion = 0;
    quint8 TypeFlag = 0;          // kContinued, kFirstPage, kLastPage
    qint64 AbsolutePosition = -1; // granule position; -1 when no packet ends on the page
    quint32 Serial = 0;
    quint32 PageNumber = 0;
    quint32 Checksum = 0;
    quint8 Segments = 0;
    quint8 LacingValues[255] = {};

    // The header at the start of AData; a default header when the bytes are
    // fewer than its size or do not begin with "OggS".
    static TOggHeader FromBytes(const char *AData, qsizetype ASize);
    bool IsValid() const { return ID[0] == 'O' && ID[1] == 'g' && ID[2] == 'g' && ID[3] == 'S'; }
    int HeaderSize() const { return kFixedSize + Segments; }
    qint64 BodySize() const;
};

// The Vorbis identification header (the first packet of a Vorbis stream).
struct TVorbisHeader {
    static constexpr int kSize = 30;

    char ID[7] = {0, 0, 0, 0, 0, 0, 0}; // 0x01 "vorbis"
    quint32 BitstreamVersion = 0;
    quint8 ChannelMode = 0; // the channel count
    quint32 SampleRate = 0;
    qint32 BitRateMaximal = 0; // bit/s; 0 or -1 when not set
    qint32 BitRateNominal = 0;
    qint32 BitRateMinimal = 0;
    quint8 BlockSize = 0; // the two block size exponents, 4 bits each
    quint8 StopFlag = 0;  // the framing byte

    // The header at the start of APacket; a default header when the packet is
    // shorter than the header or does not begin with 0x01 "vorbis".
    static TVorbisHeader FromPacket(const QByteArray &APacket);
    bool IsValid() const;
};

// What the Ogg Vorbis reader found. Positions are file positions, -1 when
// the item was not found.
struct TOggFileInfo {
    TOggHeader FPage;         // the first page of the Vorbis stream
    TOggHeader SPage;         // the page on which the comment packet begins
    TOggHeader LPage;         // the last page of the Vorbis stream that ends a packet
    TVorbisHeader Parameters; // the identification header
    QByteArray Tag;           // the first 7 bytes of the comment packet (0x03 "vorbis")
    qint64 FileSize = 0;
    qint64 Samples = 0;    // the granule position of the last page: samples per channel
    qint64 ID3v2Size = 0;  // bytes in front of the first Ogg page
    qint64 SPagePos = -1;  // the position of SPage
    qint64 TagEndPos = -1; // just after the last comment of the comment packet
};
