/*
 * Parses an MP4 file into a flat, depth-first list of atoms whose IDs equal their list indexes. It
 * reads the audio properties from the movie header and the sound track's sample description, and
 * it finds the movie-level meta atom. LoadFromStream resets the state and walks the atoms with
 * WalkAtoms, which fills FAtoms, FMoovIndex and FMovieComplete; ReadProperties then fills the
 * header, the sample description, the chunk offset tables and FMetaIndex. The writers load a fresh
 * TM4AFile through LoadForRewrite and plan TReplacement ranges, either built in or supplied
 * through Rewrite. WriteReplacements then patches the sizes and chunk offsets of the movie atom in
 * memory and copies the file through a QSaveFile.
 */
#include "m4afile.h"

#include "m4atag.h"

#include "audiofile/containerrewrite.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// The errors and block copies of this format's writer.
TContainerRewrite rewriteOf(const QString &AFilename)
{
    return TContainerRewrite(AFilename, QStringLiteral("M4A"));
}

// Largest value a 32-bit size or chunk offset field holds; it bounds the room in fitMeta and the
// sizes and offsets the writer produces.
constexpr quint64 kMax32 = std::numeric_limits<quint32>::max();

// Four zero bytes, the name read from zero padding; WalkAtoms ends the top level on it and skips
// it inside containers.
const QByteArray kZeroName(4, '\0');

// Containers whose children are listed. "meta" is a full atom (version and
// flags precede its children) and is listed without them.
bool isContainer(const QByteArray &AName)
{
    // Only these are descended into by WalkAtoms; every other atom is listed as one leaf.
    return AName == "moov" || AName == "trak" || AName == "mdia" || AName == "minf" || AName == "dinf" ||
           AName == "stbl" || AName == "udta";
}

bool isChunkOffsetName(const QByteArray &AName)
{
    // Both the 32-bit and the 64-bit table; IsChunkOffsetTable adds the check on the parent.
    return AName == "stco" || AName == "co64";
}

quint32 clampToU32(qint64 AValue)
{
    // Negative values become 0 and values past 4294967295 become that maximum, so a huge duration
    // or bitrate saturates instead of wrapping.
    return static_cast<quint32>(std::clamp<qint64>(AValue, 0, std::numeric_limits<quint32>::max()));
}

QByteArray be32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    // Big-endian, the byte order of every MP4 size and offset; e.g. 0x12345678 gives the bytes 12
    // 34 56 78.
    qToBigEndian<quint32>(AValue, bytes.data());
    return bytes;
}

QByteArray be64(quint64 AValue)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<quint64>(AValue, bytes.data());
    return bytes;
}

// A "free" atom of ASize bytes (at least 8), zero bytes inside.
QByteArray freeAtom(quint32 ASize)
{
    // E.g. ASize 20 gives the 4-byte size, the name and 12 zero bytes.
    return be32(ASize) + "free" + QByteArray(qsizetype(ASize) - 8, '\0');
}

// Where the children of a meta atom held in AMeta end their walk: the last
// child, when the children fill the body exactly. Meta is a full atom, but
// some writers leave out version and flags.
TM4AAtom lastChildOfMeta(const QByteArray &AMeta, qint64 AHeaderSize)
{
    // Tries the body after 4 bytes of version and flags first, then right after the header. A
    // layout counts only if it has a child and the children end exactly at the atom's end; e.g. in
    // a 100-byte meta with an 8-byte header, children covering 12..100 pass with skip 4.
    for (const qint64 skip : {qint64(4), qint64(0)}) {
        TM4AAtom last;
        qint64 pos = AHeaderSize + skip;
        while (pos < AMeta.size()) {
            TM4AAtom child;
            if (!child.LoadFromBytes(AMeta, pos, AMeta.size()))
                break;
            last = child;
            pos = child.EndOffset();
        }
        if (pos == AMeta.size() && last.Exist())
            return last;
    }
    return {};
}

