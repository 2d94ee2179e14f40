#include "m4achapters.h"

#include "m4afile.h"
#include "m4asampletable.h"
#include "m4astcoatom.h"
#include "m4atagbytes.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

#include <QIODevice>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

using namespace M4ATagBytes;

namespace {

// The time scale of the chapter track we write: milliseconds.
constexpr quint32 kChapterTimeScale = 1000;
// "chpl" times are in units of 100 ns; its count and title lengths are one byte.
constexpr qint64 kChplUnitsPerMs = 10000;
constexpr qsizetype kChplMaxEntries = 255;
constexpr qsizetype kChplMaxTitle = 255;
// A title sample holds a 16-bit length.
constexpr qsizetype kSampleMaxTitle = 0xFFFF;
// Tables larger than this are not read for chapters.
constexpr qint64 kMaxTableRead = qint64(4) << 20;
// A title sample larger than this is not read.
constexpr qint64 kMaxSampleRead = 0xFFFF + 2 + 256;

// One track of the movie: its atom, its ID and its handler type.
struct TTrack {
    const TM4AAtom *Trak = nullptr;
    quint32 ID = 0;
    QByteArray Handler;
};

// The body of AAtom, when it is at most AMax bytes and the stream holds it all.
QByteArray bodyOf(QIODevice &AStream, const TM4AAtom *AAtom, qint64 AMax = kMaxTableRead)
{
    if (!AAtom || AAtom->BodySize() > AMax || !AStream.seek(AAtom->BodyOffset()))
        return {};
    const QByteArray body = AStream.read(AAtom->BodySize());
    return body.size() == AAtom->BodySize() ? body : QByteArray();
}

// The atom at APath below AFrom ("mdia/minf/stbl"); nullptr when one is missing.
const TM4AAtom *descend(const TM4AFile &AFile, const TM4AAtom *AFrom, const QByteArrayList &APath)
{
    for (const QByteArray &name : APath)
        AFrom = AFrom ? AFile.ChildAtom(*AFrom, name) : nullptr;
    return AFrom;
}

QList<TTrack> tracksOf(const TM4AFile &AFile, QIODevice &AStream)
{
    QList<TTrack> tracks;
    const TM4AAtom *moov = AFile.MovieAtom();
    for (int i = moov->ID() + 1; i < AFile.AtomCount() && AFile.Atom(i).Offset() < moov->EndOffset(); ++i) {
        const TM4AAtom &trak = AFile.Atom(i);
        if (trak.ParentID() != moov->ID() || trak.Name() != "trak")
            continue;
        TTrack track{&trak, 0, {}};
        // tkhd: version and flags, two times (64 bits each in version 1), the track ID.
        const QByteArray tkhd = bodyOf(AStream, AFile.ChildAtom(trak, "tkhd"), 256);
        const qsizetype idAt = !tkhd.isEmpty() && tkhd.at(0) == 1 ? 20 : 12;
        if (tkhd.size() >= idAt + 4)
            track.ID = ReadBE32(tkhd, idAt);
        // hdlr: version and flags, a predefined field, the handler type.
        const QByteArray hdlr = bodyOf(AStream, descend(AFile, &trak, {"mdia", "hdlr"}), 4096);
        if (hdlr.size() >= 12)
            track.Handler = hdlr.mid(8, 4);
        tracks << track;
    }
    return tracks;
}

// The track IDs the "chap" entries of a track's references name.
QList<quint32> chapterReferences(const TM4AFile &AFile, QIODevice &AStream, const TM4AAtom &ATrak)
{
    QList<quint32> ids;
    const QByteArray tref = bodyOf(AStream, AFile.ChildAtom(ATrak, "tref"), 4096);
    for (const TChild &child : Children(tref, 0, tref.size()))
        if (child.Name == "chap" && !child.Truncated)
            for (qsizetype at = child.BodyStart(); at + 4 <= child.End(); at += 4)
                ids << ReadBE32(tref, at);
    return ids;
}

bool isTextHandler(const QByteArray &AHandler)
{
    return AHandler == "text" || AHandler == "sbtl";
}

// A title sample: a 16-bit length and the text (UTF-8, or UTF-16 behind a
// byte order mark). Nothing when the length runs past the sample.
std::optional<QString> sampleTitle(const QByteArray &ASample)
{
    if (ASample.size() < 2)
        return std::nullopt;
    const qsizetype length = ReadBE16(ASample, 0);
    if (length > ASample.size() - 2)
        return std::nullopt;
    const QByteArray text = ASample.mid(2, length);
    if (text.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(text.mid(2));
    if (text.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(text.mid(2));
    return QString::fromUtf8(text);
}

// Each chapter ends where the next starts, the last at ADuration (or at its start).
void setEnds(TVexaChapterList &AChapters, qint64 ADuration)
{
    for (qsizetype i = 0; i < AChapters.size(); ++i)
        AChapters[i].End =
            i + 1 < AChapters.size() ? AChapters.at(i + 1).Start : std::max(ADuration, AChapters.at(i).Start);
}

qint64 toMilliseconds(quint64 AValue, quint32 ATimeScale)
{
    if (ATimeScale == 0 || AValue > quint64(std::numeric_limits<qint64>::max() / 1000))
        return -1;
    return RoundHalfEven(double(AValue) * 1000.0 / ATimeScale);
}

qint64 movieMilliseconds(const TM4AFile &AFile)
{
    return std::max<qint64>(0, toMilliseconds(AFile.MVHDAtom().Duration(), AFile.MVHDAtom().TimeScale()));
}

// The chapters of the first chapter track a track refers to that has any.
TVexaChapterList trackChapters(QIODevice &AStream, const TM4AFile &AFile, qint64 ADuration)
{
    const QList<TTrack> tracks = tracksOf(AFile, AStream);
    QSet<quint32> tried;
    for (const TTrack &track : tracks) {
        for (const quint32 id : chapterReferences(AFile, AStream, *track.Trak)) {
            if (tried.contains(id) || tried.size() >= tracks.size())
                continue;
            tried.insert(id);
            const auto named =
                std::find_if(tracks.cbegin(), tracks.cend(), [id](const TTrack &ATrack) { return ATrack.ID == id; });
            if (named == tracks.cend() || named->Trak == track.Trak)
                continue;
            const QByteArray mdhd = bodyOf(AStream, descend(AFile, named->Trak, {"mdia", "mdhd"}), 256);
            // mdhd: version and flags, two times (64 bits each in version 1), the time scale.
            const qsizetype scaleAt = !mdhd.isEmpty() && mdhd.at(0) == 1 ? 20 : 12;
            const quint32 scale = mdhd.size() >= scaleAt + 4 ? ReadBE32(mdhd, scaleAt) : 0;
            const TM4AAtom *stbl = descend(AFile, named->Trak, {"mdia", "minf", "stbl"});
            const TM4AAtom *offsets = stbl ? AFile.ChildAtom(*stbl, "stco") : nullptr;
            if (!offsets && stbl)
                offsets = AFile.ChildAtom(*stbl, "co64");
            if (scale == 0 || !offsets)
                continue;
            TM4ASampleTable table;
            table.Load(bodyOf(AStream, AFile.ChildAtom(*stbl, "stts")), bodyOf(AStream, AFile.ChildAtom(*stbl, "stsc")),
                       bodyOf(AStream, AFile.ChildAtom(*stbl, "stsz")), offsets->Name(), bodyOf(AStream, offsets));
            TVexaChapterList chapters;
            for (const TM4ASample &sample : table.Samples()) {
                if (sample.Size > kMaxSampleRead || sample.Offset > quint64(AStream.size()) ||
                    sample.Size > AStream.size() - qint64(sample.Offset) || !AStream.seek(qint64(sample.Offset)))
                    continue;
                const std::optional<QString> title = sampleTitle(AStream.read(sample.Size));
                const qint64 start = toMilliseconds(sample.Start, scale);
                if (title && start >= 0)
                    chapters << TVexaChapter{start, start, *title};
            }
            if (chapters.isEmpty())
                continue;
            setEnds(chapters, ADuration > 0 ? ADuration : toMilliseconds(table.Duration(), scale));
            return chapters;
        }
    }
    return {};
}

// The chapters of the "chpl" atom in the movie's user data: version and
// flags, 4 more bytes in version 1, a one-byte count, then per chapter its
// start (64 bits, 100 ns units), a one-byte title length and the title.
TVexaChapterList chplChapters(QIODevice &AStream, const TM4AFile &AFile, qint64 ADuration)
{
    const TM4AAtom *moov = AFile.MovieAtom();
    const TM4AAtom *udta = AFile.ChildAtom(*moov, "udta");
    const QByteArray chpl = bodyOf(AStream, udta ? AFile.ChildAtom(*udta, "chpl") : nullptr);
    if (chpl.size() < 5)
        return {};
    qsizetype at = chpl.at(0) != 0 ? 8 : 4;
    if (chpl.size() <= at)
        return {};
    const int count = quint8(chpl.at(at++));
    TVexaChapterList chapters;
    for (int i = 0; i < count && chpl.size() - at >= 9; ++i) {
        const quint64 start = qFromBigEndian<quint64>(chpl.constData() + at);
        const qsizetype length = quint8(chpl.at(at + 8));
        at += 9;
        if (length > chpl.size() - at)
            break;
        if (start <= quint64(std::numeric_limits<qint64>::max()))
            chapters << TVexaChapter{qint64(start / kChplUnitsPerMs), 0,
                                     QString::fromUtf8(chpl.constData() + at, length)};
        at += length;
    }
    setEnds(chapters, ADuration);
    return chapters;
}

// --- the writer -------------------------------------------------------------------

// The UTF-8 bytes of AText, cut at a character's boundary to at most AMax bytes.
QByteArray utf8Prefix(const QString &AText, qsizetype AMax)
{
    QByteArray bytes = AText.toUtf8();
    if (bytes.size() <= AMax)
        return bytes;
    qsizetype cut = AMax;
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

QByteArray be32(quint32 AValue)
{
    QByteArray bytes;
    AppendBE32(bytes, AValue);
    return bytes;
}

QByteArray fullAtom(const QByteArray &AName, quint8 AVersion, quint32 AFlags, const QByteArray &ABody)
{
    QByteArray body;
    AppendBE32(body, (quint32(AVersion) << 24) | (AFlags & 0xFFFFFF));
    return Atom(AName, body + ABody);
}

// What the chapter track and the "chpl" atom are made of: starts from 0 on,
// each chapter lasting up to the next, the last up to the end of the movie.
struct TPlannedChapter {
    qint64 Start = 0;
    qint64 Duration = 0;
    QString Title;
};

QList<TPlannedChapter> planned(const TVexaChapterList &AChapters, qint64 ADuration)
{
    TVexaChapterList kept = TVexaChapterListHelper::Cleaned(AChapters, ADuration);
    if (ADuration > 0)
        kept.removeIf([ADuration](const TVexaChapter &AChapter) { return AChapter.Start >= ADuration; });
    QList<TPlannedChapter> result;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // The first chapter covers the start of the audio too.
        const qint64 start = i == 0 ? 0 : kept.at(i).Start;
        const qint64 end =
            i + 1 < kept.size() ? kept.at(i + 1).Start : std::max(ADuration > 0 ? ADuration : kept.at(i).End, start);
        result << TPlannedChapter{start, end - start, kept.at(i).Title};
    }
    return result;
}

// A title sample: 16-bit length, UTF-8 text, and an "encd" atom naming UTF-8.
QByteArray titleSample(const QString &ATitle)
{
    const QByteArray text = utf8Prefix(ATitle, kSampleMaxTitle);
    QByteArray sample;
    AppendBE16(sample, quint16(text.size()));
    return sample + text + Atom("encd", be32(0x100));
}

QByteArray chplAtom(const QList<TPlannedChapter> &AChapters)
{
    const qsizetype count = std::min(AChapters.size(), kChplMaxEntries);
    QByteArray body(4, '\0'); // reserved
    body.append(char(count));
    for (qsizetype i = 0; i < count; ++i) {
        AppendBE(body, quint64(AChapters.at(i).Start) * kChplUnitsPerMs, 8);
        const QByteArray title = utf8Prefix(AChapters.at(i).Title, kChplMaxTitle);
        body.append(char(title.size()));
        body.append(title);
    }
    return fullAtom("chpl", 1, 0, body);
}

// A header of a track or its media: version 1 when a time or duration needs 64 bits.
QByteArray timesAndDuration(quint64 ADuration, bool AWide, const QByteArray &AMiddle)
{
    QByteArray bytes;
    AppendBE(bytes, 0, AWide ? 16 : 8); // creation and modification times
    bytes += AMiddle;
    AppendBE(bytes, ADuration, AWide ? 8 : 4);
    return bytes;
}

// The chapter track: a text track, not enabled, whose samples lie in one chunk at AChunkOffset.
QByteArray chapterTrak(quint32 ATrackID, quint64 AMovieDuration, const QList<TPlannedChapter> &AChapters,
                       quint64 AChunkOffset)
{
    const qint64 mediaDuration =
        std::accumulate(AChapters.cbegin(), AChapters.cend(), qint64(0),
                        [](qint64 ASum, const TPlannedChapter &AChapter) { return ASum + AChapter.Duration; });

    const bool wideTrack = AMovieDuration > 0xFFFFFFFFu;
    QByteArray tkhd = timesAndDuration(AMovieDuration, wideTrack, be32(ATrackID) + be32(0));
    tkhd += QByteArray(8, '\0');                                                          // reserved
    AppendBE16(tkhd, 0);                                                                  // layer
    AppendBE16(tkhd, 0);                                                                  // alternate group
    AppendBE16(tkhd, 0);                                                                  // volume
    AppendBE16(tkhd, 0);                                                                  // reserved
    for (const quint32 value : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) // unity matrix
        AppendBE32(tkhd, value);
    AppendBE32(tkhd, 0); // width
    AppendBE32(tkhd, 0); // height

    const bool wideMedia = quint64(mediaDuration) > 0xFFFFFFFFu;
    QByteArray mdhd = timesAndDuration(quint64(mediaDuration), wideMedia, be32(kChapterTimeScale));
    AppendBE16(mdhd, 0x55C4); // language "und"
    AppendBE16(mdhd, 0);

    QByteArray hdlr = be32(0) + "text" + QByteArray(12, '\0') + QByteArray("Chapters", 9);

    // Base media information: graphics mode copy, neutral colours, balance 0.
    QByteArray gmin;
    AppendBE16(gmin, 0x40);
    for (int i = 0; i < 3; ++i)
        AppendBE16(gmin, 0x8000);
    AppendBE32(gmin, 0);
    const QByteArray gmhd = Atom("gmhd", fullAtom("gmin", 0, 0, gmin));
    const QByteArray dinf = Atom("dinf", fullAtom("dref", 0, 0, be32(1) + fullAtom("url ", 0, 1, {})));

    // The text sample description: data reference 1, display flags, justification,
    // background colour, text box, reserved, font number and face, reserved,
    // foreground colour, an empty font name.
    QByteArray text(6, '\0');
    AppendBE16(text, 1);
    text += QByteArray(4 + 4 + 6 + 8 + 8 + 2 + 2 + 1 + 2 + 6 + 1, '\0');
    const QByteArray stsd = fullAtom("stsd", 0, 0, be32(1) + Atom("text", text));

    QByteArray stts = be32(quint32(AChapters.size()));
    QByteArray stsz = be32(0) + be32(quint32(AChapters.size()));
    for (const TPlannedChapter &chapter : AChapters) {
        AppendBE32(stts, 1);
        AppendBE32(stts, quint32(std::clamp<qint64>(chapter.Duration, 0, 0xFFFFFFFF)));
        AppendBE32(stsz, quint32(titleSample(chapter.Title).size()));
    }
    QByteArray stsc = be32(1);
    for (const quint32 value : {1u, quint32(AChapters.size()), 1u})
        AppendBE32(stsc, value);
    const bool wideOffset = AChunkOffset > 0xFFFFFFFFu;
    QByteArray chunks = be32(1);
    AppendBE(chunks, AChunkOffset, wideOffset ? 8 : 4);

    const QByteArray stbl =
        Atom("stbl", stsd + fullAtom("stts", 0, 0, stts) + fullAtom("stsc", 0, 0, stsc) + fullAtom("stsz", 0, 0, stsz) +
                         fullAtom(wideOffset ? "co64" : "stco", 0, 0, chunks));
    const QByteArray minf = Atom("minf", gmhd + dinf + stbl);
    const QByteArray mdia = Atom("mdia", fullAtom("mdhd", wideMedia, 0, mdhd) + fullAtom("hdlr", 0, 0, hdlr) + minf);
    return Atom("trak", fullAtom("tkhd", wideTrack, 0, tkhd) + mdia);
}

// The tref of a track without its "chap" entries, with one naming AChapterTrack when that is not 0.
QByteArray trefWith(const QByteArray &AOldBody, quint32 AChapterTrack)
{
    QByteArray body;
    for (const TChild &child : Children(AOldBody, 0, AOldBody.size()))
        if (child.Name != "chap" && !child.Truncated)
            body += AOldBody.mid(child.Start, child.Size);
    if (AChapterTrack != 0)
        body += Atom("chap", be32(AChapterTrack));
    return body.isEmpty() ? QByteArray() : Atom("tref", body);
}

// The chunk offsets of a track.
QList<TChunkOffset> chunkOffsetsOf(const TM4AFile &AFile, QIODevice &AStream, const TM4AAtom &ATrak)
{
    const TM4AAtom *stbl = descend(AFile, &ATrak, {"mdia", "minf", "stbl"});
    QList<TChunkOffset> offsets;
    for (const TM4AAtom *atom :
         {stbl ? AFile.ChildAtom(*stbl, "stco") : nullptr, stbl ? AFile.ChildAtom(*stbl, "co64") : nullptr}) {
        TM4ASTCOAtom table;
        if (atom && AStream.seek(atom->Offset()) && table.LoadFromStream(AStream, atom->EndOffset()))
            offsets += table.ChunkOffsets();
    }
    return offsets;
}

TM4AFile::TReplacements plan(const TM4AFile &AFile, QIODevice &AStream, const TVexaChapterList &AChapters)
{
    using TReplacement = TM4AFile::TReplacement;
    const TM4AAtom &moov = *AFile.MovieAtom();
    const QList<TTrack> tracks = tracksOf(AFile, AStream);
    const auto sound =
        std::find_if(tracks.cbegin(), tracks.cend(), [](const TTrack &ATrack) { return ATrack.Handler == "soun"; });
    const TM4AAtom *soundTrak = sound != tracks.cend() ? sound->Trak : nullptr;
    const QList<TPlannedChapter> chapters = planned(AChapters, movieMilliseconds(AFile));
    if (!chapters.isEmpty() && !soundTrak)
        throw EVexaAudioFile(QStringLiteral("The file holds no sound track to give chapters"));

    // The old chapter tracks (text tracks a reference names) go, and so does a
    // media data atom that holds nothing but their samples.
    QSet<quint32> named;
    for (const TTrack &track : tracks)
        for (const quint32 id : chapterReferences(AFile, AStream, *track.Trak))
            named.insert(id);
    TM4AFile::TReplacements changes;
    QList<TChunkOffset> oldChapterChunks, otherChunks;
    quint32 nextID = 1;
    for (const TTrack &track : tracks) {
        nextID = std::max(nextID, track.ID + 1);
        if (named.contains(track.ID) && isTextHandler(track.Handler) && track.Trak != soundTrak) {
            changes << TReplacement{track.Trak->Offset(), track.Trak->EndOffset(), {}, moov.ID()};
            oldChapterChunks += chunkOffsetsOf(AFile, AStream, *track.Trak);
        } else {
            otherChunks += chunkOffsetsOf(AFile, AStream, *track.Trak);
        }
    }
    for (int i = 0; i < AFile.AtomCount(); ++i) {
        const TM4AAtom &mdat = AFile.Atom(i);
        if (mdat.ParentID() >= 0 || mdat.Name() != "mdat" || mdat.SizeToEnd())
            continue;
        const auto inside = [&mdat](const TChunkOffset &AChunk) {
            return AChunk.Offset >= quint64(mdat.BodyOffset()) && AChunk.Offset < quint64(mdat.EndOffset());
        };
        if (std::any_of(oldChapterChunks.cbegin(), oldChapterChunks.cend(), inside) &&
            std::none_of(otherChunks.cbegin(), otherChunks.cend(), inside))
            changes << TReplacement{mdat.Offset(), mdat.EndOffset(), {}, -1};
    }

    // Every track's references lose their "chap" entries; the sound track's
    // name the new chapter track.
    const TM4AAtom *mvhd = AFile.ChildAtom(moov, "mvhd");
    const QByteArray mvhdBody = bodyOf(AStream, mvhd, 256);
    const qsizetype nextIDAt = !mvhdBody.isEmpty() && mvhdBody.at(0) == 1 ? 108 : 96;
    if (!chapters.isEmpty()) {
        if (mvhdBody.size() < nextIDAt + 4)
            throw EVexaAudioFile(QStringLiteral("The movie header is damaged"));
        nextID = std::max(nextID, ReadBE32(mvhdBody, nextIDAt));
        if (nextID == 0 || nextID == 0xFFFFFFFFu)
            throw EVexaAudioFile(QStringLiteral("The movie has no free track ID"));
    }
    const quint32 chapterID = chapters.isEmpty() ? 0 : nextID;
    for (const TTrack &track : tracks) {
        const bool isSound = track.Trak == soundTrak;
        const TM4AAtom *tref = AFile.ChildAtom(*track.Trak, "tref");
        if ((tref && !chapterReferences(AFile, AStream, *track.Trak).isEmpty()) || (isSound && chapterID != 0)) {
            const QByteArray newTref = trefWith(bodyOf(AStream, tref), isSound ? chapterID : 0);
            if (tref) {
                changes << TReplacement{tref->Offset(), tref->EndOffset(), newTref, track.Trak->ID()};
            } else {
                const TM4AAtom *tkhd = AFile.ChildAtom(*track.Trak, "tkhd");
                const qint64 at = tkhd ? tkhd->EndOffset() : track.Trak->BodyOffset();
                changes << TReplacement{at, at, newTref, track.Trak->ID()};
            }
        }
    }

    // The "chpl" atom of the movie's user data.
    const TM4AAtom *udta = AFile.ChildAtom(moov, "udta");
    const QByteArray chpl = chapters.isEmpty() ? QByteArray() : chplAtom(chapters);
    bool chplPlaced = false;
    for (int i = udta ? udta->ID() + 1 : AFile.AtomCount(); i < AFile.AtomCount(); ++i) {
        const TM4AAtom &atom = AFile.Atom(i);
        if (atom.Offset() >= udta->EndOffset())
            break;
        if (atom.ParentID() != udta->ID() || atom.Name() != "chpl")
            continue;
        changes << TReplacement{atom.Offset(), atom.EndOffset(), chplPlaced ? QByteArray() : chpl, udta->ID()};
        chplPlaced = true;
    }

    if (chapters.isEmpty())
        return changes;

    if (!chplPlaced) {
        if (udta)
            changes << TReplacement{AFile.EndOfChildren(*udta), AFile.EndOfChildren(*udta), chpl, udta->ID()};
        else
            changes << TReplacement{AFile.EndOfChildren(moov), AFile.EndOfChildren(moov), Atom("udta", chpl),
                                    moov.ID()};
    }
    changes << TReplacement{mvhd->BodyOffset() + nextIDAt, mvhd->BodyOffset() + nextIDAt + 4, be32(chapterID + 1),
                            mvhd->ID()};

    // The titles in a media data atom of their own behind the last atom of
    // the file (before it when it runs to the end of the file), so that the
    // audio's media data stays the first; the chapter track behind the sound
    // track. Its chunk offset depends on where the changes put the media
    // data, its size does not (bar the offset's width).
    QByteArray samples;
    for (const TPlannedChapter &chapter : chapters)
        samples += titleSample(chapter.Title);
    const QByteArray mdat = Atom("mdat", samples);
    const TM4AAtom *last = &moov;
    for (int i = moov.ID() + 1; i < AFile.AtomCount(); ++i)
        if (AFile.Atom(i).ParentID() < 0)
            last = &AFile.Atom(i);
    const qint64 mdatAt = last->SizeToEnd() ? last->Offset() : last->EndOffset();
    const quint64 movieDuration = AFile.MVHDAtom().Duration();
    changes << TReplacement{mdatAt, mdatAt, mdat, -1};
    changes << TReplacement{soundTrak->EndOffset(), soundTrak->EndOffset(), {}, moov.ID()};
    TReplacement &trak = changes.last();
    for (qsizetype size = -1; size != trak.Bytes.size();) {
        size = trak.Bytes.size();
        // Inserted at mdatAt, the media data stands just before the byte that stood there.
        const qint64 body = TM4AFile::MovedPosition(changes, mdatAt) - mdat.size() + TM4AAtom::kHeaderSize;
        trak.Bytes = chapterTrak(chapterID, movieDuration, chapters, quint64(body));
    }
    return changes;
}

} // namespace

TVexaChapterList TM4AChapters::Read(QIODevice &AStream, const TM4AFile &AFile)
{
    if (!AFile.Exists() || !AFile.MovieAtom())
        return {};
    const qint64 duration = movieMilliseconds(AFile);
    TVexaChapterList chapters = trackChapters(AStream, AFile, duration);
    if (chapters.isEmpty())
        chapters = chplChapters(AStream, AFile, duration);
    return TVexaChapterListHelper::Cleaned(chapters, duration);
}

void TM4AChapters::Write(const QString &AFilename, const TVexaChapterList &AChapters)
{
    TM4AFile::Rewrite(
        AFilename, [&AChapters](const TM4AFile &AFile, QIODevice &AStream) { return plan(AFile, AStream, AChapters); });
}
