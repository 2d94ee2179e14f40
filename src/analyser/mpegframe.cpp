/*
 * Decodes MPEG audio frame headers, and the Xing/Info, VBRI and LAME tags that can follow a frame
 * header, into a TMPEGFrame. It also writes each tag that was found as XML elements for the
 * analysis log. ReadFrameHeader records the stream position and hands four bytes to
 * DecodeFrameHeader, which derives the bitrate, sample rate, frame length and frame time. The tag
 * readers start at the stream's current position. ReadVBRIHeader, and the Xing and LAME readers
 * when they find no tag, put the stream back where they began. A Xing or LAME tag that is found
 * leaves the stream behind what was read, so the order of calls decides where the next reader
 * looks.
 */
#include "mpegframe.h"

#include "audiofile/mpeg/vexaaudiofilempegfile.h"
#include "core/format.h"
#include "core/readaheadfile.h"
#include "core/vexaxmlhelper.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Reads a block once and hands out big-endian numbers from it; a number that
// lies beyond what could be read is reported as missing.
class TBlockCursor
{
public:
    // The whole block is read up front; near the end of the stream FData holds fewer than ASize
    // bytes, and every later Has past that point is false.
    TBlockCursor(QIODevice &AStream, qint64 ASize) : FData(AStream.read(ASize)) {}
    bool Has(qsizetype ACount) const { return FPos + ACount <= FData.size(); }
    // Builds a big-endian value, e.g. bytes 0x01 0x02 give 0x0102 = 258; when too few bytes remain
    // it fails without moving the position or touching AValue. Up to four bytes fit a quint32.
    bool Number(int ABytes, quint32 &AValue)
    {
        if (!Has(ABytes))
            return false;
        quint32 v = 0;
        for (int i = 0; i < ABytes; ++i)
            v = (v << 8) | static_cast<quint8>(FData.at(FPos + i));
        FPos += ABytes;
        AValue = v;
        return true;
    }
    // Narrows the number to the field's own type with a static_cast; on failure the field keeps
    // its earlier value.
    template <typename T>
    bool Read(int ABytes, T &AField)
    {
        quint32 v = 0;
        if (!Number(ABytes, v))
            return false;
        AField = static_cast<T>(v);
        return true;
    }
    bool Skip(int ABytes)
    {
        if (!Has(ABytes))
            return false;
        FPos += ABytes;
        return true;
    }
    // Points into FData at the current position; callers check Has before reading through it.
    const char *Here() const { return FData.constData() + FPos; }

private:
    QByteArray FData;
    qsizetype FPos = 0;
};

// Returns 0 for the reserved version or any layer outside the three cases, and DecodeFrameHeader
// then leaves the frame length at 0. Layer III outside MPEG-1 halves the count to 576.
quint32 samplesPerFrame(int AVersion, int ALayer)
{
    if (AVersion == verMPEG_Reserved)
        return 0;
    switch (ALayer) {
    case layLayer1:
        return 384;
    case layLayer2:
        return 1152;
    case layLayer3:
        return AVersion == verMPEG_1 ? 1152 : 576;
    default:
        return 0;
    }
}

// Four bytes from the stream's position on, and the position behind them;
// nullptr when fewer are left. From a read-ahead file they are read in place.
const quint8 *read4(QIODevice &AStream, quint8 (&ABuffer)[4])
{
    // The position after a short read is clamped to the file size but never below the start, e.g.
    // size 10 and at 8 seeks to 10 and returns nullptr. ABuffer is filled only on the plain-device
    // path.
    const qint64 at = AStream.pos();
    if (auto *file = qobject_cast<TReadAheadFile *>(&AStream)) {
        const char *bytes = file->View(at, 4);
        // A short read ends at the end of the file, as it would from any device.
        AStream.seek(bytes ? at + 4 : std::max(at, std::min(at + 4, AStream.size())));
        return reinterpret_cast<const quint8 *>(bytes);
    }
    return AStream.read(reinterpret_cast<char *>(ABuffer), 4) == 4 ? ABuffer : nullptr;
}

// False when the seek fails or fewer than four bytes remain; either way the stream is left where
// read4 put it.
bool readTag4(QIODevice &AStream, qint64 APos, const char *AText)
{
    if (!AStream.seek(APos))
        return false;
    quint8 buffer[4];
    const quint8 *tag = read4(AStream, buffer);
    return tag && std::memcmp(tag, AText, 4) == 0;
}

