/*
 * Parses a Monkey's Audio header at AOffset: the "MAC " magic and a version, then either the old
 * header (before 3980) or a descriptor that points to the header. From the header it derives total
 * samples, duration and a bitrate over the whole file. It checks the values against plausible
 * ranges and only then fills the common properties. RecalcualteBitrate needs a successful load,
 * because it reuses FFileSize and FWorkingDuration and subtracts the tag sizes.
 */
#include "vexaaudiofilemonkeyfile.h"

#include "audiofile/lebytereader.h"
#include "core/format.h"

#include <QIODevice>

#include <cmath>
#include <limits>

namespace {

// The flags of the old header.
constexpr qint32 kFlag8Bit = 1;
constexpr qint32 kFlagSeekElements = 4;
constexpr qint32 kFlag24Bit = 8;
constexpr qint32 kFlagWavNotStored = 16;
constexpr qint32 kFlagPeakLevel = 32;
// These limits, along with a bit depth of 1 to 32, decide FValid.
constexpr quint32 kMaxSampleRate = 1536000;
constexpr qint32 kMaxChannels = 32;

} // namespace

void TVexaAudioFileMonkeyFile::Reset()
{
    ResetCommonProperties();
    FValid = false;
    FFormatVersion = 0;
    FVersionStr.clear();
    FPeakLevel = 0;
    FPeakLevelRatio = 0;
    FTotalSamples = 0;
    FWorkingBitrate = 0;
    FWorkingDuration = 0;
    FCompressionMode = 0;
    FFormatFlags = 0;
    FHasPeakLevel = false;
    FHasSeekElements = false;
    FWavNotStored = false;
}

QString TVexaAudioFileMonkeyFile::CompressionText(qint32 ALevel)
{
    // Only multiples of 1000 from 0 to 6000 get a name: 2000 gives "Normal", and 2500 gives
    // "2500".
    if (ALevel % 1000 != 0 || ALevel > 6000 || ALevel < 0)
        return QString::number(ALevel);
    static const char *const kNames[] = {"Unknown", "Fast", "Normal", "High", "Extra High", "Insane", "BrainDead"};
    return QString::fromLatin1(kNames[ALevel / 1000]);
}

void TVexaAudioFileMonkeyFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    // Reset follows the base load so that values from an earlier file are cleared before parsing.
    Reset();
    FFileSize = AStream.size();
    if (AOffset < 0 || !AStream.seek(AOffset))
        return;
    // The 116 bytes cover the magic and version plus the old header or the descriptor's start; a
    // short read makes the later reads fail.
    const QByteArray head = AStream.read(6 + 46 + 64);
    TLEByteReader reader(head);
    const std::optional<QByteArray> magic = reader.Bytes(4);
    const std::optional<quint16> version = reader.U16();
    // Comparing in upper case also accepts "mac ".
    if (!magic || !version || magic->toUpper() != "MAC ")
        return;
    FFormatVersion = *version;
    // For example, version 3990 gives "3.99".
    FVersionStr = QString::number(FFormatVersion / 1000.0, 'f', 2);

    qint32 bits = 0;
    qint32 channels = 0;
    quint32 sampleRate = 0;
    if (FFormatVersion < 3980) {
        const std::optional<quint16> level = reader.U16();
        // Each value is read only when the one before it succeeded, so a short header stops at the
        // first missing value.
        const std::optional<quint16> flags = level ? reader.U16() : std::nullopt;
        const std::optional<quint16> count = flags ? reader.U16() : std::nullopt;
        const std::optional<quint32> rate = count ? reader.U32() : std::nullopt;
        const std::optional<quint32> headerBytes = rate ? reader.U32() : std::nullopt;
        const std::optional<quint32> terminatingBytes = headerBytes ? reader.U32() : std::nullopt;
        const std::optional<quint32> frames = terminatingBytes ? reader.U32() : std::nullopt;
        const std::optional<quint32> finalBlocks = frames ? reader.U32() : std::nullopt;
        const std::optional<quint32> peak = finalBlocks ? reader.U32() : std::nullopt;
        if (!peak)
            return;
        FCompressionMode = *level;
        FFormatFlags = *flags;
        channels = *count;
        sampleRate = *rate;
        // When both flags are set, the 8-bit flag wins; with neither set, the depth is 16 bits.
        bits = FFormatFlags & kFlag8Bit ? 8 : FFormatFlags & kFlag24Bit ? 24 : 16;
        FHasSeekElements = FFormatFlags & kFlagSeekElements;
        FWavNotStored = FFormatFlags & kFlagWavNotStored;
        FHasPeakLevel = FFormatFlags & kFlagPeakLevel;
        if (FHasPeakLevel) {
            FPeakLevel = *peak;
            // For example, 16 bits and a peak of 32768 give 32768 / 65536 / 2 * 100 = 25.
            FPeakLevelRatio = double(FPeakLevel) / std::pow(2.0, bits) / 2 * 100;
        }
        // Versions 3950 and later use 294912 blocks per frame. Versions 3900 to 3949, and 3800 or
        // later at level 4000, use 73728, and older ones use 9216. For example, version 3970 with
        // 3 frames and 1000 final blocks gives 2 * 294912 + 1000 = 590824 samples.
        qint64 blocksPerFrame = 9216;
        if (FFormatVersion >= 3950)
            blocksPerFrame = 73728 * 4;
        else if (FFormatVersion >= 3900 || (FFormatVersion >= 3800 && FCompressionMode == 4000))
            blocksPerFrame = 73728;
        // Zero frames leave FTotalSamples at 0, which makes the file invalid.
        if (*frames > 0)
            FTotalSamples = qint64(*frames - 1) * blocksPerFrame + *finalBlocks;
    } else {
        // The descriptor: padding, its size (52 bytes from "MAC " on in the
        // versions known), the header's size, ..., an MD5; then the header,
        // of which 24 bytes are read.
        const bool padded = reader.Skip(2);
        const std::optional<quint32> descriptorSize = padded ? reader.U32() : std::nullopt;
        const std::optional<quint32> headerSize = descriptorSize ? reader.U32() : std::nullopt;
        // A descriptor under 52 bytes is rejected; the header starts at AOffset plus the
        // descriptor's size.
        if (!headerSize || *descriptorSize < 52 || !AStream.seek(AOffset + qint64(*descriptorSize)))
            return;
        // A header size under 24 makes the later reads fail and return.
        const QByteArray header = AStream.read(std::min<qint64>(*headerSize, 24));
        TLEByteReader fields(header);
        const std::optional<quint16> level = fields.U16();
        const std::optional<quint16> flags = level ? fields.U16() : std::nullopt;
        const std::optional<quint32> blocksPerFrame = flags ? fields.U32() : std::nullopt;
        const std::optional<quint32> finalBlocks = blocksPerFrame ? fields.U32() : std::nullopt;
        const std::optional<quint32> frames = finalBlocks ? fields.U32() : std::nullopt;
        const std::optional<quint16> bitsPerSample = frames ? fields.U16() : std::nullopt;
        const std::optional<quint16> count = bitsPerSample ? fields.U16() : std::nullopt;
        const std::optional<quint32> rate = count ? fields.U32() : std::nullopt;
        if (!rate)
            return;
        FCompressionMode = *level;
        FFormatFlags = *flags;
        bits = *bitsPerSample;
        channels = *count;
        sampleRate = *rate;
        // Two 32-bit counts: their product may pass what 64 bits hold, which
        // no stream has.
        const qint64 blocks = *blocksPerFrame;
        const qint64 whole = qint64(*frames) - 1;
        constexpr qint64 kMax = std::numeric_limits<qint64>::max() - 0xFFFFFFFFll;
        // Since finalBlocks is at most 0xFFFFFFFF, keeping the product below max minus that value
        // lets the sum fit in 64 bits. A zero blocks-per-frame gives just the final blocks.
        if (*frames > 0 && (blocks == 0 || whole <= kMax / blocks))
            FTotalSamples = blocks * whole + *finalBlocks;
    }
    FProfileName = CompressionText(FCompressionMode);
    if (sampleRate > 0) {
        // Duration is in seconds: 441000 samples at 44100 Hz gives 10.
        FWorkingDuration = double(FTotalSamples) / sampleRate;
        if (FWorkingDuration > 0)
            FWorkingBitrate = double(FFileSize) * 8 / (FWorkingDuration / 1000);
    }
    // Values no stream can have mean a damaged header.
    FValid = bits > 0 && bits <= 32 && sampleRate > 0 && sampleRate <= kMaxSampleRate && FTotalSamples > 0 &&
             channels > 0 && channels <= kMaxChannels;
    if (!FValid)
        return;
    FVersion = Format(QStringLiteral("Monkey Audio (v. %s)"), {FVersionStr});
    FChannels = quint8(std::min(channels, 255));
    FBitsPerSample = quint32(bits);
    FSampleRate = sampleRate;
    FDuration = RoundedUnits(FWorkingDuration);
    FBitrate = RoundedUnits(FWorkingBitrate / 1000000);
    FExists = true;
}

void TVexaAudioFileMonkeyFile::RecalcualteBitrate(qint64 AID3v2Size, qint64 AAPE2Size, qint64 AID3v1Size)
{
    // Does nothing unless a valid load has set FExists and a positive duration, which also avoids
    // dividing by zero.
    if (!FExists || FWorkingDuration <= 0)
        return;
    // Only the bytes left after removing the ID3v2, APE and ID3v1 tags count as audio data.
    FWorkingBitrate = double(FFileSize - AID3v2Size - AAPE2Size - AID3v1Size) * 8 / (FWorkingDuration / 1000);
    FBitrate = RoundedUnits(FWorkingBitrate / 1000000);
}