// ANewMeta (a whole meta atom) made to take exactly ARoom bytes: its trailing
// "free" atom is dropped and one that fills the rest is put in its place.
// Empty when it does not fit: larger than the room, or a gap of 1 to 7 bytes
// that no atom can fill.
QByteArray fitMeta(const QByteArray &ANewMeta, qint64 ARoom)
{
    TM4AAtom header;
    // Without a usable room or a readable header, no fitted form is offered, and PlanMeta falls
    // back to ANewMeta as it is.
    if (ARoom <= 0 || quint64(ARoom) > kMax32 || !header.LoadFromBytes(ANewMeta, 0, ANewMeta.size()))
        return {};
    qint64 contentEnd = ANewMeta.size();
    const TM4AAtom last = lastChildOfMeta(ANewMeta, header.HeaderSize());
    if (last.Exist() && last.Name() == "free")
        contentEnd = last.Offset();
    const QByteArray body = ANewMeta.mid(header.HeaderSize(), contentEnd - header.HeaderSize());
    // Spare is what the room leaves after the new 8-byte header and the body; e.g. room 200 and
    // body 150 give a 42-byte free atom; spare 5 is refused; spare 0 needs no padding.
    const qint64 spare = ARoom - TM4AAtom::kHeaderSize - body.size();
    if (spare != 0 && spare < TM4AAtom::kHeaderSize)
        return {};
    // The header is rebuilt as a plain 32-bit one, whatever header form ANewMeta had.
    QByteArray fitted = be32(quint32(ARoom)) + "meta" + body;
    if (spare > 0)
        fitted += freeAtom(quint32(spare));
    return fitted;
}
} // namespace

void TM4AFile::Reset()
{
    // Clears what the last load left, so one object can be loaded again; FLoadSTCO is a setting
    // and is kept.
    ResetCommonProperties();
    FAtoms.clear();
    FIsValid = false;
    FMovieComplete = false;
    FMoovIndex = -1;
    FMetaIndex = -1;
    FMVHDAtom = TM4AMVHDAtom();
    FSTSDAtom = TM4ASTSDAtom();
    FChunkOffsetAtoms.clear();
}

void TM4AFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    Reset();
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    // The walk always covers the whole stream from 0; its return value is not used here.
    WalkAtoms(AStream, 0, AStream.size(), -1, 0);
    FIsValid = !FAtoms.isEmpty() && FAtoms.first().Offset() == 0;
    FExists = FIsValid && (FAtoms.first().Name() == "ftyp" || FMoovIndex >= 0);
    if (FExists)
        ReadProperties(AStream);
}

bool TM4AFile::WalkAtoms(QIODevice &AStream, qint64 AStart, qint64 AEnd, int AParentID, int ADepth)
{
    // Every step moves at least one header on and every size is checked
    // against what encloses it, so the walk ends on any input.
    bool complete = true;
    qint64 pos = AStart;
    // A remainder shorter than a header cannot hold an atom; it is checked after the loop.
    while (AEnd - pos >= TM4AAtom::kHeaderSize) {
        if (FAtoms.size() >= kMaxAtoms)
            return false;
        TM4AAtom atom;
        // The atom is read against AEnd, so one claiming more than its parent holds fails here and
        // marks the level incomplete.
        if (!AStream.seek(pos) || !atom.LoadFromStream(AStream, AEnd))
            return false;
        // The position moves on before the zero-name test, so skipped zero headers inside a
        // container still advance the walk.
        pos = atom.EndOffset();
        if (atom.Name() == kZeroName) {
            // Ends the top level (zero bytes after the last atom); skipped inside.
            if (AParentID < 0)
                return true;
            continue;
        }
        // The ID is the list index, which ParentAtom, Atom and the writer's lookups depend on.
        atom.SetID(int(FAtoms.size()));
        atom.SetParentID(AParentID);
        FAtoms.append(atom);
        // Only the first top-level moov counts; later ones are listed but ignored.
        if (AParentID < 0 && FMoovIndex < 0 && atom.Name() == "moov")
            FMoovIndex = atom.ID();
        if (isContainer(atom.Name())) {
            // Past kMaxDepth the container is not walked and counts as incomplete.
            const bool inside =
                ADepth < kMaxDepth && WalkAtoms(AStream, atom.BodyOffset(), atom.EndOffset(), atom.ID(), ADepth + 1);
            if (atom.ID() == FMoovIndex)
                FMovieComplete = inside;
            complete = complete && inside;
        }
    }
    if (pos < AEnd) {
        // Fewer than 8 bytes are left: a terminator of zero bytes, as older
        // user data lists end, is no damage.
        if (!AStream.seek(pos) || AStream.read(AEnd - pos) != QByteArray(AEnd - pos, '\0'))
            return false;
    }
    return complete;
}

