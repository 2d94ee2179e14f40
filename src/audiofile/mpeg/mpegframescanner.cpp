/*
 * Walks an MPEG audio byte range frame by frame, keeping only Layer III frames of one stream
 * format. OpenFile first narrows the file to the audio range between its tags. Open then finds the
 * first frame, fixes the format from it when none was given, reads a Xing, Info or VBRI header
 * from that frame, and holds the first audio frame as pending. Next returns that pending frame
 * first and then each following frame that matches the format. NextAnyFrame handles sync and
 * garbage counting, and Peek serves every read from a 64 KiB block cache. FFrameBytes is a view
 * into that cache and is only valid until the next block reload.
 */
#include "mpegframescanner.h"

#include "audiofile/vexaaudiofile.h"
#include "core/prefetch.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr qint64 kBlockSize = 1 << 16;

int sideInfoSize(const TMPEGFrameData &AFrame)
{
    // VersionID 3 is MPEG-1, whose side information takes 32 bytes, or 17 for mono; the other
    // versions use 17 or 9.
    const bool mono = AFrame.ModeID == 3;
    if (AFrame.VersionID == 3)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

// ACount bytes of AData from AAt, fewer (or none) where AData ends.
QByteArrayView part(QByteArrayView AData, qsizetype AAt, qsizetype ACount)
{
    // An offset outside the data yields an empty view, so callers can compare the result with
    // expected tags without checking bounds.
    if (AAt < 0 || AAt >= AData.size())
        return {};
    return AData.sliced(AAt, std::min(ACount, AData.size() - AAt));
}
} // namespace

TMPEGStreamFormat TMPEGStreamFormat::Of(const TMPEGFrameData &AFrame)
{
    TMPEGStreamFormat f;
    f.VersionID = AFrame.VersionID;
    f.SampleRate = TVexaAudioFileMPEGFile::TableSampleRate(AFrame);
    f.Mono = AFrame.ModeID == 3;
    return f;
}

bool TMPEGFrameScanner::OpenFile(const QString &AFilename, const TMPEGStreamFormat &AFormat)
{
    // Closing first lets the same scanner be reopened on another file.
    FFile.close();
    FFile.setFileName(AFilename);
    if (!FFile.open(QIODevice::ReadOnly)) {
        FProblem = TProblem::CannotOpen;
        return false;
    }
    qint64 start = 0;
    qint64 end = FFile.size();
    try {
        // The library's range leaves out the leading and trailing tags.
        TVexaAudioFile::GetAudioStartAndEndPositionFromFile(AFilename, start, end);
    } catch (...) {
        start = 0;
        end = FFile.size();
    }
    // Clamping keeps 0 <= start <= end <= size even when the library reports positions past the
    // file.
    start = std::clamp<qint64>(start, 0, FFile.size());
    end = std::clamp<qint64>(end, start, FFile.size());
    if (end == start) // a range the library could not find: the whole file
        end = FFile.size();
    return Open(&FFile, start, end, AFormat);
}

bool TMPEGFrameScanner::Open(QIODevice *ADevice, qint64 AStart, qint64 AEnd, const TMPEGStreamFormat &AFormat)
{
    FDevice = ADevice;
    // All scan state is reset here so that Open can be called again on the same scanner.
    FStart = FPos = AStart;
    FEnd = std::max(AStart, AEnd);
    FSynced = false;
    FFirst = true;
    FBlock.clear();
    FBlockStart = 0;
    FFormat = AFormat;
    FProblem = TProblem::None;
    FFirstLayerID = 0;
    FStats = TMPEGScanStats();
    FLAMETag.clear();
    FHavePending = false;

    // The first frame fixes the format and may be the stream's VBR header.
    TMPEGAudioFrame frame;
    while (NextAnyFrame(frame)) {
        if (FFirstLayerID == 0)
            FFirstLayerID = frame.Header.LayerID;
        // LayerID 1 is Layer III in the header's encoding; frames of other layers are counted as
        // foreign and skipped.
        if (frame.Header.LayerID != 1) {
            ++FStats.ForeignFrames;
            continue;
        }
        // With no format given, the first Layer III frame decides it, and later frames of another
        // version, rate or channel mode count as foreign.
        if (!FFormat.IsValid())
            FFormat = TMPEGStreamFormat::Of(frame.Header);
        if (!Matches(frame.Header)) {
            ++FStats.ForeignFrames;
            continue;
        }
        // Only the first matching frame is checked for a VBR header; when it has one, it is not
        // audio and the loop moves on to the next frame.
        if (FFirst) {
            FFirst = false;
            if (ReadVBRHeader(frame, FFrameBytes))
                continue;
        }
        const int at = 4 + (frame.Header.ProtectionBit ? 2 : 0);
        const auto *side = reinterpret_cast<const quint8 *>(FFrameBytes.constData()) + at;
        // main_data_begin takes 9 bits in MPEG-1 and 8 bits otherwise. Example: side bytes 0x12
        // 0x80 give (0x12 << 1) | 1 = 37 in MPEG-1.
        if (FFrameBytes.size() > at + 1)
            FStats.FirstMainDataBegin = frame.Header.VersionID == 3 ? (side[0] << 1) | (side[1] >> 7) : side[0];
        FPending = frame;
        // Next restores FFrameBytes from these bytes when it hands out the pending frame.
        FPendingBytes = FFrameBytes;
        FHavePending = true;
        return true;
    }
    // NotLayer3 is reported only when the first frame found had another layer; no frames at all,
    // or only mismatched Layer III frames, give NoFrames.
    FProblem = FFirstLayerID != 0 && FFirstLayerID != 1 ? TProblem::NotLayer3 : TProblem::NoFrames;
    return false;
}

