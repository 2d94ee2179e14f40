#pragma once
// A chunk offset table ("stco", or "co64" with 64-bit offsets): the file
// positions of a track's chunks of samples.
#include "m4aatom.h"

#include <QList>

struct TChunkOffset {
    quint64 Offset = 0;
};

class TM4ASTCOAtom : public TM4AAtom
{
public:
    // Tables above this size are not read (Complete stays false).
    static constexpr qint64 kMaxBodyRead = qint64(64) << 20;

    // Reads the header and the table. False when the atom is neither "stco"
    // nor "co64" or its table is not complete.
    bool LoadFromStream(QIODevice &AStream, qint64 AEnd) override;
    // Reads the table from the body of an atom named AName.
    bool LoadBody(const QByteArray &AName, const QByteArray &ABody);
    // The entries as the table holds them (without version, flags and count).
    QByteArray EntryBytes() const;

    quint8 Version() const { return FVersion; }
    quint32 Flags() const { return FFlags; }
    quint32 NumberOfEntries() const { return FNumberOfEntries; }
    // "co64": every entry has 64 bits.
    bool Is64Bit() const { return FIs64Bit; }
    // The body holds every entry the count gives.
    bool Complete() const { return FComplete; }
    // As many entries as the body holds, up to the count.
    const QList<TChunkOffset> &ChunkOffsets() const { return FChunkOffsets; }
    QList<TChunkOffset> &ChunkOffsets() { return FChunkOffsets; }

private:
    quint8 FVersion = 0;
    quint32 FFlags = 0;
    quint32 FNumberOfEntries = 0;
    bool FIs64Bit = false;
    bool FComplete = false;
    QList<TChunkOffset> FChunkOffsets;
};
