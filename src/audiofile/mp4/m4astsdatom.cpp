/*
 * Decodes a sample description atom: version, flags and entry count, then each entry's size, data
 * format, reference index and encoder fields. For a zero vendor it also reads the sound fields.
 * Every entry overwrites one record, so the last entry read remains. LoadFromStream reads at most
 * kMaxBodyRead bytes of the body before LoadBody decodes it.
 */
#include "m4astsdatom.h"

#include "core/format.h"

#include <QIODevice>
#include <QtEndian>

namespace {
// size, format, 6 reserved bytes, reference index, version, revision, vendor
constexpr qsizetype kEntryHeader = 4 + 4 + 6 + 2 + 2 + 2 + 4;
// channels, sample size, compression id, packet size, 16.16 sample rate
constexpr qsizetype kSoundFields = 2 + 2 + 2 + 2 + 4;
} // namespace

bool TM4ASTSDAtom::LoadFromStream(QIODevice &AStream, qint64 AEnd)
{
    if (!TM4AAtom::LoadFromStream(AStream, AEnd))
        return LoadBody({});
    return LoadBody(AStream.read(qMin(BodySize(), kMaxBodyRead)));
}

bool TM4ASTSDAtom::LoadBody(const QByteArray &ABody)
{
    FVersion = 0;
    FFlags = 0;
    FNumberOfEntries = 0;
    FSampleDescription = {};
    const char *p = ABody.constData();
    const qsizetype size = ABody.size();
    if (size < 8)
        return false;
    FVersion = quint8(p[0]);
    FFlags = qFromBigEndian<quint32>(p) & 0xFFFFFF;
    FNumberOfEntries = qFromBigEndian<quint32>(p + 4);
    bool read = false;
    qsizetype at = 8;
    for (quint32 i = 0; i < FNumberOfEntries && size - at >= kEntryHeader; ++i) {
        const quint32 entrySize = qFromBigEndian<quint32>(p + at);
        // An entry shorter than its 24-byte header, or one reaching past the bytes read, ends the
        // loop; entries already read stay.
        if (entrySize < kEntryHeader || entrySize > quint64(size - at))
            break;
        TSampleDescriptionTable entry;
        entry.Size = entrySize;
        entry.DataFormat = ABody.mid(at + 4, 4);
        entry.ReferenceIndex = qFromBigEndian<quint16>(p + at + 14);
        entry.EncoderVersion = qFromBigEndian<quint16>(p + at + 16);
        entry.EncoderRevision = qFromBigEndian<quint16>(p + at + 18);
        entry.EncoderVendor = ABody.mid(at + 20, 4);
        // The sound fields need 24 + 12 = 36 bytes in the entry.
        if (entry.EncoderVendor == QByteArray(4, '\0') && entrySize >= kEntryHeader + kSoundFields) {
            const char *sound = p + at + kEntryHeader;
            entry.AudioChannels = qFromBigEndian<quint16>(sound);
            entry.AudioBitDepth = qFromBigEndian<quint16>(sound + 2);
            entry.AudioCompressionID = qFromBigEndian<quint16>(sound + 4);
            entry.AudioPacketSize = qFromBigEndian<quint16>(sound + 6);
            // Example: 44100 Hz is stored as 44100 × 65536 = 0xAC440000, which divides back to
            // 44100.0.
            entry.AudioSampleRate = quint32(RoundHalfEven(qFromBigEndian<quint32>(sound + 8) / 65536.0));
        }
        FSampleDescription = entry;
        read = true;
        at += entrySize;
    }
    return read;
}
