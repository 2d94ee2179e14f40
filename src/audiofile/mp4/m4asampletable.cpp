#include "m4asampletable.h"

#include "m4astcoatom.h"

#include <QtEndian>

#include <algorithm>

namespace {
// A full atom's body: version and flags, then its entry count.
constexpr qsizetype kTableHead = 8;

quint32 be32At(const QByteArray &ABytes, qsizetype AAt)
{
    return qFromBigEndian<quint32>(ABytes.constData() + AAt);
}

// How many entries of AEntrySize the table holds, at most its count.
qsizetype entriesHeld(const QByteArray &ABody, qsizetype AEntrySize, qsizetype AHead = kTableHead)
{
    if (ABody.size() < AHead)
        return 0;
    return std::min<qsizetype>(be32At(ABody, AHead - 4), (ABody.size() - AHead) / AEntrySize);
}
} // namespace

void TM4ASampleTable::Load(const QByteArray &ATimes, const QByteArray &AChunks, const QByteArray &ASizes,
                           const QByteArray &AChunkOffsetName, const QByteArray &AChunkOffsets)
{
    FSamples.clear();
    // stsz: a size for all samples, or one for each, and the count.
    if (ASizes.size() < 12)
        return;
    const quint32 commonSize = be32At(ASizes, 4);
    const qsizetype sizes = commonSize != 0 ? std::min<qsizetype>(be32At(ASizes, 8), kMaxSamples)
                                            : std::min(entriesHeld(ASizes, 4, 12), kMaxSamples);

    // stts: runs of samples of one duration.
    const qsizetype runs = entriesHeld(ATimes, 8);
    quint64 time = 0;
    for (qsizetype run = 0; run < runs && FSamples.size() < sizes; ++run) {
        const quint32 count = be32At(ATimes, kTableHead + run * 8);
        const quint32 duration = be32At(ATimes, kTableHead + run * 8 + 4);
        for (quint32 i = 0; i < count && FSamples.size() < sizes; ++i) {
            const quint32 size = commonSize != 0 ? commonSize : be32At(ASizes, 12 + FSamples.size() * 4);
            FSamples.append(TM4ASample{0, size, time, duration});
            time += duration;
        }
    }

    // stsc: from which chunk on how many samples each chunk holds; the chunks'
    // positions from the chunk offset table.
    TM4ASTCOAtom offsets;
    offsets.LoadBody(AChunkOffsetName, AChunkOffsets);
    const QList<TChunkOffset> &chunks = offsets.ChunkOffsets();
    const qsizetype rules = entriesHeld(AChunks, 12);
    qsizetype placed = 0;
    for (qsizetype rule = 0; rule < rules && placed < FSamples.size(); ++rule) {
        const qint64 first = be32At(AChunks, kTableHead + rule * 12);
        const quint32 perChunk = be32At(AChunks, kTableHead + rule * 12 + 4);
        const qint64 next =
            rule + 1 < rules ? qint64(be32At(AChunks, kTableHead + (rule + 1) * 12)) : chunks.size() + 1;
        if (first < 1 || next <= first || perChunk == 0)
            continue;
        for (qint64 chunk = first; chunk < next && chunk <= chunks.size() && placed < FSamples.size(); ++chunk) {
            quint64 at = chunks.at(chunk - 1).Offset;
            for (quint32 i = 0; i < perChunk && placed < FSamples.size(); ++i) {
                FSamples[placed].Offset = at;
                at += FSamples.at(placed).Size;
                ++placed;
            }
        }
    }
    FSamples.resize(placed);
}

quint64 TM4ASampleTable::Duration() const
{
    quint64 sum = 0;
    for (const TM4ASample &sample : FSamples)
        sum += sample.Duration;
    return sum;
}
