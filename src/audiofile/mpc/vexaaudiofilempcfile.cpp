#include "vexaaudiofilempcfile.h"

#include "core/format.h"

#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace {

constexpr quint32 kSampleRates[4] = {44100, 48000, 37800, 32000};
// SV8 packets are walked while their key is one of these.
const char *const kSV8Keys[] = {"SH", "RG", "EI", "SO", "AP", "ST", "CT", "SE"};
// More packets are not walked (a file of hours has some thousands of audio packets
// between the headers that matter and its end).
constexpr int kMaxSV8Packets = 1 << 20;

// An SV8 size: 1 to 9 bytes of 7 bits, most significant first, the top bit
// set on every byte but the last. Advances APos.
std::optional<quint64> readCodedSize(const QByteArray &ABytes, qsizetype &APos)
{
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (APos >= ABytes.size())
            return std::nullopt;
        const quint8 byte = quint8(ABytes.at(APos++));
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

} // namespace

void TVexaAudioFileMPCFile::Reset()
{
    ResetCommonProperties();
    FIsSV8 = false;
    FProfileID = 0;
    FFrameCount = 0;
    FEncoder.clear();
    FStreamVersion = 0;
    FAPStart = -1;
    FAPEnd = -1;
    FWorkingDuration = 0;
}

void TVexaAudioFileMPCFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    Reset();
    if (AOffset < 0 || !AStream.seek(AOffset))
        return;
    const QByteArray header = AStream.read(32);
    if (header.startsWith("MPCK"))
        LoadSV8(AStream, AOffset);
    else
        LoadSV7(header);
    if (FExists)
        FFileSize = AStream.size();
}

QString TVexaAudioFileMPCFile::EncoderText(quint8 AValue)
{
    if (AValue == 0)
        return {};
    if (AValue % 10 == 0)
        return Format(QStringLiteral("%u.%u Release"), {AValue / 100, (AValue / 10) % 10});
    return Format(AValue % 2 == 0 ? QStringLiteral("%u.%.2u Beta") : QStringLiteral("%u.%.2u --Alpha--"),
                  {AValue / 100, AValue % 100});
}

QString TVexaAudioFileMPCFile::ProfileText(quint8 AValue)
{
    switch (AValue & 0xF0) {
    case 0x10:
        return QStringLiteral("Experimental");
    case 0x50:
        return QStringLiteral("--quality 0");
    case 0x60:
        return QStringLiteral("--quality 1");
    case 0x70:
        return QStringLiteral("Telephone");
    case 0x80:
        return QStringLiteral("Thumb");
    case 0x90:
        return QStringLiteral("Radio");
    case 0xA0:
        return QStringLiteral("Standard");
    case 0xB0:
        return QStringLiteral("Xtreme");
    case 0xC0:
        return QStringLiteral("Insane");
    case 0xD0:
        return QStringLiteral("BrainDead");
    case 0xE0:
        return QStringLiteral("--quality 9");
    case 0xF0:
        return QStringLiteral("--quality 10");
    default:
        return QStringLiteral("Unknown");
    }
}

void TVexaAudioFileMPCFile::LoadSV7(const QByteArray &AHeader)
{
    if (AHeader.size() < 32)
        return;
    const auto b = [&AHeader](int AIndex) { return quint8(AHeader.at(AIndex)); };
    const auto w = [&AHeader](int AIndex) { return qFromLittleEndian<quint32>(AHeader.constData() + 4 * AIndex); };
    int version = 0;
    if (AHeader.startsWith("MP+") && b(3) == 0x07)
        version = 7;
    else if (AHeader.startsWith("MP+") && b(3) == 0x17)
        version = 71;
    else
        switch ((b(1) >> 1) & 15) {
        case 3:
            version = 4;
            break;
        case 7:
            version = 5;
            break;
        case 11:
            version = 6;
            break;
        default:
            break;
        }
    if (version == 0)
        return;
    FStreamVersion = version;
    FFrameCount = version == 4 ? w(1) >> 16 : w(1);
    // Streams before SV7 are all 44.1 kHz (byte 10 is audio there); every
    // stream up to SV7 is stereo (the bits once taken for the channels are
    // the mid/side flag and the band count).
    FSampleRate = version == 7 || version == 71 ? kSampleRates[b(10) & 3] : 44100;
    FChannels = 2;
    FBitrate = version == 4 || version == 5 ? w(0) >> 23 : 0;
    FVersion = Format(QStringLiteral("MPC/MusePack SV%d"), {version});
    if (version == 7 || version == 71) {
        FProfileID = b(10) & 0xF0;
        FProfileName = ProfileText(b(10));
    }
    FWorkingDuration = double(FFrameCount) * 1152 / FSampleRate;
    FDuration = RoundedUnits(FWorkingDuration);
    FEncoder = EncoderText(b(27));
    FExists = true;
}

