/*
 * Reads the properties of an MPEG audio stream. It skips zero padding after the ID3v2 tag and
 * reads a window. It takes the first header confirmed by another header one frame length later, or
 * by six zero bytes behind it, then parses a Xing or VBRI header inside that frame. Without one,
 * the file's tail is searched for a LAME or GOGO vendor. Encoder name, bitrate and duration come
 * from the frame plus these finds. Header decoding and frame length are static, and the stream
 * writer also uses FrameLength.
 */
#include "vexaaudiofilempegfile.h"

#include "core/format.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {
// Indexed by the two-bit version and layer fields; slot 1 of each holds the reserved code.
const char *const kVersionText[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const char *const kLayerText[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const char *const kEncoderText[7] = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine"};

// kbit/s by [version][layer][index]; version 1 (reserved) and layer 0 hold zeros.
const quint16 kMPEG1[4][16] = {
    {0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},    // Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},   // Layer II
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0} // Layer I
};
// MPEG 2 and 2.5 share this table, and their Layer II and III rows are equal.
const quint16 kMPEG2[4][16] = {{0},
                               {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                               {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                               {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}};
// Hz by [version][index].
const quint32 kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

// At most 10 reads of 16 KiB, so up to 160 KiB of zero padding behind the tag is skipped.
constexpr qint64 kZeroBlock = 16384;
constexpr int kZeroReads = 10;
constexpr int kRetries = 10;
constexpr qint64 kRetryStep = 8192;

quint8 byteAt(const QByteArray &AData, qsizetype AIndex)
{
    // Indexes outside the data read as 0, so fields past a short window come out zero instead of
    // failing.
    return AIndex >= 0 && AIndex < AData.size() ? static_cast<quint8>(AData.at(AIndex)) : 0;
}

// Big-endian 32-bit value; bytes beyond the data count as 0.
qint32 be32At(const QByteArray &AData, qsizetype AIndex)
{
    // Values from 0x80000000 up come out negative after the cast.
    const quint32 v = (quint32(byteAt(AData, AIndex)) << 24) | (quint32(byteAt(AData, AIndex + 1)) << 16) |
                      (quint32(byteAt(AData, AIndex + 2)) << 8) | quint32(byteAt(AData, AIndex + 3));
    return static_cast<qint32>(v);
}

bool bytesAre(const QByteArray &AData, qsizetype AIndex, const char *AText)
{
    const auto n = static_cast<qsizetype>(std::strlen(AText));
    return AIndex >= 0 && AIndex + n <= AData.size() && std::memcmp(AData.constData() + AIndex, AText, n) == 0;
}

// Characters up to the first NUL.
QByteArray cString(const QByteArray &AData)
{
    const qsizetype nul = AData.indexOf('\0');
    return nul < 0 ? AData : AData.left(nul);
}

quint32 clampToU32(double AValue)
{
    // Zero, negative and NaN give 0, and values at or above the quint32 maximum saturate.
    // Everything else is rounded half to even.
    if (!(AValue > 0))
        return 0;
    if (AValue >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(RoundHalfEven(AValue));
}
} // namespace

bool TVexaAudioFileMPEGFile::IsFrameHeader(const quint8 *h)
{
    // Accepts 11 sync bits. Rejects reserved version 1, layer 0, bitrate indexes 0 (free format)
    // and 15, sample rate index 3 and emphasis 2. h must point to 4 readable bytes.
    return h[0] == 0xFF && h[1] >= 0xE0 && ((h[1] >> 3) & 3) != 1 && ((h[1] >> 1) & 3) != 0 && h[2] < 0xF0 &&
           h[2] > 0x0F && ((h[2] >> 2) & 3) != 3 && (h[3] & 3) != 2;
}

quint16 TVexaAudioFileMPEGFile::TableBitrate(const TMPEGFrameData &AFrame)
{
    // Masking keeps the indexes inside the tables, and the reserved version yields 0.
    const int layer = AFrame.LayerID & 3;
    const int index = AFrame.BitRateID & 15;
    switch (AFrame.VersionID & 3) {
    case 3:
        return kMPEG1[layer][index];
    case 2:
    case 0:
        return kMPEG2[layer][index];
    default:
        return 0;
    }
}

quint32 TVexaAudioFileMPEGFile::TableSampleRate(const TMPEGFrameData &AFrame)
{
    return kSampleRates[AFrame.VersionID & 3][AFrame.SampleRateID & 3];
}

// Each coefficient times 8 is the samples per frame: Layer I 48 (384), MPEG 1 Layer II/III 144
// (1152), MPEG 2/2.5 Layer III 72 (576).
int TVexaAudioFileMPEGFile::Coefficient(const TMPEGFrameData &AFrame)
{
    if (AFrame.LayerID == 3)
        return 48;
    if (AFrame.VersionID == 3)
        return 144;
    return AFrame.LayerID == 1 ? 72 : 144;
}

int TVexaAudioFileMPEGFile::Padding(const TMPEGFrameData &AFrame)
{
    if (!AFrame.PaddingBit)
        return 0;
    return AFrame.LayerID == 3 ? 4 : 1;
}

int TVexaAudioFileMPEGFile::FrameLength(const TMPEGFrameData &AFrame)
{
    const quint32 rate = TableSampleRate(AFrame);
    if (rate == 0)
        return 0;
    // The division truncates. MPEG 1 Layer III at 128 kbps and 44100 Hz gives 144 * 128000 / 44100
    // = 417.96, so 417, plus 1 with the padding bit.
    const qint64 bytes = qint64(Coefficient(AFrame)) * TableBitrate(AFrame) * 1000 / rate;
    return static_cast<int>(bytes) + Padding(AFrame);
}

int TVexaAudioFileMPEGFile::VBRHeaderOffset(const TMPEGFrameData &AFrame)
{
    const bool mono = AFrame.ModeID == 3;
    if (AFrame.VersionID == 3)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

void TVexaAudioFileMPEGFile::ResetProperties()
{
    ResetCommonProperties();
    FFrame = TMPEGFrameData();
    FVBR = TMPEGVBRData();
    FVendorID.clear();
}

TMPEGVBRData TVexaAudioFileMPEGFile::ParseVBRHeader(const QByteArray &AData, qsizetype AIndex)
{
    TMPEGVBRData vbr;
    // The frame count sits at +8, the byte count at +12 and the last quality byte at +119. The
    // vendor is nine characters from +120. Fields past the data read as 0.
    if (bytesAre(AData, AIndex, "Xing")) {
        vbr.Found = true;
        vbr.ID = "Xing";
        vbr.Frames = be32At(AData, AIndex + 8);
        vbr.Bytes = be32At(AData, AIndex + 12);
        vbr.Scale = byteAt(AData, AIndex + 119);
        vbr.VendorID = AData.mid(AIndex + 120, 9);
    } else if (bytesAre(AData, AIndex, "VBRI")) {
        vbr.Found = true;
        vbr.ID = "VBRI";
        vbr.Scale = byteAt(AData, AIndex + 9);
        vbr.Bytes = be32At(AData, AIndex + 10);
        vbr.Frames = be32At(AData, AIndex + 14);
    }
    return vbr;
}

void TVexaAudioFileMPEGFile::FindFrame(const QByteArray &AWindow)
{
    FFrame = TMPEGFrameData();
    FVBR = TMPEGVBRData();
    const auto *data = reinterpret_cast<const quint8 *>(AWindow.constData());
    const qsizetype count = AWindow.size();
    // Candidate starts lie within the first kWindowSize - kMaxFrameSearch bytes and need four
    // bytes inside the window.
    for (qsizetype p = 0; p <= kWindowSize - kMaxFrameSearch && p + 4 <= count; ++p) {
        if (!IsFrameHeader(data + p))
            continue;
        TMPEGFrameData frame = TVexaAudioFileMPEGFile::DecodeHeader(data + p);
        // Six zero bytes behind the header also confirm a frame.
        frame.Xing = p + 10 <= count && std::all_of(data + p + 4, data + p + 10, [](quint8 b) { return b == 0; });
        const int length = FrameLength(frame);
        const qsizetype next = p + length;
        // With a frame length of 0, or a next header outside the window, only the zero-byte test
        // can confirm the frame.
        const bool nextIsHeader = length > 0 && next + 4 <= count && IsFrameHeader(data + next);
        if (!frame.Xing && !nextIsHeader)
            continue;
        frame.Found = true;
        // The position is relative to the window, not the file.
        frame.Position = static_cast<qint32>(p);
        frame.Size = static_cast<quint16>(length);
        FFrame = frame;
        FVBR = ParseVBRHeader(AWindow, p + VBRHeaderOffset(frame));
        FVBR.VendorID = cString(FVBR.VendorID);
        return;
    }
}

void TVexaAudioFileMPEGFile::FindEndOfFileVendor(QIODevice &AStream)
{
    const qint64 size = AStream.size();
    if (!AStream.seek(std::max<qint64>(0, size - kWindowSize)))
        return;
    FVendorID = FindVendorInTail(AStream.read(kWindowSize), FFrame.Size);
}

QByteArray TVexaAudioFileMPEGFile::FindVendorInTail(const QByteArray &ATail, quint16 AFrameSize)
{
    const qsizetype n = ATail.size();
    // Checks 2 * AFrameSize + 1 start positions, going back from 8 bytes before the end, and the
    // match nearest the end wins. A frame size of 418 gives 837 positions. A tail under 8 bytes
    // finds nothing.
    for (qsizetype i = 0; i <= 2 * qsizetype(AFrameSize); ++i) {
        const qsizetype start = n - i - 8;
        if (start < 0)
            break;
        // Nine characters hold a three-digit minor version ("LAME3.100").
        if (bytesAre(ATail, start, "LAME"))
            return ATail.mid(start, 9);
        if (bytesAre(ATail, start, "GOGO"))
            return QByteArrayLiteral("GOGO");
    }
    return QByteArray();
}

int TVexaAudioFileMPEGFile::EncoderIndex(const TMPEGFrameData &AFrame, const TMPEGVBRData &AVBR,
                                         const QByteArray &AEndVendor)
{
    // The result indexes kEncoderText: 0 Unknown, 1 Xing, 2 FhG, 3 LAME, 4 Blade, 5 GoGo, 6 Shine.
    if (!AFrame.Found)
        return 0;
    // The vendor decides first, then the header kind overrides it. A Xing header with any other
    // vendor gives 1, and any VBRI header gives 2.
    if (AVBR.Found) {
        int result = 0;
        const QByteArray vendor = AVBR.VendorID.left(4);
        if (vendor == "GOGO" || vendor == "MPGE")
            result = 5;
        else if (vendor == "LAME")
            result = 3;
        if (AVBR.ID == "Xing" && vendor != "LAME" && vendor != "GOGO" && vendor != "MPGE")
            result = 1;
        if (AVBR.ID == "VBRI")
            result = 2;
        return result;
    }
    // Each later check that holds replaces the result, and a tail vendor overrides them all. A
    // plain 128 kbps frame with ModeID 0 and no other match gives 4.
    int result = AFrame.OriginalBit && AFrame.ProtectionBit ? 3 : 2;
    if (TableBitrate(AFrame) <= 160 && AFrame.ModeID == 0)
        result = 4;
    if (AFrame.CopyrightBit && AFrame.OriginalBit && !AFrame.ProtectionBit)
        result = 1;
    if (AFrame.Xing && AFrame.OriginalBit)
        result = 1;
    if (AFrame.ModeID == 2 && AFrame.ProtectionBit)
        result = 6;
    if (AEndVendor.startsWith("LAME"))
        result = 3;
    else if (AEndVendor.startsWith("GOGO"))
        result = 5;
    return result;
}

QString TVexaAudioFileMPEGFile::EncoderName(int AIndex, const TMPEGVBRData &AVBR, const QByteArray &AEndVendor)
{
    if (AIndex < 0 || AIndex >= int(std::size(kEncoderText)))
        return QString::fromLatin1(kEncoderText[0]);
    QString text = QString::fromLatin1(kEncoderText[AIndex]);
    // The tail vendor is preferred over the VBR header's, and a version is added only for LAME.
    const QString version = LAMEVersion(AEndVendor.isEmpty() ? AVBR.VendorID : AEndVendor);
    if (AIndex == 3 && !version.isEmpty())
        text += QLatin1Char(' ') + version;
    return text;
}

QString TVexaAudioFileMPEGFile::LAMEVersion(const QByteArray &AVendor)
{
    const auto isDigit = [&](qsizetype i) {
        return i < AVendor.size() && AVendor.at(i) >= '0' && AVendor.at(i) <= '9';
    };
    // Needs a digit, a dot and two more digits after the four-letter prefix. A GOGO vendor, for
    // example, yields an empty version.
    if (!(isDigit(4) && AVendor.size() > 5 && AVendor.at(5) == '.' && isDigit(6) && isDigit(7)))
        return QString();
    // "3.100" takes the ninth character too; a letter or dot there ("LAME3.99r",
    // "LAME3.99.5") is no part of the number.
    return QString::fromLatin1(AVendor.mid(4, isDigit(8) ? 5 : 4));
}

QString TVexaAudioFileMPEGFile::EncoderText() const
{
    return EncoderName(EncoderIndex(), FVBR, FVendorID);
}

quint32 TVexaAudioFileMPEGFile::CalcBitrate() const
{
    if (FVBR.Found && FVBR.Frames > 0) {
        // Takes the mean frame size minus the first frame's padding and turns it back into kbit/s.
        // For 1000 frames in 418000 bytes with padding set: 417 * 44100 / 144 / 1000 = 127.7, so
        // 128. The result is capped at 65535.
        const double perFrame = double(FVBR.Bytes) / FVBR.Frames - Padding(FFrame);
        const double kbps = perFrame * TableSampleRate(FFrame) / Coefficient(FFrame) / 1000.0;
        return std::min<quint32>(clampToU32(kbps), std::numeric_limits<quint16>::max());
    }
    return TableBitrate(FFrame);
}

quint32 TVexaAudioFileMPEGFile::CalcDuration() const
{
    if (!FFrame.Found)
        return 0;
    if (FVBR.Found && FVBR.Frames > 0)
        return clampToU32(double(FVBR.Frames) * Coefficient(FFrame) * 8 / TableSampleRate(FFrame));
    const qint64 audioBytes = FFileSize - FID3v2Size - FFrame.Position;
    const quint16 bitrate = TableBitrate(FFrame);
    if (bitrate == 0)
        return 0;
    // Bytes * 8 / kbit/s / 1000 gives whole seconds at the first frame's bitrate.
    return clampToU32(double(audioBytes) * 8 / bitrate / 1000.0);
}

void TVexaAudioFileMPEGFile::SkipZeroBytes(QIODevice &AStream, int AMaxBlocks)
{
    // A negative AMaxBlocks keeps reading until the end.
    for (int reads = 0; AMaxBlocks < 0 || reads < AMaxBlocks; ++reads) {
        const qint64 blockStart = AStream.pos();
        const QByteArray block = AStream.read(kZeroBlock);
        if (block.isEmpty())
            return;
        const auto it = std::find_if(block.cbegin(), block.cend(), [](char c) { return c != 0; });
        // Stops on the first non-zero byte. If every block read is zero, the stream stays behind
        // the last one.
        if (it != block.cend()) {
            AStream.seek(blockStart + (it - block.cbegin()));
            return;
        }
    }
}

void TVexaAudioFileMPEGFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    ResetProperties();
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    // The offset is taken as the ID3v2 size, which CalcDuration subtracts.
    FID3v2Size = AOffset;

    // Skip zero padding after the tag.
    if (!AStream.seek(std::max<qint64>(0, AOffset)))
        return;
    SkipZeroBytes(AStream, kZeroReads);

    FFileSize = AStream.size();

    QByteArray window = AStream.read(kWindowSize);
    // A short first window already reached the end, so it gets no retries.
    const bool fullWindow = window.size() == kWindowSize;
    FindFrame(window);
    for (int k = 0; !FFrame.Found && fullWindow && k < kRetries; ++k) {
        // The stream already stands behind the last window. Retry k therefore skips k * 8 KiB
        // more: 0 KiB, then 8 KiB, then 16 KiB.
        if (!AStream.seek(AStream.pos() + k * kRetryStep))
            break;
        window = AStream.read(kWindowSize);
        if (window.isEmpty())
            break;
        FindFrame(window);
    }

    // Only when no VBR header supplied a vendor.
    if (FFrame.Found && !FVBR.Found)
        FindEndOfFileVendor(AStream);

    FExists = FFrame.Found;
    if (!FExists)
        return;
    FVersion = Format(QStringLiteral("%s (%s)"), {QString::fromLatin1(kVersionText[FFrame.VersionID & 3]),
                                                  QString::fromLatin1(kLayerText[FFrame.LayerID & 3])});
    FProfileName = EncoderText();
    FBitrate = CalcBitrate();
    FDuration = CalcDuration();
    FSampleRate = TableSampleRate(FFrame);
    FChannels = FFrame.ModeID;
    FBitsPerSample = 16;
}

TMPEGFrameData TVexaAudioFileMPEGFile::DecodeHeader(const quint8 *h)
{
    TMPEGFrameData f;
    std::memcpy(f.Data, h, 4);
    f.VersionID = (h[1] >> 3) & 3;
    f.LayerID = (h[1] >> 1) & 3;
    // The bit is 0 when a CRC follows the header, so ProtectionBit true means the frame is
    // protected.
    f.ProtectionBit = (h[1] & 1) == 0;
    f.BitRateID = h[2] >> 4;
    f.SampleRateID = (h[2] >> 2) & 3;
    f.PaddingBit = (h[2] >> 1) & 1;
    f.PrivateBit = h[2] & 1;
    f.ModeID = h[3] >> 6;
    f.ModeExtensionID = (h[3] >> 4) & 3;
    f.CopyrightBit = (h[3] >> 3) & 1;
    f.OriginalBit = (h[3] >> 2) & 1;
    f.EmphasisID = h[3] & 3;
    return f;
}
