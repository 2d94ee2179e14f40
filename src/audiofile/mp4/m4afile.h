#pragma once
// MP4 audio files (.m4a, .m4b, .m4p, .mp4): the tree of atoms, the audio
// properties of the movie header and of the sound track's sample description,
// the place of the metadata (the "meta" atom in moov → udta), and the writer
// that replaces that atom.
#include "audiofile/vexaabstractfile.h"
#include "m4aatom.h"
#include "m4amvhdatom.h"
#include "m4astcoatom.h"
#include "m4astsdatom.h"

#include <QByteArray>
#include <QList>

#include <functional>

class QFile;

class TM4AFile : public TVexaAbstractFile
{
public:
    // Bounds that keep any input from exhausting memory or the stack.
    static constexpr int kMaxAtoms = 100000;
    static constexpr int kMaxDepth = 16;
    // The writer holds the movie atom in memory; MetaAtom reads no more than this.
    static constexpr qint64 kMaxMovieSize = qint64(256) << 20;
    static constexpr qint64 kMaxMetaSize = qint64(256) << 20;

    // Lists the atoms from position 0 (AOffset is not used: an MP4 file has no
    // leading tag) and sets the audio properties. Exists is set when the file
    // starts with "ftyp" or has a movie atom at its top level. Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    // The tag from the meta atom inside moov/udta.
    void LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream) override;
    bool GetIsVBR() const override;
    QString GetFileType() const override { return QStringLiteral("M4A"); }

    // Whether the load reads the chunk offset tables.
    bool LoadSTCO() const { return FLoadSTCO; }
    void SetLoadSTCO(bool AValue) { FLoadSTCO = AValue; }

    // The first atom's header is whole and lies inside the stream.
    bool IsValid() const { return FIsValid; }
    // There is a movie atom and the children of every container in it fill
    // its body exactly (up to a terminator of fewer than 8 zero bytes).
    bool MovieComplete() const { return FMovieComplete; }

    // The atoms in file order, depth first. Listed are the top level and the
    // children of "moov", "trak", "mdia", "minf", "dinf", "stbl" and "udta";
    // "meta" is listed, its children are not.
    int AtomCount() const { return int(FAtoms.size()); }
    const TM4AAtom &Atom(int AIndex) const { return FAtoms.at(AIndex); }
    const TM4AAtom *FindAtomByName(const QByteArray &AName) const;
    const TM4AAtom *ParentAtom(const TM4AAtom &AAtom) const;
    const TM4AAtom *FirstChildAtom(const TM4AAtom &AAtom) const;
    // The first child of AParent with that name.
    const TM4AAtom *ChildAtom(const TM4AAtom &AParent, const QByteArray &AName) const;
    // The first "moov" of the top level.
    const TM4AAtom *MovieAtom() const { return FMoovIndex >= 0 ? &FAtoms.at(FMoovIndex) : nullptr; }
    // The last "mdat" comes before the last "moov" (or there is a "moov" and no "mdat").
    bool MOOVAtomAppearsAfterMDATAtom() const;

    const TM4AMVHDAtom &MVHDAtom() const { return FMVHDAtom; }
    // The sample description of the first sound track, else the first one of the file.
    const TM4ASTSDAtom &STSDAtom() const { return FSTSDAtom; }
    // With LoadSTCO: the chunk offset tables of every track, in file order.
    const QList<TM4ASTCOAtom> &ChunkOffsetAtoms() const { return FChunkOffsetAtoms; }
    // The first of them; none without.
    const TM4ASTCOAtom *STCOAtom() const { return FChunkOffsetAtoms.isEmpty() ? nullptr : &FChunkOffsetAtoms.first(); }

    // The metadata: the first "meta" atom directly inside a "udta" of the movie
    // atom. A meta of a track or of the movie atom itself is not it.
    bool HasMeta() const { return FMetaIndex >= 0; }
    // Position of its header; -1 when there is none.
    qint64 MetaOffset() const { return HasMeta() ? FAtoms.at(FMetaIndex).Offset() : -1; }
    // The whole atom, header included; 0 when there is none.
    qint64 MetaSize() const { return HasMeta() ? qint64(FAtoms.at(FMetaIndex).Size()) : 0; }
    // Its bytes, header included, from AStream; empty when there is none, when
    // it is larger than kMaxMetaSize or the stream does not hold it all.
    QByteArray MetaAtom(QIODevice &AStream) const;

    // Replaces the metadata of AFilename by ANewMeta, a whole "meta" atom.
    // When ANewMeta, without its trailing "free" atom, fits into the room of the
    // old meta (with the "free" atoms directly behind it), or of a "free" atom
    // that is the first child of "udta" when there is no meta, it takes exactly
    // that room, padded by a trailing "free" atom inside it: nothing behind it
    // moves. Otherwise the atoms behind it move: the sizes of the enclosing
    // atoms and every chunk offset of every track that points behind it are
    // corrected. Without a "udta" or a "meta" they are made. The file is
    // written beside the original and renamed over it. Throws EVexaAudioFile,
    // the file then unchanged, when it has no movie atom, the movie atom cannot
    // be walked completely, a 32-bit chunk offset or size would pass 4 GiB, or
    // the file is fragmented and the atoms would move.
    static void SaveMetaAtom(const QString &AFilename, const QByteArray &ANewMeta);
    // Clears the metadata: the meta atom becomes a "free" atom of the same size
    // holding zero bytes. Nothing happens without one. Refusals and the
    // rewrite as for SaveMetaAtom.
    static void FreeMetaAtom(const QString &AFilename);

    // ABytes take the place of the file's bytes from AStart to AEnd (AStart ==
    // AEnd inserts them there), inside the atom AParentID (-1: the top level).
    // A change inside the movie atom names the atom that directly holds it.
    struct TReplacement {
        qint64 Start = 0;
        qint64 End = 0;
        QByteArray Bytes;
        int ParentID = -1;
    };
    using TReplacements = QList<TReplacement>;
    // Where a byte at APosition of the old file stands once AChanges are made:
    // bytes inserted at its position go before it; a byte inside a replaced
    // range moves with the changes before that range.
    static qint64 MovedPosition(const TReplacements &AChanges, qint64 APosition);
    // Rewrites AFilename with the changes APlan makes for the file as it is
    // now (loaded afresh, its stream given). The changes must not overlap;
    // at the top level they may only take whole atoms or insert between
    // them. The sizes of the atoms enclosing a change are corrected, and every
    // chunk offset outside the replaced ranges moves with the bytes it points
    // at (MovedPosition), which APlan uses for its own new chunks. Refusals
    // and the rewrite as for SaveMetaAtom.
    static void Rewrite(const QString &AFilename,
                        const std::function<TReplacements(const TM4AFile &, QIODevice &)> &APlan);
    // The end of the last child of AParent (its body's start without any).
    qint64 EndOfChildren(const TM4AAtom &AParent) const;

private:
    void Reset();
    bool WalkAtoms(QIODevice &AStream, qint64 AStart, qint64 AEnd, int AParentID, int ADepth);
    void ReadProperties(QIODevice &AStream);
    const TM4AAtom *SoundSampleDescription(QIODevice &AStream) const;
    // A chunk offset table of a track: "stco" or "co64" in a sample table.
    bool IsChunkOffsetTable(const TM4AAtom &AAtom) const;
    qint64 EndOfFreeAtomsBehind(const TM4AAtom &AAtom) const;

    void LoadForRewrite(QFile &ASource, const QString &AFilename);
    TReplacement PlanMeta(const QByteArray &ANewMeta) const;
    void WriteReplacements(QFile &ASource, const QString &AFilename, TReplacements AChanges) const;

    QList<TM4AAtom> FAtoms;
    bool FIsValid = false;
    bool FLoadSTCO = false;
    bool FMovieComplete = false;
    int FMoovIndex = -1;
    int FMetaIndex = -1;
    TM4AMVHDAtom FMVHDAtom;
    TM4ASTSDAtom FSTSDAtom;
    QList<TM4ASTCOAtom> FChunkOffsetAtoms;
};
