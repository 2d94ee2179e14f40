/*
 * Locates the first MPEG audio frame behind an ID3v2 tag and derives the stream summary from it.
 * Decode2 clears all state, skips zero bytes and feeds consecutive, non-overlapping blocks of
 * kBlockSize bytes to SearchBlock until one of them accepts a frame. SearchBlock stores that frame
 * together with whatever ParseVBRHeader finds behind it. Only when no VBR header was found is the
 * file's tail searched for a vendor string. The getters then compute bitrate, duration and frame
 * count from FFrame, FVBR, FFileLength and FID32Size, so they reflect the last Decode2 call.
 */
#include "mpeginfoclass.h"

#include "core/format.h"

#include <QIODevice>

#include <algorithm>

namespace {
const char *const kVersionTexts[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const char *const kLayerTexts[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const char *const kChannelTexts[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const char *const kEmphasisTexts[4] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};

// The bytes behind a searched position that must lie in the block: the longest frame plus one.
constexpr qsizetype kLookAhead = TVexaAudioFileMPEGFile::kMaxFrameSearch;

// Ids out of range, negative ones included, yield "Unknown" instead of indexing past the table.
QString textOf(const char *const *ATexts, int ACount, int AIndex)
{
    return AIndex >= 0 && AIndex < ACount ? QString::fromLatin1(ATexts[AIndex]) : QStringLiteral("Unknown");
}
} // namespace

TMPEGInfoClass::TMPEGInfoClass()
{
    Reset();
}

// The version, mode and emphasis ids set after clearing point at the placeholder entries of the
// text tables ("MPEG ?", "Unknown", "Unknown"), so an empty result shows no real value. FID32Size
// and FStartPosition are not touched here.
void TMPEGInfoClass::Reset()
{
    FFileLength = 0;
    FVendorID.clear();
    FVBR = TMPEGVBRData();
    FFrame = TMPEGFrameData();
    FFrame.VersionID = 1;
    FFrame.SampleRateID = 3;
    FFrame.ModeID = 4;
    FFrame.ModeExtensionID = 4;
    FFrame.EmphasisID = 2;
}

qint64 TMPEGInfoClass::Decode2(QIODevice &AStream, qint64 AID3v2Size, bool AID3v1Exists)
{
    // Decode2 may be called again on the same object; Reset drops the previous file's frame, VBR
    // data and vendor string.
    Reset();
    // Skip the zero bytes behind the tag, block by block.
    AStream.seek(std::max<qint64>(0, AID3v2Size));
    TVexaAudioFileMPEGFile::SkipZeroBytes(AStream);
    // The raw tag size is kept because Duration and TotalFrames subtract it from the file length.
    FID32Size = AID3v2Size;
    FFileLength = AStream.size();

    // Blocks follow each other without overlap until one holds a frame.
    qint64 lastBlockStart = AStream.pos();
    // The loop stops at the first accepted frame or at a short block, which can only come from the
    // end of the stream.
    QByteArray block = AStream.read(kBlockSize);
    bool found = SearchBlock(block);
    while (!found && block.size() == kBlockSize) {
        lastBlockStart = AStream.pos();
        block = AStream.read(kBlockSize);
        found = SearchBlock(block);
    }
    // FFrame.Position is relative to the block it was found in, so the block's start is added: a
    // frame at byte 10 of a block starting at 4096 gives 4106. When nothing is found, the result
    // is the start of the last block read.
    qint64 start = lastBlockStart + (found ? FFrame.Position : 0);

    // This search seeks the stream, so Decode2 leaves it wherever that search stopped reading.
    if (found && !FVBR.Found)
        SearchVendor(AStream, AID3v1Exists);
    // On failure every frame field returns to its default, but the file length is kept so that
    // FileSize still reports it.
    if (!found) {
        const qint64 size = FFileLength;
        Reset();
        FFileLength = size;
    }
    FStartPosition = start;
    return start;
}

// A candidate at p is accepted when it decodes as a header and either the six bytes behind its
// four header bytes are zero (marked Xing) or another header starts exactly one frame length
// later. The first acceptance wins; FFrame and FVBR change only on acceptance.
bool TMPEGInfoClass::SearchBlock(const QByteArray &ABlock)
{
    const qsizetype n = ABlock.size();
    // Every tested position keeps kLookAhead bytes of the block behind it.
    if (n < kLookAhead)
        return false;
    const auto *data = reinterpret_cast<const quint8 *>(ABlock.constData());
    for (qsizetype p = 0; p <= n - kLookAhead; ++p) {
        if (!TVexaAudioFileMPEGFile::IsFrameHeader(data + p))
            continue;
        TMPEGFrameData frame = TVexaAudioFileMPEGFile::DecodeHeader(data + p);
        frame.Xing = std::all_of(data + p + 4, data + p + 10, [](quint8 b) { return b == 0; });
        const int length = TVexaAudioFileMPEGFile::FrameLength(frame);
        const qsizetype next = p + length;
        // length > 0 keeps the check from pointing back at p itself, and next + 4 <= n keeps it
        // inside the block; a frame whose successor lies beyond the block is accepted only through
        // the zero-byte test.
        const bool nextIsHeader = length > 0 && next + 4 <= n && TVexaAudioFileMPEGFile::IsFrameHeader(data + next);
        if (!frame.Xing && !nextIsHeader)
            continue;
        frame.Found = true;
        frame.Position = static_cast<qint32>(p);
        frame.Size = static_cast<quint16>(length);
        FFrame = frame;
        // The VBR header is expected at an offset from the frame start that depends on the frame's
        // layout. The whole block is passed in.
        FVBR = TVexaAudioFileMPEGFile::ParseVBRHeader(ABlock, p + TVexaAudioFileMPEGFile::VBRHeaderOffset(frame));
        return true;
    }
    return false;
}

// Only the last kBlockSize bytes before the ID3v1 tag are searched; the 128 tag bytes are left out
// when the tag exists. For example, a 1000-byte file with a tag and a larger block size gives
// begin 0 and end 872. A failed seek leaves FVendorID empty.
void TMPEGInfoClass::SearchVendor(QIODevice &AStream, bool AID3v1Exists)
{
    // The tail block cannot start before the file: a short file is searched from its first byte.
    const qint64 end = std::max<qint64>(0, FFileLength - (AID3v1Exists ? 128 : 0));
    const qint64 begin = std::max<qint64>(0, end - kBlockSize);
    if (!AStream.seek(begin))
        return;
    FVendorID = TVexaAudioFileMPEGFile::FindVendorInTail(AStream.read(end - begin), FFrame.Size);
}

QString TMPEGInfoClass::MPEGVersion() const
{
    return textOf(kVersionTexts, 4, FFrame.VersionID);
}

QString TMPEGInfoClass::MPEGLayer() const
{
    return textOf(kLayerTexts, 4, FFrame.LayerID);
}

QString TMPEGInfoClass::Channels() const
{
    return textOf(kChannelTexts, 5, FFrame.ModeID);
}

QString TMPEGInfoClass::Emphasis() const
{
    return EmphasisText(FFrame.EmphasisID);
}

QString TMPEGInfoClass::EmphasisText(int AEmphasisID)
{
    return textOf(kEmphasisTexts, 4, AEmphasisID);
}

quint16 TMPEGInfoClass::Frequency() const
{
    return static_cast<quint16>(TVexaAudioFileMPEGFile::TableSampleRate(FFrame));
}

// For VBR the average bytes per frame, minus padding, times the sample rate, divided by the
// coefficient and by 1000, gives the bitrate. Without a usable VBR header, the first frame's table
// bitrate is returned.
quint16 TMPEGInfoClass::Bitrate() const
{
    if (FVBR.Found && FVBR.Frames > 0) {
        const double perFrame = double(FVBR.Bytes) / FVBR.Frames - TVexaAudioFileMPEGFile::Padding(FFrame);
        const double kbps = perFrame * TVexaAudioFileMPEGFile::TableSampleRate(FFrame) /
                            TVexaAudioFileMPEGFile::Coefficient(FFrame) / 1000;
        // The negated comparison also rejects NaN, so a zero, negative or undefined average yields
        // 0.
        if (!(kbps > 0))
            return 0;
        // The value is capped at 65535 both before and after rounding, so it always fits the
        // quint16.
        return static_cast<quint16>(std::min<qint64>(RoundHalfEven(std::min(kbps, 65535.0)), 65535));
    }
    return TVexaAudioFileMPEGFile::TableBitrate(FFrame);
}

// With a VBR header the result is frames × coefficient × 8 / sample rate. Otherwise it is the
// audio bytes (file length minus tag size and FFrame.Position) × 8 / table bitrate / 1000. For
// example, 4,000,000 bytes at bitrate 128 give 250.
double TMPEGInfoClass::Duration() const
{
    if (!FFrame.Found)
        return 0;
    const quint32 rate = TVexaAudioFileMPEGFile::TableSampleRate(FFrame);
    if (FVBR.Found && FVBR.Frames > 0)
        return rate ? double(FVBR.Frames) * TVexaAudioFileMPEGFile::Coefficient(FFrame) * 8 / rate : 0;
    const quint16 bitrate = TVexaAudioFileMPEGFile::TableBitrate(FFrame);
    if (bitrate == 0)
        return 0;
    return double(FFileLength - FID32Size - FFrame.Position) * 8 / bitrate / 1000;
}

// A VBR header's frame count is returned as it stands, even when it is 0. Otherwise the audio
// bytes are divided by the first frame's size, with 417 used when that size is 0: 4,170,000 bytes
// give 10,000 frames.
qint64 TMPEGInfoClass::TotalFrames() const
{
    if (FVBR.Found)
        return FVBR.Frames;
    const qint64 bytes = FFileLength - FID32Size - FFrame.Position;
    return bytes / (FFrame.Size > 0 ? FFrame.Size : 417);
}

QString TMPEGInfoClass::Encoder() const
{
    return TVexaAudioFileMPEGFile::EncoderName(TVexaAudioFileMPEGFile::EncoderIndex(FFrame, FVBR, FVendorID), FVBR,
                                               FVendorID);
}
