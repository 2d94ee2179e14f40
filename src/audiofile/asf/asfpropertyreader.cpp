/*
 * Fills the audio properties from an ASF header. LoadFromStream resets every field, reads the
 * header object up to kMaxHeaderSize and walks its child objects, handing each File Properties,
 * Stream Properties and Codec List object to its reader with a reader bounded to that object's
 * body. Each reader stops at the first field that runs short, keeping what it set before. The
 * codec description fills only the bitrate, sample rate and channel mode still unknown when the
 * Codec List is read, and a later File Properties or Stream Properties object can overwrite them.
 */
#include "asfpropertyreader.h"

#include <QIODevice>
#include <QStringList>

#include <cmath>

using namespace ASF;

void TASFPropertyReader::LoadFromStream(QIODevice &AStream)
{
    *this = TASFPropertyReader();
    TASFHeaderFrame header;
    QByteArray bytes;
    ValidFile = ReadHeaderObject(AStream, kMaxHeaderSize, header, bytes);
    if (!ValidFile)
        return;
    // Visits at most the object count the header declares; bytes after that many objects are
    // ignored, and ForEachObject's result is not used.
    quint32 left = header.HeaderObjects;
    ForEachObject(bytes, kHeaderObjectSize, bytes.size(),
                  [&](const TASFFrame &AFrame, qsizetype AOffset, qsizetype ASize) {
                      if (left == 0)
                          return false;
                      --left;
                      TByteReader reader(bytes, AOffset + kObjectHeaderSize, AOffset + ASize);
                      if (AFrame.IDGUID == QLatin1String(kFilePropertiesObject))
                          ReadFileProperties(reader);
                      else if (AFrame.IDGUID == QLatin1String(kStreamPropertiesObject))
                          ReadStreamProperties(reader);
                      else if (AFrame.IDGUID == QLatin1String(kCodecListObject))
                          ReadCodecList(reader);
                      return true;
                  });
}

// Field order: file ID (16), file size, creation date and packet count (16), play duration, send
// duration, preroll, then flags and smallest and largest packet size (12), then the maximum
// bitrate.
void TASFPropertyReader::ReadFileProperties(TByteReader &AReader)
{
    if (!AReader.Skip(16))
        return;
    const std::optional<quint64> size = AReader.U64();
    if (!size || !AReader.Skip(16))
        return;
    FileSize = *size;
    const std::optional<quint64> play = AReader.U64();
    const std::optional<quint64> send = play ? AReader.U64() : std::nullopt;
    const std::optional<quint64> preroll = send ? AReader.U64() : std::nullopt;
    if (!preroll || !AReader.Skip(12))
        return;
    const std::optional<quint32> bitrate = AReader.U32();
    if (!bitrate)
        return;
    // A maximum of 0 says nothing: the codec description may have said it.
    if (*bitrate != 0)
        BitrateFull = *bitrate;
    // The play duration counts 100-nanosecond units, the preroll milliseconds;
    // a preroll longer than the play gives 0.
    const double seconds = double(*play) / 10000000.0 - double(*preroll) / 1000.0;
    // Example: a play duration of 2,000,000,000 units and a preroll of 3000 ms give 200 − 3 = 197
    // s; the result is rounded to the nearest second and capped at the quint32 maximum.
    Duration = seconds <= 0 ? 0 : quint32(std::min(std::round(seconds), 4294967295.0));
}

void TASFPropertyReader::ReadStreamProperties(TByteReader &AReader)
{
    const std::optional<QByteArray> type = AReader.Bytes(16);
    if (!type)
        return;
    StreamType = GuidText(*type);
    // Only an audio stream is read further; the skip passes the remaining fixed fields and the
    // first 2 bytes of the type-specific data, which puts the channel count next.
    if (StreamType != QLatin1String(kAudioMedia) || !AReader.Skip(16 + 8 + 4 + 4 + 2 + 4 + 2))
        return;
    const std::optional<quint16> channels = AReader.U16();
    const std::optional<quint32> rate = channels ? AReader.U32() : std::nullopt;
    if (!rate)
        return;
    ChannelCount = *channels;
    // ChannelCount keeps counts above 2, but the mode then stays undefined, so a "stereo" or
    // "mono" part of the codec description can still set it.
    WMAChannelMode = *channels == 1 ? wmacmMono : *channels == 2 ? wmacmStereo : wmacmUndefined;
    SampleRate = *rate;
}

