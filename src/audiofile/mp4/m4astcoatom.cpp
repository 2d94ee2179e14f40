/*
 * Reads a chunk offset table of 32- or 64-bit big-endian entries into a list and can write that
 * list back as entry bytes. LoadBody resets every field first, so each call replaces the previous
 * table. A header failure or an oversized body leaves the table empty.
 */
#include "m4astcoatom.h"

#include <QIODevice>
#include <QtEndian>

bool TM4ASTCOAtom::LoadFromStream(QIODevice &AStream, qint64 AEnd)
{
    if (!TM4AAtom::LoadFromStream(AStream, AEnd) || BodySize() > kMaxBodyRead)
        return LoadBody({}, {});
    // The atom's name decides the entry width in LoadBody.
    const QByteArray name = FName;
    return LoadBody(name, AStream.read(BodySize()));
}

bool TM4ASTCOAtom::LoadBody(const QByteArray &AName, const QByteArray &ABody)
{
    FVersion = 0;
    FFlags = 0;
    FNumberOfEntries = 0;
    FComplete = false;
    FChunkOffsets.clear();
    FIs64Bit = AName == "co64";
    if ((AName != "stco" && !FIs64Bit) || ABody.size() < 8)
        return false;
    const char *p = ABody.constData();
    FVersion = quint8(p[0]);
    FFlags = qFromBigEndian<quint32>(p) & 0xFFFFFF;
    FNumberOfEntries = qFromBigEndian<quint32>(p + 4);
    const qsizetype entrySize = FIs64Bit ? 8 : 4;
    const qsizetype held = (ABody.size() - 8) / entrySize;
    const qsizetype count = qMin<qsizetype>(held, FNumberOfEntries);
    // Example: a 20-byte "stco" body holds (20 - 8) / 4 = 3 entries; with a count of 5, three
    // offsets are kept and Complete is false.
    FComplete = quint64(FNumberOfEntries) <= quint64(held);
    FChunkOffsets.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char *entry = p + 8 + i * entrySize;
        FChunkOffsets.append(TChunkOffset{FIs64Bit ? qFromBigEndian<quint64>(entry) : qFromBigEndian<quint32>(entry)});
    }
    return FComplete;
}

QByteArray TM4ASTCOAtom::EntryBytes() const
{
    const qsizetype entrySize = FIs64Bit ? 8 : 4;
    QByteArray bytes(FChunkOffsets.size() * entrySize, '\0');
    char *p = bytes.data();
    for (const TChunkOffset &chunk : FChunkOffsets) {
        if (FIs64Bit)
            qToBigEndian<quint64>(chunk.Offset, p);
        else
            qToBigEndian<quint32>(quint32(chunk.Offset), p);
        p += entrySize;
    }
    return bytes;
}
