/*
 * Reads the stream properties of a WavPack file from its first block: the 32-byte block header,
 * then the metadata sub-blocks of that block. A stored RIFF header, when present, supplies the
 * format tag, channels, rate, average byte rate and sample width. The header's flags and rate
 * index fill in whatever the RIFF header leaves out, and a channel-info sub-block overrides the
 * channel count. Duration, bitrate and validity follow from these values. RecalcualteBitrate can
 * later replace the bitrate with one worked out from the bytes between the tags.
 */
#include "vexaaudiofilewavepackfile.h"

#include "audiofile/lebytereader.h"
#include "core/format.h"

#include <QIODevice>

namespace {

constexpr qint64 kBlockHeaderSize = 32;
// Flags of the block header.
constexpr quint32 kMono = 4;
constexpr quint32 kHybrid = 8;
// Metadata sub-blocks: the function in the low six bits; a 3-byte size; a
// last byte that does not count.
constexpr quint8 kIDMask = 0x3F;
constexpr quint8 kLarge = 0x80;
constexpr quint8 kOdd = 0x40;
constexpr quint8 kChannelInfo = 0x0D;
constexpr quint8 kRIFFHeader = 0x21;
constexpr quint8 kSampleRate = 0x27;
// The sample rates of the block header's rate index (bits 23 to 26; 15: another rate).
constexpr quint32 kRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                32000, 44100, 48000, 64000, 88200, 96000, 192000};

} // namespace

void TVexaAudioFileWavePackFile::Reset()
{
    ResetCommonProperties();
    FValid = false;
    FStreamVersion = 0;
    FFormatTag = 0;
    FTotalSamples = 0;
    FAverageBytesPerSecond = 0;
    FWorkingDuration = 0;
    FHasRIFFHeader = false;
}

void TVexaAudioFileWavePackFile::ReadStoredRIFF(const QByteArray &AHeader)
{
    TLEByteReader reader(AHeader);
    const std::optional<QByteArray> riff = reader.Bytes(4);
    const bool sized = reader.Skip(4);
    const std::optional<QByteArray> wave = sized ? reader.Bytes(4) : std::nullopt;
    // If the start is not "RIFF", a size and "WAVE", FHasRIFFHeader stays false and the block
    // header's values are used.
    if (!riff || *riff != "RIFF" || !wave || *wave != "WAVE")
        return;
    for (;;) {
        const std::optional<QByteArray> id = reader.Bytes(4);
        const std::optional<quint32> size = id ? reader.U32() : std::nullopt;
        if (!size)
            return;
        // The Left check covers all six reads below (2+2+4+4+2+2 = 16 bytes), so each optional
        // holds a value.
        if (*id == "fmt " && *size >= 16 && reader.Left() >= 16) {
            const std::optional<quint16> tag = reader.U16();
            const std::optional<quint16> channels = reader.U16();
            const std::optional<quint32> rate = reader.U32();
            const std::optional<quint32> average = reader.U32();
            reader.Skip(2);
            const std::optional<quint16> bits = reader.U16();
            FFormatTag = *tag;
            // The channel count is capped at 255 before the narrowing cast.
            FChannels = quint8(std::min<quint16>(*channels, 255));
            FSampleRate = *rate;
            FAverageBytesPerSecond = *average;
            FBitsPerSample = *bits;
            FHasRIFFHeader = true;
            return;
        }
        // Chunks of odd size are followed by a pad byte.
        if (*id == "data" || !reader.Skip(qsizetype(*size) + (*size & 1)))
            return;
    }
}

void TVexaAudioFileWavePackFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    // The base load runs first. Reset then clears the fields, so a failed read leaves FValid false
    // and the counts at 0.
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    Reset();
    FFileSize = AStream.size();
    if (AOffset < 0 || !AStream.seek(AOffset))
        return;
    const QByteArray head = AStream.read(kBlockHeaderSize);
    if (head.size() < kBlockHeaderSize || !head.startsWith("wvpk"))
        return;
    // The header is whole: every read below succeeds.
    TLEByteReader header(head, 4);
    const quint32 blockSize = header.U32().value_or(0);
    const quint16 version = header.U16().value_or(0);
    header.Skip(1);
    const quint8 totalHigh = header.U8().value_or(0);
    const quint32 total = header.U32().value_or(0);
    header.Skip(8);
    const quint32 flags = header.U32().value_or(0);
    // The size field excludes the block's first 8 bytes, so a size below 24 means a block shorter
    // than its own header, and the block is rejected.
    if (blockSize < kBlockHeaderSize - 8)
        return;
    FStreamVersion = version;

    // The sub-blocks of the first block.
    const qint64 bodySize = std::min<qint64>(qint64(blockSize) + 8 - kBlockHeaderSize, kMaxBlockSize);
    const QByteArray body = AStream.read(bodySize);
    TLEByteReader blocks(body);
    int channelCount = 0;
    quint32 customRate = 0;
    while (blocks.Left() >= 2) {
        const quint8 id = *blocks.U8();
        qsizetype words = 0;
        // The word count is one byte, or three little-endian bytes when kLarge is set. The data is
        // twice that many bytes, and with kOdd its last byte is padding. For example, ID 0x67 with
        // 2 words holds a 3-byte sample rate.
        if (id & kLarge) {
            const std::optional<QByteArray> size = blocks.Bytes(3);
            if (!size)
                break;
            words = quint8(size->at(0)) | (quint8(size->at(1)) << 8) | (quint8(size->at(2)) << 16);
        } else {
            words = *blocks.U8();
        }
        const std::optional<QByteArray> data = blocks.Bytes(words * 2);
        if (!data)
            break;
        const QByteArray payload = id & kOdd && !data->isEmpty() ? data->left(data->size() - 1) : *data;
        switch (id & kIDMask) {
        case kRIFFHeader:
            // Only the first stored header is parsed.
            if (!FHasRIFFHeader)
                ReadStoredRIFF(payload);
            break;
        case kChannelInfo:
            if (!payload.isEmpty())
                channelCount = quint8(payload.at(0));
            break;
        case kSampleRate:
            if (payload.size() >= 3)
                customRate = quint8(payload.at(0)) | (quint8(payload.at(1)) << 8) | (quint8(payload.at(2)) << 16);
            break;
        default:
            break;
        }
    }

    // What the stored RIFF header did not say, the block header says.
    if (!FHasRIFFHeader) {
        const quint32 index = (flags >> 23) & 15;
        // Index 15 takes the rate from the sample-rate sub-block. Without that sub-block the rate
        // is 0, which makes the stream invalid. Flag bits 0–1 give the bytes per sample: a value
        // of 1 gives 16 bits.
        FSampleRate = index < 15 ? kRates[index] : customRate;
        FBitsPerSample = ((flags & 3) + 1) * 8;
    }
    // A channel-info sub-block wins. Otherwise the mono flag decides, unless a stored RIFF header
    // gave a nonzero count.
    if (channelCount > 0)
        FChannels = quint8(channelCount);
    else if (!FHasRIFFHeader || FChannels == 0)
        FChannels = flags & kMono ? 1 : 2;
    // The total in 40 bits; all bits of the low word set: not known.
    if (total != 0xFFFFFFFFu)
        FTotalSamples = (qint64(totalHigh) << 32) + total - totalHigh;
    if (FSampleRate > 0)
        FWorkingDuration = double(FTotalSamples) / FSampleRate;
    if (FAverageBytesPerSecond == 0)
        FAverageBytesPerSecond = FSampleRate * FChannels * ((FBitsPerSample + 7) / 8);
    // Bytes per second divided by 125 is kbit/s, so 176400 gives 1411.2. Hybrid streams instead
    // use the file size, less the first block's size field, over the duration.
    double bitrate = FAverageBytesPerSecond / 125.0;
    if (flags & kHybrid && FWorkingDuration > 0)
        bitrate = double(FFileSize - blockSize) * 8 / (FWorkingDuration * 1000);
    // FExists is set only for a valid stream, one with both a rate and channels.
    FValid = FSampleRate > 0 && FChannels > 0;
    if (!FValid)
        return;
    FVersion = Format(QStringLiteral("WavePack (v. %d)"), {4});
    FProfileName = QString::number(FStreamVersion);
    FDuration = RoundedUnits(FWorkingDuration);
    FBitrate = RoundedUnits(bitrate);
    FExists = true;
}

void TVexaAudioFileWavePackFile::RecalcualteBitrate(qint64 AID3v2Size, qint64 AAPE2Size, qint64 AID3v1Size)
{
    // Nothing changes unless a load succeeded with a known duration.
    if (!FExists || FWorkingDuration <= 0)
        return;
    FBitrate = RoundedUnits(double(FFileSize - AID3v2Size - AAPE2Size - AID3v1Size) * 8 / (FWorkingDuration * 1000));
}