void TASFPropertyReader::ReadCodecList(TByteReader &AReader)
{
    const std::optional<QByteArray> reserved = AReader.Bytes(16);
    FValidCodecObject = reserved && GuidText(*reserved) == QLatin1String(kCodecListReserved);
    if (!FValidCodecObject)
        return;
    const std::optional<quint32> count = AReader.U32();
    if (!count || *count != 1)
        return;
    const std::optional<quint16> type = AReader.U16();
    if (!type)
        return;
    CodecType = *type == 1 ? ctVideo : *type == 2 ? ctAudio : ctUndefined;
    // Lengths count UTF-16 characters.
    const auto text = [&AReader]() -> std::optional<QString> {
        const std::optional<quint16> length = AReader.U16();
        // A length of 10 reads 20 bytes; a length reaching past the object's end gives nothing and
        // leaves the remaining codec fields unset.
        const std::optional<QByteArray> bytes = length ? AReader.Bytes(qsizetype(*length) * 2) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        return Utf16Text(*bytes).trimmed();
    };
    const std::optional<QString> name = text();
    if (!name)
        return;
    CodecName = *name;
    const std::optional<QString> description = text();
    if (!description)
        return;
    CodecDescription = *description;
    ReadCodecDescription();
}

void TASFPropertyReader::ReadCodecDescription()
{
    bool bitrateKnown = BitrateFull != 0;
    // The number in front of a unit ("64 kbps"); nothing when it is no number.
    const auto numberBefore = [](const QString &APart, const QString &AUnit) -> std::optional<double> {
        bool ok = false;
        const double value = APart.left(APart.indexOf(AUnit)).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    // Each part is lower-cased, trimmed and used only by the first branch whose condition holds:
    // "64 kbps, 44 kHz, stereo" with nothing known gives 64000 bit/s, 44100 Hz and stereo.
    for (const QString &raw : CodecDescription.split(QLatin1Char(','))) {
        const QString part = raw.toLower().trimmed();
        if (!bitrateKnown && part.contains(QLatin1String("kbps"))) {
            // A part that is no number leaves the bitrate unknown.
            const std::optional<double> kbps = numberBefore(part, QStringLiteral("kbps"));
            if (kbps && *kbps > 0 && *kbps < 4294967.0)
                BitrateFull = quint32(std::lround(*kbps * 1000));
            // Marked known even when the number fails, so only the first kbps part is ever tried;
            // the bound keeps kbps × 1000 inside quint32.
            bitrateKnown = true;
        } else if (SampleRate == 0 && part.contains(QLatin1String("khz"))) {
            const std::optional<double> khz = numberBefore(part, QStringLiteral("khz"));
            // The fraction is dropped before the table lookup, so 44.1 and 22.05 map to 44100 and
            // 22050; a rate missing from the table leaves SampleRate at 0, and a later kHz part
            // may try again.
            const int whole = khz && *khz >= 0 && *khz < 1000 ? int(*khz) : -1;
            static const std::pair<int, quint32> kRates[] = {{8, 8000},   {11, 11025}, {12, 12000},
                                                             {16, 16000}, {22, 22050}, {24, 24000},
                                                             {32, 32000}, {44, 44100}, {48, 48000}};
            for (const auto &[key, rate] : kRates)
                if (whole == key)
                    SampleRate = rate;
        } else if (WMAChannelMode == wmacmUndefined) {
            if (part == QLatin1String("stereo"))
                WMAChannelMode = wmacmStereo;
            else if (part == QLatin1String("mono"))
                WMAChannelMode = wmacmMono;
        }
    }
}
