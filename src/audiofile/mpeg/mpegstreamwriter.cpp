/*
 * Writes a Layer III stream in place on a seekable device. Begin() writes a zero-filled
 * placeholder the size of the header frame. WriteFrame() gathers frames into 256 KiB blocks, and
 * each block is written while a pool thread runs the chained CRC-16 over it. Finish() flushes the
 * last block and seeks back to FBegin. It then overwrites the placeholder with a Xing/Info frame
 * built from the recorded frame sizes, the byte total and the music CRC.
 */
#include "mpegstreamwriter.h"

#include <QIODevice>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <memory>

namespace {
// These are 120 bytes in all, behind the Xing/Info id.
constexpr int kXingFieldsSize = 4 + 4 + 4 + 4 + 100 + 4; // id, flags, frames, bytes, seek table, quality
constexpr quint32 kXingFlags = 0x0F;                     // all four fields present
// Frames are written, and their CRC taken, a block of this size at a time.
constexpr qsizetype kBlockSize = 1 << 18;

// Returns the side information length, which places the Xing/Info id behind the 4-byte header.
// MPEG 1 takes 32 bytes, or 17 for mono (ModeID 3). MPEG 2 and 2.5 take 17, or 9 for mono.
int sideInfoSize(const TMPEGFrameData &AFrame)
{
    const bool mono = AFrame.ModeID == 3;
    if (AFrame.VersionID == 3)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

// The header of an unprotected, unpadded Layer III frame like ATemplate.
std::array<char, 4> headerBytes(const TMPEGFrameData &ATemplate, int ABitrateIndex)
{
    // Byte 1 holds the sync bits, the version, layer bits 01 (Layer III) and protection bit 1 (no
    // CRC). Byte 2 leaves padding and private clear. Byte 3 gets a zero mode extension.
    return {char(0xFF), char(0xE0 | (ATemplate.VersionID << 3) | (1 << 1) | 1),
            char((ABitrateIndex << 4) | (ATemplate.SampleRateID << 2)),
            char((ATemplate.ModeID << 6) | (ATemplate.CopyrightBit << 3) | (ATemplate.OriginalBit << 2) |
                 (ATemplate.EmphasisID & 3))};
}

int frameLength(const TMPEGFrameData &ATemplate, int ABitrateIndex)
{
    TMPEGFrameData f = ATemplate;
    // LayerID 1 is Layer III, so the length is always figured as for Layer III.
    f.LayerID = 1;
    f.BitRateID = static_cast<quint16>(ABitrateIndex);
    f.PaddingBit = false;
    return TVexaAudioFileMPEGFile::FrameLength(f);
}

void putBE(QByteArray &AData, qsizetype AAt, quint32 AValue, int ABytes)
{
    // Writes the low ABytes bytes of AValue, most significant first. For example, 0x2403E8 with 3
    // bytes becomes 24 03 E8. AData must already reach AAt + ABytes.
    for (int i = 0; i < ABytes; ++i)
        AData[AAt + i] = char((AValue >> (8 * (ABytes - 1 - i))) & 0xFF);
}
} // namespace

quint16 TMPEGStreamWriter::Crc16(const char *AData, qsizetype ACount, quint16 ACrc)
{
    // Eight bytes a step: table k gives a byte's effect on the CRC k bytes on.
    using Tables = std::array<std::array<quint16, 256>, 8>;
    // t[0] is the bytewise table for reflected 0xA001. Each t[k][i] pushes t[k-1][i] through one
    // more zero byte.
    static const Tables tables = [] {
        Tables t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[0][i] = static_cast<quint16>(c);
        }
        for (std::size_t k = 1; k < t.size(); ++k)
            for (std::size_t i = 0; i < 256; ++i)
                t[k][i] = static_cast<quint16>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
        return t;
    }();
    const auto *p = reinterpret_cast<const quint8 *>(AData);
    quint32 crc = ACrc;
    // The 16-bit CRC overlaps only the first two bytes of each group, so only p[0] and p[1] are
    // mixed with it.
    for (; ACount >= 8; ACount -= 8, p += 8)
        crc = tables[7][(crc ^ p[0]) & 0xFF] ^ tables[6][((crc >> 8) ^ p[1]) & 0xFF] ^ tables[5][p[2]] ^
              tables[4][p[3]] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
    // The last 0 to 7 bytes are handled one at a time. The result equals a plain bytewise CRC over
    // all the bytes.
    for (; ACount > 0; --ACount, ++p)
        crc = (crc >> 8) ^ tables[0][(crc ^ *p) & 0xFF];
    return static_cast<quint16>(crc);
}

QByteArray TMPEGStreamWriter::SilentFrame(const TMPEGFrameData &ATemplate, int ABitrateIndex)
{
    const int length = frameLength(ATemplate, ABitrateIndex);
    QByteArray frame(std::max(length, 4), '\0');
    const std::array<char, 4> h = headerBytes(ATemplate, ABitrateIndex);
    std::copy(h.cbegin(), h.cend(), frame.begin());
    return frame; // side information and main data all zero
}