bool TMPEGFrameScanner::Next(TMPEGAudioFrame &AFrame)
{
    // The frame Open found is returned first and only counted now, so the stats count each frame
    // once.
    if (FHavePending) {
        FHavePending = false;
        AFrame = FPending;
        FFrameBytes = FPendingBytes;
        ++FStats.Frames;
        FStats.FrameBytes += AFrame.Length;
        return true;
    }
    while (NextAnyFrame(AFrame)) {
        if (AFrame.Header.LayerID != 1 || !Matches(AFrame.Header)) {
            ++FStats.ForeignFrames; // never copied
            continue;
        }
        ++FStats.Frames;
        FStats.FrameBytes += AFrame.Length;
        return true;
    }
    return false;
}

QByteArrayView TMPEGFrameScanner::Peek(qint64 APos, qint64 ACount)
{
    // Reads never go past FEnd, so trailing tags are never taken as frames.
    ACount = std::min(ACount, FEnd - APos);
    if (ACount <= 0)
        return {};
    // On a cache miss a block starting at APos is loaded, at least 64 KiB or ACount, capped at
    // FEnd. A hit returns a view into FBlock without copying.
    if (APos < FBlockStart || APos + ACount > FBlockStart + FBlock.size()) {
        if (!FDevice || !FDevice->seek(APos))
            return {};
        FBlockStart = APos;
        FBlock = FDevice->read(std::min(std::max(kBlockSize, ACount), FEnd - APos));
        if (APos + ACount > FBlockStart + FBlock.size())
            ACount = FBlockStart + FBlock.size() - APos; // the device ended early
        if (ACount <= 0)
            return {};
    }
    return QByteArrayView(FBlock).sliced(APos - FBlockStart, ACount);
}

bool TMPEGFrameScanner::HeaderAt(qint64 APos, TMPEGFrameData &AHeader, int &ALength)
{
    const QByteArrayView bytes = Peek(APos, 4);
    if (bytes.size() < 4)
        return false;
    const auto *h = reinterpret_cast<const quint8 *>(bytes.constData());
    // Sync, a known version, layer, bitrate (no free format) and rate.
    if (!TVexaAudioFileMPEGFile::IsFrameHeader(h))
        return false;
    AHeader = TVexaAudioFileMPEGFile::DecodeHeader(h);
    ALength = TVexaAudioFileMPEGFile::FrameLength(AHeader);
    // A length of 4 or less would leave no frame body and could keep FPos from advancing, so it
    // counts as no header.
    return ALength > 4;
}

bool TMPEGFrameScanner::Matches(const TMPEGFrameData &AHeader) const
{
    // Bitrate and padding are not part of the format, so VBR frames of one stream still match.
    return TMPEGStreamFormat::Of(AHeader) == FFormat;
}