bool TM4AFile::IsChunkOffsetTable(const TM4AAtom &AAtom) const
{
    const TM4AAtom *parent = ParentAtom(AAtom);
    return isChunkOffsetName(AAtom.Name()) && parent && parent->Name() == "stbl";
}

const TM4AAtom *TM4AFile::FindAtomByName(const QByteArray &AName) const
{
    for (const TM4AAtom &atom : FAtoms)
        if (atom.Name() == AName)
            return &atom;
    return nullptr;
}

const TM4AAtom *TM4AFile::ParentAtom(const TM4AAtom &AAtom) const
{
    const int id = AAtom.ParentID();
    // Top-level atoms have parent -1 and get null; so does any ID outside the list.
    return id >= 0 && id < FAtoms.size() ? &FAtoms.at(id) : nullptr;
}

const TM4AAtom *TM4AFile::ChildAtom(const TM4AAtom &AParent, const QByteArray &AName) const
{
    // The list is depth first: the descendants follow their parent, before
    // anything that lies behind it.
    for (int i = AParent.ID() + 1; i >= 1 && i < FAtoms.size() && FAtoms.at(i).Offset() < AParent.EndOffset(); ++i)
        if (FAtoms.at(i).ParentID() == AParent.ID() && (AName.isNull() || FAtoms.at(i).Name() == AName))
            return &FAtoms.at(i);
    return nullptr;
}

const TM4AAtom *TM4AFile::FirstChildAtom(const TM4AAtom &AAtom) const
{
    return ChildAtom(AAtom, QByteArray());
}

bool TM4AFile::MOOVAtomAppearsAfterMDATAtom() const
{
    // Compares the list indexes of the last moov and the last mdat at any depth; without an mdat,
    // lastMdat stays -1, so any moov gives true.
    int lastMoov = -1, lastMdat = -1;
    for (const TM4AAtom &atom : FAtoms) {
        if (atom.Name() == "moov")
            lastMoov = atom.ID();
        else if (atom.Name() == "mdat")
            lastMdat = atom.ID();
    }
    return lastMoov >= 0 && lastMdat < lastMoov;
}

bool TM4AFile::GetIsVBR() const
{
    // A bitrate in kbit/s, as ReadProperties computes it, that equals one of these counts as
    // constant; e.g. 128 gives false, 129 gives true.
    static constexpr quint32 kConstantRates[] = {16, 20,  24,  28,  32,  40,  48,  56,  64,  80,
                                                 96, 112, 128, 160, 192, 224, 256, 320, 388, 448};
    return std::find(std::begin(kConstantRates), std::end(kConstantRates), FBitrate) == std::end(kConstantRates);
}

const TM4AAtom *TM4AFile::SoundSampleDescription(QIODevice &AStream) const
{
    // A movie may hold other tracks (video, chapters) before its sound: the
    // sample description of the first track whose handler is "soun".
    const TM4AAtom *moov = MovieAtom();
    // Only direct trak children of moov are tried, in file order; moov must exist, as it does for
    // every caller.
    for (int i = moov->ID() + 1; i < FAtoms.size() && FAtoms.at(i).Offset() < moov->EndOffset(); ++i) {
        const TM4AAtom &trak = FAtoms.at(i);
        if (trak.ParentID() != moov->ID() || trak.Name() != "trak")
            continue;
        const TM4AAtom *mdia = ChildAtom(trak, "mdia");
        const TM4AAtom *hdlr = mdia ? ChildAtom(*mdia, "hdlr") : nullptr;
        const TM4AAtom *minf = mdia ? ChildAtom(*mdia, "minf") : nullptr;
        const TM4AAtom *stbl = minf ? ChildAtom(*minf, "stbl") : nullptr;
        const TM4AAtom *stsd = stbl ? ChildAtom(*stbl, "stsd") : nullptr;
        // hdlr: version and flags, a predefined field, then the handler type.
        if (!hdlr || !stsd || hdlr->BodySize() < 12 || !AStream.seek(hdlr->BodyOffset() + 8))
            continue;
        if (AStream.read(4) == "soun")
            return stsd;
    }
    // Without a sound handler, the first stsd anywhere is taken, which may belong to another
    // track.
    return FindAtomByName("stsd");
}

