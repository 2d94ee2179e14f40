/*
 * Reads the format properties of an AAC stream from an ADIF header or from a run of ADTS frames.
 * LoadFromStream resets all fields, reads 64 bytes at the offset and picks a reader by the "ADIF"
 * prefix or by the ADTS sync word. Both readers pull fields with bits, which reads bits past the
 * end as zero instead of failing. The ADTS reader walks frame headers to average a bitrate, and
 * LoadFromStream turns that bitrate into kbit/s and into a duration over the bytes from the offset
 * to the end of the stream.
 */
#include "vexaaacfile.h"

#include "core/format.h"

#include <QIODevice>

namespace {

// Indexes 12 to 15 give 0, which makes the ADTS bitrate, and with it the duration, 0.
constexpr quint32 kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                      16000, 12000, 11025, 8000,  0,     0,     0,     0};

// ACount bits (at most 32) at bit APos of ABytes, most significant first; 0
// past the end.
quint32 bits(const QByteArray &ABytes, qint64 APos, int ACount)
{
    // With bytes 0xFF 0xF1, APos 12 and ACount 4 give 1; any bit read at position 16 or beyond
    // gives 0.
    quint32 value = 0;
    for (int i = 0; i < ACount; ++i) {
        const qint64 bit = APos + i;
        const qint64 byte = bit / 8;
        const int set = byte < ABytes.size() ? (quint8(ABytes.at(byte)) >> (7 - bit % 8)) & 1 : 0;
        value = (value << 1) | quint32(set);
    }
    return value;
}

// The 12-bit sync word and the layer bits, which are 0 in ADTS (an MPEG
// audio frame has the same sync but a layer).
bool isSync(const QByteArray &AHeader)
{
    // The mask keeps the sync nibble and the two layer bits: 0xF1 & 0xF6 is 0xF0 and passes, while
    // 0xFB & 0xF6 is 0xF2 and fails.
    return AHeader.size() >= 2 && quint8(AHeader.at(0)) == 0xFF && (quint8(AHeader.at(1)) & 0xF6) == 0xF0;
}

} // namespace

quint32 TVexaAACFile::SampleRateOfIndex(int AIndex)
{
    return AIndex >= 0 && AIndex < 16 ? kSampleRates[AIndex] : 0;
}

QString TVexaAACFile::HeaderTypeText() const
{
    static const char *const kNames[] = {"Unknown", "ADIF", "ADTS"};
    return QString::fromLatin1(kNames[FHeaderTypeID]);
}

void TVexaAACFile::Reset()
{
    ResetCommonProperties();
    FHeaderTypeID = htUnknown;
    FMPEGVersionID = mvUnknown;
    FProfileID = 0;
    FBitRateTypeID = btUnknown;
    FBitRateFull = 0;
    FTotalFrames = 0;
}

// When bit 32 is set, 72 more bits come before the bitrate-type bit, which moves it from 35 to
// 107. A CBR header has 52 bits before the profile and a VBR header 32. The profile is stored plus
// one, so bits 01 give 2 ("AAC LC"). The channels are the sum of the four counts read.
void TVexaAACFile::ReadADIF(const QByteArray &AHeader)
{
    FHeaderTypeID = htADIF;
    qint64 p = bits(AHeader, 32, 1) ? 107 : 35;
    FBitRateTypeID = bits(AHeader, p, 1) ? btVBR : btCBR;
    FBitRateFull = bits(AHeader, p + 1, 23);
    p += FBitRateTypeID == btCBR ? 52 : 32;
    FMPEGVersionID = mvMPEG4;
    FProfileID = quint8(bits(AHeader, p, 2) + 1);
    FSampleRate = kSampleRates[bits(AHeader, p + 2, 4)];
    FChannels = quint8(bits(AHeader, p + 6, 4) + bits(AHeader, p + 10, 4) + bits(AHeader, p + 14, 4) +
                       bits(AHeader, p + 18, 2));
}

