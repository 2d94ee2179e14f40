#include "asfmarkers.h"

#include "asfattributestore.h"
#include "asfobjects.h"

#include "audiofile/containerrewrite.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

using namespace ASF;

namespace {

// Marker times are in units of 100 ns.
constexpr quint64 kUnitsPerMs = 10000;
// A marker's fixed fields: offset, presentation time, entry length, send
// time, flags, description length.
constexpr qsizetype kMarkerFixedSize = 8 + 8 + 2 + 4 + 4 + 4;
// A description longer than this is cut (its length is counted in 16-bit units
// within a 16-bit entry length).
constexpr qsizetype kMaxDescription = (0xFFFF - 12) / 2 - 1;

// What the File Properties object tells about the timing and the packets.
struct TFileTiming {
    quint64 Preroll = 0;    // milliseconds
    qint64 Duration = 0;    // milliseconds of audio, the preroll taken off; 0 when unknown
    quint64 Packets = 0;    // data packets
    quint32 PacketSize = 0; // bytes, when every packet has this size; 0 otherwise
};

TFileTiming timingOf(const TASFAttributeStore &AStore)
{
    // File ID, file size, creation date, packet count, play and send
    // duration, preroll, flags, smallest and largest packet size.
    const QByteArray object = AStore.HeaderObject(kFilePropertiesObject);
    TByteReader reader(object, kObjectHeaderSize + 16 + 8 + 8);
    const std::optional<quint64> packets = reader.U64();
    const std::optional<quint64> play = reader.U64();
    const std::optional<quint64> send = reader.U64();
    const std::optional<quint64> preroll = reader.U64();
    const std::optional<quint32> flags = reader.U32();
    const std::optional<quint32> smallest = reader.U32();
    const std::optional<quint32> largest = reader.U32();
    Q_UNUSED(send);
    Q_UNUSED(flags);
    TFileTiming timing;
    if (!preroll || !largest)
        return timing;
    timing.Preroll = std::min<quint64>(*preroll, quint64(std::numeric_limits<qint32>::max()));
    timing.Duration = qint64(std::max<qint64>(0, qint64(*play / kUnitsPerMs) - qint64(timing.Preroll)));
    timing.Packets = *packets;
    timing.PacketSize = *smallest == *largest ? *largest : 0;
    return timing;
}

} // namespace

TVexaChapterList TASFMarkers::Read(QIODevice &AStream, qint64 ADuration)
{
    TASFAttributeStore store;
    if (!store.Read(AStream))
        return {};
    const TFileTiming timing = timingOf(store);
    const qint64 duration = timing.Duration > 0 ? timing.Duration : ADuration;
    // Reserved GUID, marker count, 2 reserved bytes, name length and name.
    const QByteArray object = store.HeaderObject(kMarkerObject);
    TByteReader reader(object, kObjectHeaderSize);
    const std::optional<quint32> count = reader.Skip(16) ? reader.U32() : std::nullopt;
    const std::optional<quint16> nameLength = count && reader.Skip(2) ? reader.U16() : std::nullopt;
    if (!nameLength || !reader.Skip(*nameLength))
        return {};
    TVexaChapterList chapters;
    for (quint32 i = 0; i < *count && reader.Left() >= kMarkerFixedSize; ++i) {
        reader.Skip(8); // the packet offset
        const quint64 time = *reader.U64();
        const quint16 entryLength = *reader.U16();
        reader.Skip(8); // send time and flags
        const quint32 length = *reader.U32();
        // The entry length counts from the send time; it may hold padding.
        const qsizetype descriptionBytes = qsizetype(std::min<quint64>(quint64(length) * 2, quint64(reader.Left())));
        const std::optional<QByteArray> description = reader.Bytes(descriptionBytes);
        if (quint64(length) * 2 > quint64(descriptionBytes))
            break; // runs past the object
        if (entryLength > 12 + descriptionBytes && !reader.Skip(entryLength - 12 - descriptionBytes))
            break;
        const qint64 start = qint64(time / kUnitsPerMs) - qint64(timing.Preroll);
        chapters << TVexaChapter{start, start, Utf16Text(*description)};
    }
    for (qsizetype i = 0; i < chapters.size(); ++i)
        chapters[i].End = i + 1 < chapters.size() ? std::max(chapters.at(i + 1).Start, chapters.at(i).Start)
                                                  : std::max(duration, chapters.at(i).Start);
    return TVexaChapterListHelper::Cleaned(chapters, duration);
}

void TASFMarkers::Write(const QString &AFilename, const TVexaChapterList &AChapters)
{
    const TContainerRewrite rewrite(AFilename, QStringLiteral("WMA"));
    TASFAttributeStore store;
    if (!store.ReadFile(AFilename))
        rewrite.FailRead(QStringLiteral("it is no ASF file"));
    if (!store.Damage().isEmpty())
        rewrite.FailWrite(store.Damage());
    const TFileTiming timing = timingOf(store);
    const TVexaChapterList chapters = TVexaChapterListHelper::Cleaned(AChapters, timing.Duration);
    QByteArray object;
    if (!chapters.isEmpty()) {
        QByteArray body = GuidBytes(kMarkerReserved) + LE32(quint32(chapters.size())) + LE16(0) + LE16(0);
        for (const TVexaChapter &chapter : chapters) {
            // The packet that plays at the marker's time, where every packet has one size.
            quint64 offset = 0;
            if (timing.PacketSize > 0 && timing.Packets > 0 && timing.Duration > 0) {
                const quint64 packet =
                    std::min<quint64>(timing.Packets - 1, quint64(double(chapter.Start) / double(timing.Duration) *
                                                                  double(timing.Packets)));
                offset = packet * timing.PacketSize;
            }
            const QByteArray description = Utf16Bytes(chapter.Title.left(kMaxDescription));
            body += LE64(offset) + LE64((quint64(chapter.Start) + timing.Preroll) * kUnitsPerMs) +
                    LE16(quint16(12 + description.size())) + LE32(0) + LE32(0) + LE32(quint32(description.size() / 2)) +
                    description;
        }
        object = Object(kMarkerObject, body);
    }
    store.SetHeaderObject(kMarkerObject, object);
    store.Save(AFilename);
}