int TMPEGStreamWriter::HeaderBitrateIndex(const TMPEGFrameData &ATemplate, int AWanted)
{
    // Adds up header, side information, 120 Xing bytes and the 36-byte LAME tag. For MPEG 1 stereo
    // at 44100 Hz that is 192. Index 4 (56 kbps) gives 182 bytes and index 5 gives 208, so any
    // wanted index below 5 becomes 5.
    const int needed = 4 + sideInfoSize(ATemplate) + kXingFieldsSize + TMPEGFrameScanner::kLAMETagSize;
    if (AWanted >= 1 && AWanted <= 14 && frameLength(ATemplate, AWanted) >= needed)
        return AWanted;
    for (int index = 1; index <= 14; ++index)
        if (frameLength(ATemplate, index) >= needed)
            return index;
    return 14;
}

QByteArray TMPEGStreamWriter::HeaderFrame(const TMPEGFrameData &ATemplate, int ABitrateIndex, bool AConstant,
                                          const std::vector<quint16> &AFrameSizes, qint64 ATotalBytes,
                                          int AEncoderDelay, int APadding, quint16 AMusicCRC,
                                          const QByteArray &ALAMETemplate)
{
    // Building on a silent frame at the same index gives the length Begin() reserved.
    QByteArray frame = SilentFrame(ATemplate, ABitrateIndex);
    const qsizetype xingAt = 4 + sideInfoSize(ATemplate);
    const auto frames = static_cast<qint64>(AFrameSizes.size());
    // Counts go into 32-bit fields, saturated to the range 0 to 0xFFFFFFFF.
    const auto u32 = [](qint64 AValue) { return static_cast<quint32>(std::clamp<qint64>(AValue, 0, 0xFFFFFFFFLL)); };

    frame.replace(xingAt, 4, AConstant ? "Info" : "Xing", 4);
    putBE(frame, xingAt + 4, kXingFlags, 4);
    putBE(frame, xingAt + 8, u32(frames), 4);
    putBE(frame, xingAt + 12, u32(ATotalBytes), 4);
    // Entry i: where i percent of the play time begins, in 256ths of the
    // stream; the frames follow the header frame.
    qint64 counted = 0;
    qint64 offset = frame.size();
    // Because counted only grows, each size is added once over all 100 entries. With 1000 frames,
    // entry 50 wants frame 500. Its offset is the header frame plus frames 0 to 499, and it is
    // stored as offset * 256 / ATotalBytes, capped at 255.
    for (int i = 0; i < 100; ++i) {
        qint64 value = 0;
        if (frames > 0 && ATotalBytes > 0) {
            for (const qint64 wanted = std::min<qint64>(frames - 1, i * frames / 100); counted < wanted; ++counted)
                offset += AFrameSizes[static_cast<size_t>(counted)];
            value = std::min<qint64>(255, offset * 256 / ATotalBytes);
        }
        frame[xingAt + 16 + i] = char(value);
    }
    putBE(frame, xingAt + 116, 0, 4); // quality: not known for copied frames

    const qsizetype lameAt = xingAt + kXingFieldsSize;
    // A template of the wrong size, or one not starting with "LAME", gives the default version and
    // zero for every copied byte.
    const bool hasTemplate = ALAMETemplate.size() == TMPEGFrameScanner::kLAMETagSize;
    const auto templateByte = [&](int AIndex) { return hasTemplate ? quint8(ALAMETemplate.at(AIndex)) : quint8(0); };
    QByteArray version =
        hasTemplate && ALAMETemplate.startsWith("LAME") ? ALAMETemplate.left(9) : QByteArrayLiteral("LAME3.100");
    frame.replace(lameAt, 9, version.constData(), 9);
    // Tag revision 0; the method: constant bitrate, else the first source's.
    const int method = AConstant ? 1 : (templateByte(9) & 0x0F);
    // The method goes in the low nibble. The revision in the high nibble stays 0.
    frame[lameAt + 9] = char(method);
    frame[lameAt + 10] = char(templateByte(10)); // lowpass
    // Peak and replay gain (11 to 18) describe a source, not the joined stream: zero.
    frame[lameAt + 19] = char(templateByte(19)); // encoding flags and ATH type
    frame[lameAt + 20] = char(templateByte(20)); // ABR or minimum bitrate
    // Delay and padding take 12 bits each within three bytes. A delay of 576 and padding of 1000
    // give 0x2403E8.
    const quint32 delay = static_cast<quint32>(std::clamp(AEncoderDelay, 0, 4095));
    const quint32 padding = static_cast<quint32>(std::clamp(APadding, 0, 4095));
    putBE(frame, lameAt + 21, (delay << 12) | padding, 3);
    frame[lameAt + 24] = char(templateByte(24)); // noise shaping, stereo mode, source rate
    frame[lameAt + 25] = 0;                      // MP3 gain
    frame[lameAt + 26] = char(templateByte(26)); // surround and preset
    frame[lameAt + 27] = char(templateByte(27));
    putBE(frame, lameAt + 28, u32(ATotalBytes), 4);
    putBE(frame, lameAt + 32, AMusicCRC, 2);
    // The tag CRC covers everything from byte 0 up to the CRC itself, so it has to come last.
    putBE(frame, lameAt + 34, Crc16(frame.constData(), lameAt + 34), 2);
    return frame;
}