QString yesNo(bool AValue)
{
    return AValue ? QStringLiteral("yes") : QStringLiteral("no");
}

QString escaped(const QString &AText)
{
    return TVexaXMLHelper::PrepareXMLString(AText);
}

// Each table has one entry per value of the bit field that indexes it (three bits, two bits, three
// bits), so no index read from a tag can run past its end.
const char *const kStereoModes[8] = {"mono",  "stereo", "dual",      "joint",
                                     "force", "auto",   "intensity", "unidentified/different"};
const char *const kSourceFreqs[4] = {"32kHz or smaller", "44.1 khz", "48 kHz", "higher than 48 kHz"};
const char *const kSurround[8] = {"no surround info", "DPL encoding", "DPL2 encoding", "Ambisonic encoding",
                                  "reserved",         "reserved",     "reserved",      "reserved"};

// Only 0, 1 and 15 are named; every other upper nibble of the tag byte reads as "unknown".
QString revisionText(int AValue)
{
    switch (AValue) {
    case 0:
        return QStringLiteral("rev0");
    case 1:
        return QStringLiteral("rev1");
    case 15:
        return QStringLiteral("reserved");
    default:
        return QStringLiteral("unknown");
    }
}

QString vbrMethodText(int AValue)
{
    switch (AValue) {
    case 1:
        return QStringLiteral("cbr");
    case 2:
        return QStringLiteral("abr");
    case 3:
        return QStringLiteral("vbr old / vbr rh");
    case 4:
        return QStringLiteral("vbr mtrh");
    case 5:
        return QStringLiteral("vbr mt");
    case 8:
        return QStringLiteral("cbr 2 pass");
    case 9:
        return QStringLiteral("abr 2 pass");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace

// The offset is taken before the read, so it is the position of the header's first byte; the
// stream then moves four bytes on, or to the end.
void ReadFrameHeader(TMPEGFrame &AFrame, QIODevice &AStream)
{
    AFrame.FOffset = AStream.pos();
    quint8 buffer[4];
    DecodeFrameHeader(AFrame, read4(AStream, buffer));
}

void DecodeFrameHeader(TMPEGFrame &AFrame, const quint8 *AHeader)
{
    // Cleared on every decode, so a frame reused for the next header does not keep an earlier Xing
    // result.
    AFrame.FIsXing = false;
    const quint8 *h = AHeader;
    if (!h) {
        AFrame.FIsValid = false;
        AFrame.FIsBlank = false;
        return;
    }
    // Sync means eleven set bits: all of the first byte and the top three bits of the second.
    AFrame.FIsValid = h[0] == 0xFF && (h[1] & 0xE0) == 0xE0;
    // Set before the validity check returns, so an all-zero run is flagged as blank even though it
    // is invalid. When the header is invalid, the fields below keep their earlier values.
    AFrame.FIsBlank = h[0] == 0 && h[1] == 0 && h[2] == 0 && h[3] == 0;
    if (!AFrame.FIsValid)
        return;

    TMPEGFrameData raw;
    raw.VersionID = (h[1] >> 3) & 3;
    raw.LayerID = (h[1] >> 1) & 3;
    raw.BitRateID = h[2] >> 4;
    raw.SampleRateID = (h[2] >> 2) & 3;
    AFrame.FMPEGVersion = static_cast<TMPEGVersion>(raw.VersionID);
    AFrame.FMPEGLayer = static_cast<TMPEGLayer>(raw.LayerID);
    AFrame.FCRCProtected = (h[1] & 1) == 0;
    AFrame.FBitrate = TVexaAudioFileMPEGFile::TableBitrate(raw);
    AFrame.FSampleRate = TVexaAudioFileMPEGFile::TableSampleRate(raw);
    AFrame.FPadding = (h[2] >> 1) & 1;
    AFrame.FPrivate = h[2] & 1;
    AFrame.h_mode = h[3] >> 6;
    AFrame.FStereo = AFrame.h_mode == 1;
    AFrame.FJointStereo = ((h[3] >> 4) & 3) == 1;
    AFrame.FCopyright = (h[3] >> 3) & 1;
    AFrame.FOriginal = (h[3] >> 2) & 1;
    AFrame.FEmphasis = h[3] & 3;
    AFrame.h_id = (h[1] >> 3) & 1;
    // A zero sample rate marks the frame invalid, which also keeps the divisions below from
    // dividing by zero.
    if (AFrame.FSampleRate == 0) {
        AFrame.FIsValid = false;
        return;
    }

    AFrame.FSamplesPerFrame = samplesPerFrame(AFrame.FMPEGVersion, AFrame.FMPEGLayer);
    AFrame.FFrameLength = 0;
    if (AFrame.FBitrate > 0 && AFrame.FSamplesPerFrame > 0) {
        const bool layer1 = AFrame.FMPEGLayer == layLayer1;
        AFrame.FFrameLength =
            layer1 ? double(AFrame.FBitrate) * 48000 / AFrame.FSampleRate
                   : double(AFrame.FSamplesPerFrame) * AFrame.FBitrate * 1000 / (double(AFrame.FSampleRate) * 8);
        if (AFrame.FPadding)
            AFrame.FFrameLength += layer1 ? 4 : 1;
    }
    // Milliseconds per frame, e.g. 1152 * 1000 / 44100 = 26.12; it is 0 when the sample count is
    // 0.
    AFrame.FFrameTime = double(AFrame.FSamplesPerFrame) * 1000 / AFrame.FSampleRate;
}

// Looks for the signature 32 bytes past the current position and always seeks back to it
// afterwards. When the seek fails or the signature is absent, FIsVBRI is left as it was rather
// than cleared.
void ReadVBRIHeader(TMPEGFrame &AFrame, QIODevice &AStream)
{
    const qint64 start = AStream.pos();
    if (AStream.seek(start + 32)) {
        TBlockCursor c(AStream, 4 + 26);
        // Requiring all 30 bytes first guarantees that every field read below succeeds.
        if (c.Has(4) && std::memcmp(c.Here(), "VBRI", 4) == 0 && c.Has(30)) {
            c.Skip(4);
            c.Read(2, AFrame.FVBRIVersion);
            c.Read(2, AFrame.FVBRIDelay);
            c.Read(2, AFrame.FVBRIQuality);
            c.Read(4, AFrame.FVBRIBytes);
            c.Read(4, AFrame.FVBRIFrames);
            c.Read(2, AFrame.FVBRITocEntries);
            c.Read(2, AFrame.FVBRIScale);
            c.Read(2, AFrame.FVBRISizePerEntry);
            c.Read(2, AFrame.FVBRIFramesPerEntry);
            // TOC bytes = entries times bytes per entry, e.g. 100 * 2 = 200.
            AFrame.FVBRITOCSize = quint32(AFrame.FVBRITocEntries) * AFrame.FVBRISizePerEntry;
            AFrame.FIsVBRI = true;
        }
    }
    AStream.seek(start);
}

void ReadXingHeader(TMPEGFrame &AFrame, QIODevice &AStream)
{
    AFrame.FErrorInXingHeader = false;
    const qint64 base = AStream.pos();
    const bool mono = AFrame.h_mode == 3;
    // MPEG-1 expects the tag 32 bytes in (17 for mono, mode 3); other versions expect 17 (9 for
    // mono). A set padding bit moves each candidate one byte further.
    AFrame.FExpectedXingOffset = AFrame.h_id == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int pad = AFrame.FPadding ? 1 : 0;

    const auto isXingAt = [&](quint32 AOffset) {
        const qint64 at = base + AOffset + pad;
        // "Info" is accepted as well as "Xing"; the stream ends behind whichever signature
        // matched.
        return readTag4(AStream, at, "Xing") || readTag4(AStream, at, "Info");
    };
    AFrame.FIsXing = isXingAt(AFrame.FExpectedXingOffset);
    // A tag found only at one of the other standard offsets is still read, but it is flagged as an
    // error in the Xing header.
    if (!AFrame.FIsXing) {
        for (const quint32 offset : {9u, 17u, 32u}) {
            if (isXingAt(offset)) {
                AFrame.FIsXing = true;
                AFrame.FErrorInXingHeader = true;
                break;
            }
        }
    }
    // With no tag, FXingEndPos keeps its earlier value.
    if (!AFrame.FIsXing) {
        AStream.seek(base);
        return;
    }

    // The stream stands behind the four signature bytes.
    quint32 flags = 0;
    TBlockCursor c(AStream, 4);
    // The flag bits say which fields follow, and they are read in bit order. A short read stops
    // the remaining fields, which keep their earlier values.
    if (c.Number(4, flags)) {
        AFrame.FXINGFlags.Frames = flags & 1;
        AFrame.FXINGFlags.Bytes = flags & 2;
        AFrame.FXINGFlags.TOC = flags & 4;
        AFrame.FXINGFlags.Quality = flags & 8;
        bool ok = true;
        if (AFrame.FXINGFlags.Frames)
            ok = TBlockCursor(AStream, 4).Read(4, AFrame.FXingFrames);
        if (ok && AFrame.FXINGFlags.Bytes)
            ok = TBlockCursor(AStream, 4).Read(4, AFrame.FXingBytes);
        if (ok && AFrame.FXINGFlags.TOC) {
            const QByteArray toc = AStream.read(100);
            // Copies only the bytes actually read, so a short TOC leaves the rest of FXingToc as
            // it was.
            std::memcpy(AFrame.FXingToc, toc.constData(), static_cast<size_t>(toc.size()));
            ok = toc.size() == 100;
        }
        if (ok && AFrame.FXINGFlags.Quality)
            TBlockCursor(AStream, 4).Read(4, AFrame.FXingQuality);
    }
    // Recorded even when the flags could not be read, and then it lies just behind the signature.
    AFrame.FXingEndPos = AStream.pos();
}

void ReadLAMETag(TMPEGFrame &AFrame, QIODevice &AStream)
{
    const qint64 start = AStream.pos();
    const QByteArray name = AStream.read(9);
    AFrame.FLAMEString = QString::fromLatin1(name);
    const QString lower = AFrame.FLAMEString.toLower();
    // The nine-byte version string must contain "lame" or "gogo" in any letter case.
    AFrame.FIsLAME =
        name.size() == 9 && (lower.contains(QLatin1String("lame")) || lower.contains(QLatin1String("gogo")));
    if (!AFrame.FIsLAME) {
        AStream.seek(start);
        return;
    }

    // 27 bytes follow the version string; a tag cut short is taken as far as it reaches.
    TBlockCursor c(AStream, 27);
    quint32 v = 0;
    if (!c.Number(1, v))
        return;
    // Upper nibble is the tag revision and lower nibble the VBR method; method 2 also marks ABR.
    AFrame.FLameTagRevision = revisionText(int(v >> 4));
    AFrame.FLameVBRMethod = vbrMethodText(int(v & 15));
    AFrame.FLameIsABR = (v & 15) == 2;
    if (!c.Number(1, v))
        return;
    // One byte in units of 100 Hz, e.g. 200 gives 20000.
    AFrame.FLameLowpass = v * 100;
    if (!c.Skip(8) || !c.Number(1, v))
        return;
    AFrame.FLame_nspsytune = v & 0x10;
    AFrame.FLame_nssafejoint = v & 0x20;
    AFrame.FLame_nogap_continued = v & 0x40;
    AFrame.FLame_nogap_continuation = v & 0x80;
    AFrame.FLameATH = static_cast<quint8>(v & 15);
    // Three bytes hold two 12-bit values, e.g. 0x24 0x06 0xF0 gives a delay of 0x240 = 576 and
    // 0x6F0 = 1776 padded samples.
    if (!c.Read(1, AFrame.FLameMinimumBitrate) || !c.Number(3, v))
        return;
    AFrame.FLameEncoderDelay = v >> 12;
    AFrame.FLamePaddedSamples = v & 0xFFF;
    if (!c.Number(1, v))
        return;
    AFrame.FLameNoiseShaping = static_cast<quint8>(v & 3);
    AFrame.FLameStereoMode = QString::fromLatin1(kStereoModes[(v >> 2) & 7]);
    AFrame.FLameUnwiseSettings = v & 0x20;
    AFrame.FLameInputFreq = QString::fromLatin1(kSourceFreqs[(v >> 6) & 3]);
    if (!c.Number(1, v))
        return;
    // Seven bits in steps of 1.5 dB with bit 7 as the sign, e.g. 0x86 gives "-9 dB". A byte of
    // exactly 0x80 prints without the minus.
    const double magnitude = (v & 0x7F) * 1.5;
    AFrame.FLameGain =
        Format((v & 0x80) && v != 0x80 ? QStringLiteral("-%g dB") : QStringLiteral("%g dB"), {magnitude});
    if (!c.Number(2, v))
        return;
    // Bits 11 to 13 select the surround text and the low 11 bits are the preset; a tag too short
    // for the final four length bytes leaves FLameLength unchanged.
    AFrame.FLameSurroundInfo = QString::fromLatin1(kSurround[(v >> 11) & 7]);
    AFrame.FLamePreset = v & 0x7FF;
    c.Read(4, AFrame.FLameLength);
}

void AddLAMETagXML(const TMPEGFrame &AFrame, QStringList &AList)
{
    if (!AFrame.FIsLAME)
        return;
    // Strings go out through %s and every other value through %d; the string values are escaped
    // for XML before they are passed in.
    const auto value = [&AList](const char *AName, const QVariant &AValue) {
        const QString fmt = AValue.typeId() == QMetaType::QString ? QStringLiteral("<%s value=\"%s\"/>")
                                                                  : QStringLiteral("<%s value=\"%d\"/>");
        AList << Format(fmt, {QString::fromLatin1(AName), AValue});
    };
    AList << QStringLiteral("<lame-tag>");
    value("version", escaped(AFrame.FLAMEString));
    value("tag-revision", escaped(AFrame.FLameTagRevision));
    value("vbr-method", escaped(AFrame.FLameVBRMethod));
    value("lowpass", AFrame.FLameLowpass);
    value("nspsytune", yesNo(AFrame.FLame_nspsytune));
    value("nssafejoint", yesNo(AFrame.FLame_nssafejoint));
    value("nogap-continued", yesNo(AFrame.FLame_nogap_continued));
    value("nogap-continuation", yesNo(AFrame.FLame_nogap_continuation));
    value("ath", AFrame.FLameATH);
    // The ABR flag is written as "-1" or "0", not through yesNo.
    AList << Format(QStringLiteral("<minimum-bitrate value=\"%d\" is-abr=\"%s\"/>"),
                    {AFrame.FLameMinimumBitrate, AFrame.FLameIsABR ? QStringLiteral("-1") : QStringLiteral("0")});
    value("encoder-delay", AFrame.FLameEncoderDelay);
    value("padded-samples", AFrame.FLamePaddedSamples);
    value("noise-shaping", AFrame.FLameNoiseShaping);
    value("stereo-mode", escaped(AFrame.FLameStereoMode));
    value("unwise", yesNo(AFrame.FLameUnwiseSettings));
    value("input-freq", escaped(AFrame.FLameInputFreq));
    value("gain", escaped(AFrame.FLameGain));
    value("surround", escaped(AFrame.FLameSurroundInfo));
    AList << QStringLiteral("</lame-tag>");
}

void AddXingTagXML(const TMPEGFrame &AFrame, QStringList &AList)
{
    if (!AFrame.FIsXing)
        return;
    AList << QStringLiteral("<xing-tag>");
    // Only fields whose flag bit was set are written; the TOC appears as an empty element without
    // its bytes.
    if (AFrame.FXINGFlags.Frames)
        AList << Format(QStringLiteral("<frames value=\"%d\"/>"), {AFrame.FXingFrames});
    if (AFrame.FXINGFlags.Bytes)
        AList << Format(QStringLiteral("<bytes value=\"%d\"/>"), {AFrame.FXingBytes});
    if (AFrame.FXINGFlags.TOC)
        AList << QStringLiteral("<toc/>");
    if (AFrame.FXINGFlags.Quality)
        AList << Format(QStringLiteral("<quality value=\"%d\"/>"), {AFrame.FXingQuality});
    AList << QStringLiteral("</xing-tag>");
}

void AddVBRITagXML(const TMPEGFrame &AFrame, QStringList &AList)
{
    if (!AFrame.FIsVBRI)
        return;
    AList << QStringLiteral("<vbri-tag>");
    // Writes nine values in this order; FVBRIDelay is read by ReadVBRIHeader but not written here.
    const std::pair<const char *, quint32> values[] = {{"version", AFrame.FVBRIVersion},
                                                       {"quality", AFrame.FVBRIQuality},
                                                       {"bytes", AFrame.FVBRIBytes},
                                                       {"frames", AFrame.FVBRIFrames},
                                                       {"toc-entries", AFrame.FVBRITocEntries},
                                                       {"scale", AFrame.FVBRIScale},
                                                       {"size", AFrame.FVBRISizePerEntry},
                                                       {"frames-per-entry", AFrame.FVBRIFramesPerEntry},
                                                       {"toc-size", AFrame.FVBRITOCSize}};
    for (const auto &[name, value] : values)
        AList << Format(QStringLiteral("<%s value=\"%d\"/>"), {QString::fromLatin1(name), value});
    AList << QStringLiteral("</vbri-tag>");
}