bool TMPEGFrameScanner::NextAnyFrame(TMPEGAudioFrame &AFrame)
{
    bool lost = false;
    while (FPos + 4 <= FEnd) {
        TMPEGFrameData header;
        int length = 0;
        bool taken = false;
        if (HeaderAt(FPos, header, length)) {
            const qint64 next = FPos + length;
            // A frame running past FEnd ends the scan as truncated only once synced; before sync
            // it counts as garbage and the scan moves on by one byte.
            if (next > FEnd) {
                if (FSynced) {
                    // The last frame is cut short: dropped, and the range ends here.
                    ++FStats.TruncatedFrames;
                    FPos = FEnd;
                    return false;
                }
            } else {
                TMPEGFrameData following;
                int followingLength = 0;
                // Before sync, a header counts only when another header follows it directly or the
                // range ends within 4 bytes of it; once synced, each header is trusted. This keeps
                // sync-like bytes inside garbage from being taken as frames.
                taken = FSynced || next == FEnd || (FEnd - next < 4) || HeaderAt(next, following, followingLength);
            }
            if (taken) {
                AFrame.Offset = FPos;
                AFrame.Length = length;
                AFrame.Header = header;
                AFrame.Header.Found = true;
                AFrame.Header.Size = static_cast<quint16>(length);
                // Peek may reload the block; FFrameBytes views the new block and stays valid until
                // the next reload.
                FFrameBytes = Peek(FPos, length);
                if (FFrameBytes.size() < length) { // the device ended early
                    FPos = FEnd;
                    return false;
                }
                FPos = next;
                FSynced = true;
                // The next header is read soon: fetch it while this frame is handled.
                if (next - FBlockStart + 4 <= FBlock.size())
                    PrefetchForRead(FBlock.constData() + (next - FBlockStart));
                return true;
            }
        }
        // Not a frame here: one byte of garbage.
        if (!lost) {
            // Consecutive skipped bytes form one GarbageRun, while every byte adds to
            // GarbageBytes.
            lost = true;
            ++FStats.GarbageRuns;
        }
        ++FStats.GarbageBytes;
        ++FPos;
        // Losing sync means the next header must again be confirmed by a header following it.
        FSynced = false;
    }
    if (FPos < FEnd) { // fewer than four bytes left: no frame can start there
        FStats.GarbageBytes += FEnd - FPos;
        if (!lost)
            ++FStats.GarbageRuns;
        FPos = FEnd;
    }
    return false;
}

bool TMPEGFrameScanner::ReadVBRHeader(const TMPEGAudioFrame &AFrame, QByteArrayView ABytes)
{
    // The Xing or Info tag sits right after the side information; for example, an MPEG-1 stereo
    // frame without CRC has it at 4 + 32 = 36.
    const int xingAt = 4 + (AFrame.Header.ProtectionBit ? 2 : 0) + sideInfoSize(AFrame.Header);
    const auto be32 = [&ABytes](qsizetype AIndex) -> qint64 {
        if (AIndex < 0 || AIndex + 4 > ABytes.size())
            return -1;
        const auto *p = reinterpret_cast<const quint8 *>(ABytes.constData()) + AIndex;
        return (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    };
    const QByteArrayView id = part(ABytes, xingAt, 4);
    if (id == "Xing" || id == "Info") {
        FStats.VBRHeader = true;
        FStats.VBRHeaderID = id.toByteArray();
        // be32 returns -1 when the frame is too short, so a short frame still marks the header
        // found but reads no fields after it.
        const qint64 flags = be32(xingAt + 4);
        qsizetype at = xingAt + 8;
        // Flag 1 announces the frame count. The fields announced by flags 2, 4 and 8 (4, 100 and 4
        // bytes) are skipped, not read.
        if (flags >= 0 && (flags & 1)) {
            FStats.VBRHeaderFrames = static_cast<qint32>(be32(at));
            at += 4;
        }
        if (flags >= 0) {
            at += (flags & 2) ? 4 : 0;
            at += (flags & 4) ? 100 : 0;
            at += (flags & 8) ? 4 : 0;
        }
        // The LAME tag follows the fields the flags announce.
        if (flags >= 0 && at + kLAMETagSize <= ABytes.size()) {
            const QByteArrayView tag = part(ABytes, at, kLAMETagSize);
            const QByteArrayView name = tag.first(4);
            if (name == "LAME" || name == "Lavf" || name == "Lavc" || name == "GOGO") {
                FStats.LAMETag = true;
                FLAMETag = tag.toByteArray();
                // Tag bytes 21 to 23 hold two 12-bit numbers, delay in the top half and padding in
                // the low half. Example: 24 0F 3C gives a delay of 0x240 = 576 and padding of
                // 0xF3C = 3900.
                const auto *p = reinterpret_cast<const quint8 *>(tag.constData()) + 21;
                const quint32 v = (quint32(p[0]) << 16) | (p[1] << 8) | p[2];
                FStats.EncoderDelay = static_cast<int>(v >> 12);
                FStats.Padding = static_cast<int>(v & 0xFFF);
            }
        }
        // A Xing or Info frame returns true even without a LAME tag, so Open skips it as
        // non-audio.
        return true;
    }
    // VBRI is looked for at a fixed 32 bytes after the header whatever the version or mode, with
    // its frame count 14 bytes into it.
    if (part(ABytes, 4 + 32, 4) == "VBRI") {
        FStats.VBRHeader = true;
        FStats.VBRHeaderID = "VBRI";
        // When the frame is too short to hold the count, be32 gives -1 and that is stored.
        FStats.VBRHeaderFrames = static_cast<qint32>(be32(4 + 32 + 14));
        return true;
    }
    return false;
}