void TVexaAudioFileMPCFile::LoadSV8(QIODevice &AStream, qint64 AOffset)
{
    FIsSV8 = true;
    quint64 samples = 0;
    int streamVersion = 0;
    bool header = false;
    qint64 pos = AOffset + 4;
    for (int packets = 0; packets < kMaxSV8Packets && AStream.seek(pos); ++packets) {
        // Key and size take at most 11 bytes; the stream header is read whole.
        const QByteArray head = AStream.read(11);
        if (head.size() < 3)
            break;
        const QByteArray key = head.left(2);
        bool known = false;
        for (const char *k : kSV8Keys)
            known |= key == k;
        if (!known)
            break;
        qsizetype at = 2;
        const std::optional<quint64> size = readCodedSize(head, at);
        // The size counts key, size field and payload.
        if (!size || *size < quint64(at) || *size > quint64(AStream.size() - pos))
            break;
        if (key == "SH") {
            const QByteArray packet =
                AStream.seek(pos) ? AStream.read(qint64(std::min<quint64>(*size, 64))) : QByteArray();
            qsizetype p = at + 4; // the checksum
            if (p < packet.size() && qsizetype(*size) <= packet.size()) {
                streamVersion = quint8(packet.at(p++));
                const std::optional<quint64> count = readCodedSize(packet, p);
                const std::optional<quint64> silence = count ? readCodedSize(packet, p) : std::nullopt;
                // The two bytes behind them: rate index (3 bits), bands (5);
                // channels − 1 (4), mid/side (1), frames per block (3).
                if (silence && p + 2 <= qsizetype(*size)) {
                    const quint16 x = qFromBigEndian<quint16>(packet.constData() + p);
                    samples = *count;
                    FSampleRate = kSampleRates[(x >> 13) & 3];
                    if ((x >> 13) > 3)
                        FSampleRate = 0;
                    FChannels = quint8(((x >> 4) & 15) + 1);
                    header = true;
                }
            }
        } else if (key == "AP") {
            if (FAPStart < 0)
                FAPStart = pos;
        } else if (FAPStart >= 0 && FAPEnd < 0) {
            FAPEnd = pos;
        }
        pos += qint64(*size);
    }
    if (!header)
        return;
    FFrameCount = samples;
    FBitrate = 0;
    FStreamVersion = streamVersion;
    FVersion = Format(QStringLiteral("MPC/MusePack SV%d"), {streamVersion});
    FWorkingDuration = FSampleRate > 0 ? double(samples) / FSampleRate : 0;
    FDuration = RoundedUnits(FWorkingDuration);
    FExists = true;
}

void TVexaAudioFileMPCFile::RecalcualteBitrate(qint64 AID3v2Size, qint64 AAPE2Size, qint64 AID3v1Size)
{
    if (!FExists)
        return;
    if (FIsSV8) {
        // The audio packets run to the first other packet behind them, or to the file's end.
        const qint64 end = FAPEnd >= 0 ? FAPEnd : FFileSize - AAPE2Size - AID3v1Size;
        FBitrate = FAPStart >= 0 && FWorkingDuration > 0 && end > FAPStart
                       ? RoundedUnits(double(end - FAPStart) * 8 / FWorkingDuration / 1000)
                       : 0;
        return;
    }
    if (FBitrate == 0 && FFrameCount > 0)
        FBitrate = RoundedUnits(double(FFileSize - AID3v2Size - AAPE2Size - AID3v1Size) * 8 * (FSampleRate / 1000.0) /
                                double(FFrameCount) / 1152);
}