TMPEGStreamWriter::~TMPEGStreamWriter()
{
    // A CRC still running reads FCrcBlock.
    if (FCrcDone.valid())
        FCrcDone.wait();
}

quint16 TMPEGStreamWriter::MusicCRCSoFar()
{
    // get() waits and also invalidates the future. Later calls therefore return the stored value
    // at once.
    if (FCrcDone.valid())
        FMusicCRC = FCrcDone.get();
    return FMusicCRC;
}

bool TMPEGStreamWriter::WriteBlock()
{
    if (FBlock.isEmpty())
        return true;
    // This waits until the previous task stops reading FCrcBlock before the swap reuses that
    // buffer. Its result seeds this block, so the blocks chain into one CRC over all audio frames.
    const quint16 crc = MusicCRCSoFar(); // FCrcBlock is free again
    std::swap(FCrcBlock, FBlock);
    FBlock.resize(0);
    auto task = std::make_shared<std::packaged_task<quint16()>>(
        [block = &FCrcBlock, crc] { return Crc16(block->constData(), block->size(), crc); });
    FCrcDone = task->get_future();
    QThreadPool::globalInstance()->start([task] { (*task)(); });
    return FOut.write(FCrcBlock) == FCrcBlock.size();
}

bool TMPEGStreamWriter::Begin(const TMPEGFrameData &ATemplate)
{
    FTemplate = ATemplate;
    FTemplate.LayerID = 1;
    // Waits for any task left over from an earlier stream before FBlock and the CRC state are
    // reset.
    MusicCRCSoFar(); // a block of an earlier stream is no longer read
    FBlock.resize(0);
    // Finish seeks back to this position. FBytes starts at the header size, so totals include the
    // header frame.
    FBegin = FOut.pos();
    FFrameSizes.clear();
    FMusicCRC = 0;
    FConstant = true;
    FFirstBitrateIndex = -1;
    // This lets WriteSilence use the template's bitrate before any frame is written.
    FLastBitrateIndex = ATemplate.BitRateID;
    FHeaderBitrateIndex = HeaderBitrateIndex(FTemplate, ATemplate.BitRateID);
    const QByteArray placeholder(frameLength(FTemplate, FHeaderBitrateIndex), '\0');
    FHeaderSize = static_cast<int>(placeholder.size());
    FBytes = FHeaderSize;
    FBlock.reserve(kBlockSize);
    return FOut.write(placeholder) == placeholder.size();
}

bool TMPEGStreamWriter::WriteFrame(QByteArrayView ABytes, const TMPEGFrameData &AHeader)
{
    const int index = AHeader.BitRateID;
    if (FFirstBitrateIndex < 0)
        FFirstBitrateIndex = index;
    else if (index != FFirstBitrateIndex)
        FConstant = false;
    FLastBitrateIndex = index;
    FFrameSizes.push_back(static_cast<quint16>(ABytes.size()));
    FBlock.append(ABytes);
    FBytes += ABytes.size();
    // Only a flush can fail, so a write error shows up at most one block late.
    return FBlock.size() < kBlockSize || WriteBlock();
}

bool TMPEGStreamWriter::WriteSilence(qint64 ACount)
{
    if (ACount <= 0)
        return true;
    TMPEGFrameData header = FTemplate;
    header.BitRateID = static_cast<quint16>(FLastBitrateIndex);
    // Silent frames count as audio frames and join the bitrate check like copied ones.
    const QByteArray silent = SilentFrame(FTemplate, FLastBitrateIndex);
    for (qint64 i = 0; i < ACount; ++i)
        if (!WriteFrame(silent, header))
            return false;
    return true;
}

bool TMPEGStreamWriter::Finish(int AEncoderDelay, int APadding, const QByteArray &ALAMETemplate)
{
    // Flushing first means the last block's CRC is included when MusicCRCSoFar waits below.
    if (!WriteBlock())
        return false;
    const QByteArray header = HeaderFrame(FTemplate, FHeaderBitrateIndex, FConstant, FFrameSizes, FBytes, AEncoderDelay,
                                          APadding, MusicCRCSoFar(), ALAMETemplate);
    const qint64 end = FOut.pos();
    // A header of another length would overwrite audio frames, so the call fails instead.
    if (header.size() != FHeaderSize || !FOut.seek(FBegin) || FOut.write(header) != header.size())
        return false;
    return FOut.seek(end);
}