// Hops from AOffset frame by frame, at most kMaxFrames times. It stops at the end of the stream,
// at a missing sync, at a length under 7, or after the first frame whose buffer fullness is not
// 0x7FF. Version, profile, sample rate and channels come from the first header only.
void TVexaAACFile::ReadADTS(QIODevice &AStream, qint64 AOffset)
{
    FHeaderTypeID = htADTS;
    const qint64 size = AStream.size();
    qint64 t = AOffset;
    qint32 frames = 0;
    while (frames < kMaxFrames && t < size && AStream.seek(t)) {
        const QByteArray header = AStream.read(9);
        if (header.size() < 7 || !isSync(header))
            break;
        if (frames == 0) {
            FMPEGVersionID = bits(header, 12, 1) ? mvMPEG2 : mvMPEG4;
            FProfileID = quint8(bits(header, 16, 2) + 1);
            FSampleRate = kSampleRates[bits(header, 18, 4)];
            FChannels = quint8(bits(header, 23, 3));
        }
        // The frame length lies at bit 30; an old layout put it two bits
        // later, which counts only when that, not bit 30, reaches the next frame.
        qint64 lengthAt = 30;
        const qint64 length30 = bits(header, 30, 13);
        const qint64 length32 = bits(header, 32, 13);
        // A length counts when it stays in the stream and lands either exactly on its end or on
        // another sync word. This check seeks the stream, which is why each pass seeks to t again
        // before reading.
        const auto reachesFrame = [&](qint64 ALength) {
            if (ALength < 7 || t + ALength > size)
                return false;
            if (t + ALength == size)
                return true;
            return AStream.seek(t + ALength) && isSync(AStream.read(2));
        };
        if (!reachesFrame(length30) && reachesFrame(length32))
            lengthAt = 32;
        const qint64 length = lengthAt == 30 ? length30 : length32;
        if (length < 7)
            break;
        ++frames;
        t += length;
        // The buffer fullness follows the length field, so its position moves with lengthAt.
        const quint32 fullness = bits(header, lengthAt + 13, 11);
        FBitRateTypeID = fullness == 0x7FF ? btVBR : btCBR;
        // The first CBR frame ends the walk, so a stream that is CBR from its start gets the
        // bitrate of its first frame alone.
        if (FBitRateTypeID == btCBR)
            break;
    }
    FTotalFrames = frames;
    // Average bytes per frame × 8, over 1024 samples per frame, times the sample rate gives bit/s.
    // For example, 3 frames spanning 1,152 bytes at 44,100 Hz give 384 × 8 / 1024 × 44100 =
    // 132,300.
    if (frames > 0)
        FBitRateFull = qint64(RoundHalfEven(double(t - AOffset) * 8 / 1024 / frames * FSampleRate));
}

void TVexaAACFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    Reset();
    // A negative or unseekable offset leaves every property at its reset value.
    if (AOffset < 0 || !AStream.seek(AOffset))
        return;
    const QByteArray head = AStream.read(64);
    if (head.startsWith("ADIF"))
        ReadADIF(head);
    else if (isSync(head))
        ReadADTS(AStream, AOffset);
    // Without a recognised header, the function returns before any derived value or FExists is
    // set.
    if (FHeaderTypeID == htUnknown)
        return;
    static const char *const kVersions[] = {"Unknown", "MPEG-2", "MPEG-4"};
    static const char *const kProfiles[] = {"Unknown", "AAC Main", "AAC LC", "AAC SSR", "AAC LTP"};
    FVersion = QString::fromLatin1(kVersions[FMPEGVersionID]);
    FProfileName = QString::fromLatin1(kProfiles[FProfileID <= 4 ? FProfileID : 0]);
    FBitsPerSample = 16;
    // FFileSize is the whole stream, so the duration subtracts AOffset. For example, 1,323,000
    // bytes after the offset at 132,300 bit/s give 80 seconds; FBitrate is given the bitrate in
    // kbit/s.
    FFileSize = AStream.size();
    FBitrate = RoundedUnits(FBitRateFull / 1000.0);
    FDuration = FBitRateFull > 0 ? RoundedUnits(double(FFileSize - AOffset) * 8 / FBitRateFull) : 0;
    FExists = true;
}