void TM4AFile::ReadProperties(QIODevice &AStream)
{
    const TM4AAtom *moov = MovieAtom();
    if (moov) {
        const TM4AAtom *mvhd = ChildAtom(*moov, "mvhd");
        if (mvhd && AStream.seek(mvhd->Offset()))
            FMVHDAtom.LoadFromStream(AStream, mvhd->EndOffset());
        const TM4AAtom *stsd = SoundSampleDescription(AStream);
        if (stsd && AStream.seek(stsd->Offset()) && FSTSDAtom.LoadFromStream(AStream, stsd->EndOffset())) {
            const TSampleDescriptionTable &entry = FSTSDAtom.SampleDescription();
            // The channel count saturates at 255 to fit the 8-bit field.
            FChannels = quint8(std::min<quint16>(entry.AudioChannels, 255));
            FBitsPerSample = entry.AudioBitDepth;
            FSampleRate = entry.AudioSampleRate;
            if (entry.DataFormat == "mp4a")
                FProfileName = QStringLiteral("AAC");
            else if (entry.DataFormat == "mp4s")
                FProfileName = QStringLiteral("MPEG4 multiplexed stream");
            else
                FProfileName = QStringLiteral("Unknown");
        }
        if (FLoadSTCO) {
            for (int i = moov->ID() + 1; i < FAtoms.size() && FAtoms.at(i).Offset() < moov->EndOffset(); ++i) {
                const TM4AAtom &atom = FAtoms.at(i);
                if (!IsChunkOffsetTable(atom) || !AStream.seek(atom.Offset()))
                    continue;
                TM4ASTCOAtom table;
                table.LoadFromStream(AStream, atom.EndOffset());
                // The copy keeps the ID and parent of its atom, so it can be matched back to
                // FAtoms.
                table.SetID(atom.ID());
                table.SetParentID(atom.ParentID());
                FChunkOffsetAtoms.append(table);
            }
        }
        // Takes the first meta directly inside a direct udta child of moov; a udta without one is
        // passed over for the next.
        for (int i = moov->ID() + 1; i < FAtoms.size() && FAtoms.at(i).Offset() < moov->EndOffset(); ++i) {
            const TM4AAtom &udta = FAtoms.at(i);
            if (udta.ParentID() != moov->ID() || udta.Name() != "udta")
                continue;
            if (const TM4AAtom *meta = ChildAtom(udta, "meta")) {
                FMetaIndex = meta->ID();
                break;
            }
        }
    }

    const double seconds = FMVHDAtom.Seconds();
    // Durations of 4e9 s or more skip rounding and saturate, keeping the conversion to an integer
    // in range.
    FDuration = clampToU32(seconds < 4.0e9 ? RoundHalfEven(seconds) : qint64(kMax32));
    // The media data is the audio: its size gives the bitrate over the exact duration.
    const TM4AAtom *mdat = nullptr;
    // Only the first top-level mdat is used for the size and the bitrate.
    for (const TM4AAtom &atom : FAtoms) {
        if (atom.ParentID() < 0 && atom.Name() == "mdat") {
            mdat = &atom;
            break;
        }
    }
    if (mdat) {
        FFileSize = qint64(mdat->Size());
        if (seconds > 0)
            FBitrate = clampToU32(RoundHalfEven(double(mdat->Size()) * 8.0 / seconds / 1000.0));
    }
    // Depends only on the filename's suffix; "m4p" in any case is reported as protected.
    FVersion = QFileInfo(FFileName).suffix().compare(QLatin1String("m4p"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("AAC (Protected)")
                   : QStringLiteral("AAC");
}

QByteArray TM4AFile::MetaAtom(QIODevice &AStream) const
{
    const qint64 offset = MetaOffset(), size = MetaSize();
    // Refuses sizes past kMaxMetaSize or past the stream's end, so a damaged size cannot force a
    // huge read.
    if (!HasMeta() || size > kMaxMetaSize || offset + size > AStream.size() || !AStream.seek(offset))
        return {};
    QByteArray bytes = AStream.read(size);
    // A short read gives an empty result, never a truncated atom.
    return bytes.size() == size ? bytes : QByteArray();
}

// --- the writer -----------------------------------------------------------------

qint64 TM4AFile::EndOfFreeAtomsBehind(const TM4AAtom &AAtom) const
{
    // Extends AAtom's end over the free siblings that follow it without a gap. Atoms nested in
    // AAtom are skipped, and the first atom that is not free, not adjacent or has another parent
    // stops the scan; e.g. meta 100..300, free 300..340 and free 340..360 give 360.
    qint64 end = AAtom.EndOffset();
    for (int i = AAtom.ID() + 1; i < FAtoms.size(); ++i) {
        const TM4AAtom &next = FAtoms.at(i);
        if (next.Offset() < AAtom.EndOffset())
            continue; // inside AAtom
        if (next.ParentID() != AAtom.ParentID() || next.Offset() != end || next.Name() != "free")
            break;
        end = next.EndOffset();
    }
    return end;
}

qint64 TM4AFile::EndOfChildren(const TM4AAtom &AParent) const
{
    // Siblings are in file order, so the last direct child found ends furthest; bytes behind it,
    // such as a terminator, are not counted.
    qint64 end = AParent.BodyOffset();
    for (int i = AParent.ID() + 1; i < FAtoms.size() && FAtoms.at(i).Offset() < AParent.EndOffset(); ++i)
        if (FAtoms.at(i).ParentID() == AParent.ID())
            end = FAtoms.at(i).EndOffset();
    return end;
}

void TM4AFile::LoadForRewrite(QFile &ASource, const QString &AFilename)
{
    // Directories and missing paths are refused before opening, each with its own message.
    if (!QFileInfo(AFilename).isFile())
        rewriteOf(AFilename).FailRead(QFileInfo::exists(AFilename) ? QStringLiteral("not a regular file")
                                                                   : QStringLiteral("the file does not exist"));
    if (!ASource.open(QIODevice::ReadOnly))
        rewriteOf(AFilename).FailRead(ASource.errorString());
    // The rewrite relies on the file as it is now, never on an earlier load.
    SetLoadSTCO(false);
    // A fresh load from offset 0; the checks below need the whole movie to be walked, since the
    // writer edits sizes across it.
    LoadFromStream(ASource, AFilename, 0);
    const TM4AAtom *moov = MovieAtom();
    if (!moov)
        rewriteOf(AFilename).FailWrite(QStringLiteral("the file holds no movie atom (moov)"));
    if (!FMovieComplete)
        rewriteOf(AFilename).FailWrite(QStringLiteral("the movie atom is damaged"));
    // WriteReplacements reads the whole movie atom into memory, hence this bound.
    if (moov->BodySize() > kMaxMovieSize)
        rewriteOf(AFilename).FailWrite(QStringLiteral("the movie atom is too large"));
}

TM4AFile::TReplacement TM4AFile::PlanMeta(const QByteArray &ANewMeta) const
{
    const TM4AAtom &moov = *MovieAtom();
    TReplacement change;
    // The room the new meta may take: the old meta, or a "free" atom that
    // leads the user data, with the "free" atoms directly behind it.
    const TM4AAtom *room = HasMeta() ? &FAtoms.at(FMetaIndex) : nullptr;
    const TM4AAtom *udta = nullptr;
    // Runs only while no room is found; it keeps the first udta and stops at the first udta whose
    // first child is free.
    for (int i = moov.ID() + 1; !room && i < FAtoms.size() && FAtoms.at(i).Offset() < moov.EndOffset(); ++i) {
        const TM4AAtom &atom = FAtoms.at(i);
        if (atom.ParentID() != moov.ID() || atom.Name() != "udta")
            continue;
        if (!udta)
            udta = &atom;
        const TM4AAtom *first = FirstChildAtom(atom);
        if (first && first->Name() == "free")
            room = first;
    }
    if (room) {
        change.Start = room->Offset();
        change.End = EndOfFreeAtomsBehind(*room);
        change.ParentID = room->ParentID();
        // The fitted form keeps everything behind in place. When it does not fit, ANewMeta
        // replaces the whole range, the free atoms behind included, and later bytes move.
        change.Bytes = fitMeta(ANewMeta, change.End - change.Start);
        if (change.Bytes.isEmpty())
            change.Bytes = ANewMeta;
    } else if (udta) {
        // Leading the user data, before any terminator its list may have.
        change.Start = change.End = udta->BodyOffset();
        change.ParentID = udta->ID();
        change.Bytes = ANewMeta;
    } else {
        // Without a udta, a new one is appended after moov's last child; its size adds its own
        // 8-byte header, e.g. a 500-byte meta gives a 508-byte udta.
        change.Start = change.End = EndOfChildren(moov);
        change.ParentID = moov.ID();
        change.Bytes = be32(quint32(TM4AAtom::kHeaderSize + ANewMeta.size())) + "udta" + ANewMeta;
    }
    return change;
}

qint64 TM4AFile::MovedPosition(const TReplacements &AChanges, qint64 APosition)
{
    // Bytes inserted at a position go before the byte that stood there.
    qint64 moved = APosition;
    // Each change ending at or before the position shifts it by that change's growth. E.g. with
    // 100..120 replaced by 50 bytes and 10 bytes inserted at 400, position 300 becomes 330,
    // position 400 becomes 440, and position 110, inside the first range, stays 110.
    for (const TReplacement &change : AChanges)
        if (change.End <= APosition)
            moved += change.Bytes.size() - (change.End - change.Start);
    return moved;
}

void TM4AFile::WriteReplacements(QFile &ASource, const QString &AFilename, TReplacements AChanges) const
{
    const TM4AAtom &moov = *MovieAtom();
    const qint64 base = moov.Offset();
    // Sorting by start, then by end, lets the overlap test compare neighbours only and lets the
    // copy below take the changes in file order.
    std::stable_sort(AChanges.begin(), AChanges.end(), [](const TReplacement &A, const TReplacement &B) {
        return A.Start != B.Start ? A.Start < B.Start : A.End < B.End;
    });
    bool moves = false;
    for (qsizetype i = 0; i < AChanges.size(); ++i) {
        const TReplacement &change = AChanges.at(i);
        const bool inMovie = change.ParentID >= 0;
        // A change must be ordered, lie in the file and start no earlier than the previous one
        // ends. With a parent it must lie in moov's body; at the top level it must lie wholly
        // before or wholly after moov.
        const bool placed = change.Start <= change.End && change.Start >= 0 && change.End <= ASource.size() &&
                            (i == 0 || AChanges.at(i - 1).End <= change.Start) &&
                            (inMovie ? change.ParentID < FAtoms.size() && change.Start >= moov.BodyOffset() &&
                                           change.End <= moov.EndOffset()
                                     : change.End <= moov.Offset() || change.Start >= moov.EndOffset());
        if (!placed)
            rewriteOf(AFilename).FailWrite(QStringLiteral("the changes of the atoms overlap"));
        // Any change of length means sizes and chunk offsets must be patched.
        moves = moves || change.Bytes.size() != change.End - change.Start;
    }

    if (!ASource.seek(base))
        rewriteOf(AFilename).FailRead(FileGuards::DeviceErrorText(ASource));
    // The whole moov, header included, is edited in this buffer at positions relative to base.
    QByteArray movie = ASource.read(qint64(moov.Size()));
    if (movie.size() != qint64(moov.Size()))
        rewriteOf(AFilename).FailRead(FileGuards::DeviceErrorText(ASource));

    if (moves) {
        // Positions that would not follow the move: those of fragments, and
        // those of sample auxiliary information.
        for (const TM4AAtom &atom : FAtoms) {
            // Fragments and saio hold positions this writer does not patch, so a move is refused
            // while they exist.
            if (atom.ParentID() < 0 && (atom.Name() == "moof" || atom.Name() == "mfra"))
                rewriteOf(AFilename).FailWrite(QStringLiteral("the file is fragmented and its atoms cannot move"));
            if (atom.Name() == "saio")
                rewriteOf(AFilename).FailWrite(
                    QStringLiteral("the positions of sample auxiliary information cannot move"));
        }

        // Each atom enclosing changes grows or shrinks by their sum.
        QMap<int, qint64> growth;
        for (const TReplacement &change : std::as_const(AChanges)) {
            if (change.ParentID < 0)
                continue;
            // A change's growth is added to its parent and to every ancestor up to moov; e.g. 40
            // bytes more inside udta grow udta and moov by 40 each.
            for (const TM4AAtom *atom = &FAtoms.at(change.ParentID); atom; atom = ParentAtom(*atom))
                growth[atom->ID()] += change.Bytes.size() - (change.End - change.Start);
        }
        for (auto it = growth.cbegin(); it != growth.cend(); ++it) {
            const TM4AAtom &atom = FAtoms.at(it.key());
            if (it.value() == 0 || atom.SizeToEnd())
                continue; // a size of 0 still runs to the end of what encloses it
            // A large-size atom gets its 64-bit field rewritten; any other keeps its 32-bit field
            // and is refused past 4 GiB rather than switched to the large form.
            const quint64 size = atom.Size() + quint64(it.value());
            const qint64 at = atom.Offset() - base;
            if (atom.LargeSize()) {
                // The 64-bit size follows the size marker and the name, 8 bytes into the header.
                movie.replace(at + TM4AAtom::kHeaderSize, 8, be64(size));
            } else {
                if (size > kMax32)
                    rewriteOf(AFilename).FailWrite(
                        Format(QStringLiteral("the %s atom would pass 4 GiB"), {QString::fromLatin1(atom.Name())}));
                movie.replace(at, 4, be32(quint32(size)));
            }
        }

        // Every chunk of every track moves with the bytes it points at; the
        // tables inside replaced ranges go with them.
        for (int i = moov.ID() + 1; i < FAtoms.size() && FAtoms.at(i).Offset() < moov.EndOffset(); ++i) {
            const TM4AAtom &atom = FAtoms.at(i);
            // A table lying wholly inside a replaced range is skipped, since its bytes are
            // replaced anyway.
            const bool replaced = std::any_of(AChanges.cbegin(), AChanges.cend(), [&atom](const TReplacement &AChange) {
                return atom.Offset() >= AChange.Start && atom.EndOffset() <= AChange.End;
            });
            if (replaced || !IsChunkOffsetTable(atom))
                continue;
            TM4ASTCOAtom table;
            // Body positions still match the original layout, because size patches keep their
            // length and no replacement has been applied yet.
            const qint64 body = atom.BodyOffset() - base;
            if (!table.LoadBody(atom.Name(), movie.mid(body, atom.BodySize())))
                rewriteOf(AFilename).FailWrite(QStringLiteral("a chunk offset table is damaged"));
            for (TChunkOffset &chunk : table.ChunkOffsets()) {
                if (chunk.Offset > quint64(std::numeric_limits<qint64>::max() / 2))
                    continue; // points nowhere, and stays so
                chunk.Offset = quint64(MovedPosition(AChanges, qint64(chunk.Offset)));
                if (!table.Is64Bit() && chunk.Offset > kMax32)
                    rewriteOf(AFilename).FailWrite(QStringLiteral("a chunk offset would pass 4 GiB"));
            }
            const QByteArray entries = table.EntryBytes();
            // The entries are written over the old ones, 8 bytes into the body, after version,
            // flags and the entry count.
            movie.replace(body + 8, entries.size(), entries);
        }
    }
    // From the last change back, so that the positions of the others stay.
    TReplacements pieces;
    for (auto it = AChanges.crbegin(); it != AChanges.crend(); ++it) {
        if (it->ParentID >= 0)
            movie.replace(it->Start - base, it->End - it->Start, it->Bytes);
        else
            pieces.prepend(*it);
    }
    const auto movieAt = std::find_if(pieces.begin(), pieces.end(),
                                      [&moov](const TReplacement &APiece) { return APiece.Start >= moov.EndOffset(); });
    // The edited moov becomes one more piece in place of the old moov, inserted between the
    // top-level pieces before and after it, so the pieces stay in file order.
    pieces.insert(movieAt, TReplacement{moov.Offset(), moov.EndOffset(), movie, -1});

    QSaveFile target(AFilename);
    // Without the direct-write fallback, the original is replaced only by the commit.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        rewriteOf(AFilename).FailWrite(target.errorString());
    qint64 copied = 0;
    for (const TReplacement &piece : std::as_const(pieces)) {
        // Copies the original bytes from the end of the last piece up to this one, then writes the
        // piece; the tail after the last piece follows the loop.
        rewriteOf(AFilename).CopyRange(ASource, target, copied, piece.Start - copied);
        rewriteOf(AFilename).Write(target, piece.Bytes);
        copied = piece.End;
    }
    rewriteOf(AFilename).CopyRange(ASource, target, copied, ASource.size() - copied);
    ASource.close();
    if (!target.commit())
        rewriteOf(AFilename).FailWrite(FileGuards::DeviceErrorText(target));
}

void TM4AFile::Rewrite(const QString &AFilename,
                       const std::function<TReplacements(const TM4AFile &, QIODevice &)> &APlan)
{
    QFile source(AFilename);
    TM4AFile file;
    file.LoadForRewrite(source, AFilename);
    // The plan sees the freshly loaded file and its open stream; its changes pass the same checks
    // as the built-in writers.
    const TReplacements changes = APlan(file, source);
    file.WriteReplacements(source, AFilename, changes);
}

void TM4AFile::SaveMetaAtom(const QString &AFilename, const QByteArray &ANewMeta)
{
    TM4AAtom header;
    // ANewMeta must be exactly one meta atom whose size field equals its length, not running to
    // the end, and small enough that a new udta around it still fits 32 bits.
    if (!header.LoadFromBytes(ANewMeta, 0, ANewMeta.size()) || header.Name() != "meta" || header.SizeToEnd() ||
        qint64(header.Size()) != ANewMeta.size() || quint64(ANewMeta.size()) > kMax32 - TM4AAtom::kHeaderSize)
        rewriteOf(AFilename).FailWrite(QStringLiteral("the new metadata is not one whole meta atom"));
    QFile source(AFilename);
    TM4AFile file;
    file.LoadForRewrite(source, AFilename);
    file.WriteReplacements(source, AFilename, {file.PlanMeta(ANewMeta)});
}

void TM4AFile::FreeMetaAtom(const QString &AFilename)
{
    QFile source(AFilename);
    TM4AFile file;
    file.LoadForRewrite(source, AFilename);
    // Without a meta, the file is not rewritten at all.
    if (!file.HasMeta())
        return;
    const TM4AAtom &meta = file.FAtoms.at(file.FMetaIndex);
    TReplacement change;
    change.Start = meta.Offset();
    change.End = meta.EndOffset();
    change.ParentID = meta.ParentID();
    // The header keeps its form; only the name changes.
    if (meta.LargeSize())
        change.Bytes = be32(1) + "free" + be64(meta.Size());
    else
        change.Bytes = be32(meta.SizeToEnd() ? 0 : quint32(meta.Size())) + "free";
    // The body becomes zeros of the same length, so the change keeps its size and nothing moves.
    change.Bytes += QByteArray(meta.BodySize(), '\0');
    file.WriteReplacements(source, AFilename, {change});
}

void TM4AFile::LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream)
{
    // Only a TM4ATag reads from the meta atom; other tag classes go to the base.
    auto *tag = dynamic_cast<TM4ATag *>(&ATag);
    if (!tag)
        return TVexaAbstractFile::LoadOwnTag(ATag, AStream);
    tag->Clear();
    if (!FExists || !HasMeta())
        return;
    // The offset is recorded only when the tag loaded.
    if (tag->LoadFromMeta(MetaAtom(AStream)))
        tag->SetOffsetInStream(MetaOffset());
}
