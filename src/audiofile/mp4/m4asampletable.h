#pragma once
// The samples of one track as its sample table ("stbl") lays them out: where
// each lies in the file ("stsc", "stsz" and the chunk offsets), when it starts
// and how long it lasts ("stts"), in the track's time scale.
#include <QByteArray>
#include <QList>

struct TM4ASample {
    quint64 Offset = 0;
    quint32 Size = 0;
    quint64 Start = 0;
    quint32 Duration = 0;
};

class TM4ASampleTable
{
public:
    // No more samples are listed, whatever the tables claim.
    static constexpr qsizetype kMaxSamples = 10000;

    // Lists the samples from the bodies of the tables (each without its atom
    // header); AChunkOffsetName is "stco" or "co64". Only samples every table
    // describes are listed: counts beyond the bytes present, and samples the
    // chunks or times do not reach, are dropped. Never throws.
    void Load(const QByteArray &ATimes, const QByteArray &AChunks, const QByteArray &ASizes,
              const QByteArray &AChunkOffsetName, const QByteArray &AChunkOffsets);

    const QList<TM4ASample> &Samples() const { return FSamples; }
    // The sum of the durations of the listed samples.
    quint64 Duration() const;

private:
    QList<TM4ASample> FSamples;
};
