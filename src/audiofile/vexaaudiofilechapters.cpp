// The facade's chapters: read from and written to each format that keeps
// them, in the form its players read.
#include "vexaaudiofile.h"

#include "asf/asfmarkers.h"
#include "core/format.h"
#include "flac/vexaaudiofileflacfile.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2chapfield.h"
#include "id3v2/vexaid3v2ctocfield.h"
#include "mp4/m4achapters.h"
#include "mp4/m4afile.h"
#include "ogg/vexaaudiofileoggvorbisfile.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "vorbis/vexavorbiscommentfield.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {
// A table holds at most this many entries (its count is one byte).
constexpr int kTableSize = 255;

// --- ID3v2: CHAP frames, ordered by the top-level CTOC ------------------------

// Tables nested deeper than this are not followed (ours nest two deep; a
// crafted tag could otherwise nest thousands and exhaust the stack).
constexpr int kMaxTableDepth = 16;

// The chapters a table lists, tables within it followed (each table once).
void collectListed(const TVexaID3v2CTOCField &ATable, const QHash<QByteArray, const TVexaID3v2CHAPField *> &AChapters,
                   const QHash<QByteArray, const TVexaID3v2CTOCField *> &ATables, QSet<QByteArray> &AVisited,
                   QList<const TVexaID3v2CHAPField *> &AOut, int ADepth = 0)
{
    // The table is marked before its children are walked, so a table that lists itself, or a cycle
    // of tables, is entered only once.
    AVisited.insert(ATable.ElementID());
    for (const QByteArray &child : ATable.Children()) {
        // A child ID is looked up as a chapter first. An ID used by both a chapter and a table
        // counts as the chapter, and the table is never followed.
        if (const auto *chapter = AChapters.value(child))
            AOut << chapter;
        else if (const auto *table = ATables.value(child);
                 table && !AVisited.contains(child) && ADepth + 1 < kMaxTableDepth)
            collectListed(*table, AChapters, ATables, AVisited, AOut, ADepth + 1);
        // An entry that names nothing is skipped.
    }
}

// Gives the chapters in play order. With a table, only the chapters reachable from the chosen top
// table are returned; chapters it does not list are dropped. Without a table, every existing
// chapter is returned in start order.
TVexaChapterList id3v2Chapters(const TVexaAudioFileID3v2TagClass &ATag)
{
    QHash<QByteArray, const TVexaID3v2CHAPField *> chapters;
    QList<const TVexaID3v2CHAPField *> inFileOrder;
    QHash<QByteArray, const TVexaID3v2CTOCField *> tables;
    const TVexaID3v2CTOCField *top = nullptr;
    // Fields whose exists flag is off are ignored. When two frames share an element ID, the first
    // in tag order wins and later ones are skipped.
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        if (const auto *chapter = dynamic_cast<const TVexaID3v2CHAPField *>(field);
            chapter && chapter->GetExists() && !chapters.contains(chapter->ElementID())) {
            chapters.insert(chapter->ElementID(), chapter);
            inFileOrder << chapter;
        } else if (const auto *table = dynamic_cast<const TVexaID3v2CTOCField *>(field);
                   table && table->GetExists() && !tables.contains(table->ElementID())) {
            tables.insert(table->ElementID(), table);
            // Picks the first table in tag order, unless a later table is top-level and the
            // current pick is not. So the first top-level table wins, else the first table of any
            // kind.
            if (!top || (table->TopLevel() && !top->TopLevel()))
                top = table;
        }
    }
    QList<const TVexaID3v2CHAPField *> listed;
    if (top) {
        QSet<QByteArray> visited;
        collectListed(*top, chapters, tables, visited, listed);
        // An ordered table keeps its listing order. Otherwise the list is sorted by start, and the
        // stable sort keeps listing order among equal starts.
        if (!top->Ordered())
            std::stable_sort(listed.begin(), listed.end(),
                             [](const auto *A, const auto *B) { return A->StartTime() < B->StartTime(); });
    } else {
        // No table: the chapters by their start.
        listed = inFileOrder;
        std::stable_sort(listed.begin(), listed.end(),
                         [](const auto *A, const auto *B) { return A->StartTime() < B->StartTime(); });
    }
    TVexaChapterList result;
    QSet<QByteArray> taken;
    // A chapter reachable through two tables appears twice in the list but is emitted once, at its
    // first place.
    for (const TVexaID3v2CHAPField *chapter : std::as_const(listed)) {
        if (taken.contains(chapter->ElementID()))
            continue; // listed twice
        taken.insert(chapter->ElementID());
        result << TVexaChapter{chapter->StartTime(), chapter->EndTime(), chapter->Title()};
    }
    return result;
}

void putID3v2Chapters(TVexaAudioFileID3v2TagClass &ATag, const TVexaChapterList &AChapters)
{
    // Matching fields are gathered first and deleted afterwards, so the tag's list is not changed
    // while it is being walked. Every embedding field goes, whatever chapters follow.
    QList<TVexaAbstractTagField *> old;
    for (TVexaAbstractTagField *field : ATag.TagList())
        if (dynamic_cast<TVexaID3v2EmbeddingField *>(field))
            old << field;
    for (TVexaAbstractTagField *field : std::as_const(old))
        ATag.DeleteFrame(field);
    if (AChapters.isEmpty())
        return;
    QList<QByteArray> ids;
    for (qsizetype i = 0; i < AChapters.size(); ++i) {
        const TVexaChapter &chapter = AChapters.at(i);
        // Element IDs are ch0, ch1 and so on, by position in the list.
        ids << QByteArray("ch") + QByteArray::number(i);
        // Times are clamped into 0..0xFFFFFFFE before the cast to 32 bits, so a negative start
        // becomes 0 and a huge end does not wrap.
        ATag.AddTagItem(new TVexaID3v2CHAPField(ids.constLast(), quint32(qBound<qint64>(0, chapter.Start, 0xFFFFFFFE)),
                                                quint32(qBound<qint64>(0, chapter.End, 0xFFFFFFFE)), chapter.Title));
    }
    // Up to 255 chapters fit in one top-level table named "toc" that lists them directly.
    if (ids.size() <= kTableSize) {
        ATag.AddTagItem(new TVexaID3v2CTOCField("toc", true, true, ids));
        return;
    }
    // More chapters than a table holds: the top level lists tables of them.
    QList<QByteArray> parts;
    // For example, 600 chapters give toc0 (ch0 to ch254), toc1 (ch255 to ch509) and toc2 (ch510 to
    // ch599). The top "toc" then lists toc0 to toc2, and only it gets the first flag set.
    for (qsizetype i = 0; i < ids.size(); i += kTableSize) {
        parts << QByteArray("toc") + QByteArray::number(parts.size());
        ATag.AddTagItem(new TVexaID3v2CTOCField(parts.constLast(), false, true, ids.mid(i, kTableSize)));
    }
    ATag.AddTagItem(new TVexaID3v2CTOCField("toc", true, true, parts));
}

// --- Vorbis comments: CHAPTERnnn=HH:MM:SS.mmm and CHAPTERnnnNAME=title ---------

const QRegularExpression &chapterKey()
{
    // Matches CHAPTER followed by 1 to 9 digits and an optional NAME or URL, in any case;
    // "chapter012name" matches with number 12. Being static, it is compiled once and shared by
    // reading and writing.
    static const QRegularExpression pattern(QStringLiteral("^CHAPTER(\\d{1,9})(NAME|URL)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

TVexaChapterList vorbisChapters(const TVexaAudioFileVorbisCommentTag &ATag, qint64 ADuration)
{
    // Keyed by the numeric value, so iteration runs numerically and CHAPTER2 comes before
    // CHAPTER10. CHAPTER001 and CHAPTER1 share one entry, and a later comment overwrites an
    // earlier one.
    QMap<qint64, TVexaChapter> byNumber; // number → chapter; a start of -1 when none was given
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field);
        if (!comment || !comment->GetExists())
            continue;
        const QRegularExpressionMatch m = chapterKey().match(QString::fromLatin1(comment->Key()));
        if (!m.hasMatch())
            continue;
        // At most 9 digits are captured, so the number always fits in qint64.
        const qint64 number = m.captured(1).toLongLong();
        auto it = byNumber.find(number);
        if (it == byNumber.end())
            it = byNumber.insert(number, TVexaChapter{-1, -1, {}});
        // No suffix means the start time. NAME gives the title, and URL keys are matched but their
        // content is not used.
        if (m.captured(2).isEmpty())
            it->Start = TVexaChapterListHelper::ParseTime(comment->Content());
        else if (m.captured(2).compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            it->Title = comment->Content();
    }
    // Ends come from the next start: the starts are cleaned first.
    TVexaChapterList result;
    // A chapter is dropped when it has no start, starts before the last kept chapter, or starts
    // past a known duration. For example, starts 0, 60000 and 30000 keep the first two. With a
    // duration of 180000, their ends become 60000 and 180000; with no duration, the last chapter
    // ends at its own start.
    for (const TVexaChapter &chapter : std::as_const(byNumber)) {
        if (chapter.Start < 0 || (!result.isEmpty() && chapter.Start < result.constLast().Start) ||
            (ADuration > 0 && chapter.Start > ADuration))
            continue;
        result << chapter;
    }
    // Each ends where the next starts, the last at the end of the audio.
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i].End = i + 1 < result.size() ? result.at(i + 1).Start : qMax(ADuration, result.at(i).Start);
    return result;
}

void putVorbisChapters(TVexaAudioFileVorbisCommentTag &ATag, const TVexaChapterList &AChapters)
{
    // Empty comments are not written: that removes the old ones.
    for (TVexaAbstractTagField *field : ATag.TagList())
        if (auto *comment = dynamic_cast<TVexaVorbisCommentField *>(field);
            comment && chapterKey().match(QString::fromLatin1(comment->Key())).hasMatch())
            comment->SetValue({});
    // Numbers are padded to at least 3 digits, more when the count needs it: 12 chapters give
    // CHAPTER001, and 1200 give CHAPTER0001.
    const int digits = qMax(3, int(QString::number(AChapters.size()).size()));
    for (qsizetype i = 0; i < AChapters.size(); ++i) {
        // Chapters are numbered from 1 in list order, regardless of the numbers they were read
        // under.
        const QByteArray key = "CHAPTER" + QByteArray::number(i + 1).rightJustified(digits, '0');
        ATag.SetContentByKey(key, TVexaChapterListHelper::TimeText(AChapters.at(i).Start));
        ATag.SetContentByKey(key + "NAME", AChapters.at(i).Title);
    }
    // The tag is marked as existing, so a file whose comment tag was empty still gets the chapters
    // saved.
    ATag.SetExists(true);
}
} // namespace

// These are the types that Chapters and WriteChapters handle. Chapters returns an empty list for
// every other type.
bool TVexaAudioFile::TypeTakesChapters(TVexaAudioFileFileTypes AType)
{
    switch (AType) {
    case aftMPEG:
    case aftFLAC:
    case aftOGG:
    case aftM4A:
    case aftWMA:
        return true;
    default:
        return false;
    }
}

// The static_cast relies on the reader of the active type being the M4A reader. The ASF duration
// is whole seconds, multiplied into milliseconds.
TVexaChapterList TVexaAudioFile::ContainerChapters(QIODevice &AStream) const
{
    const TVexaAbstractFile *reader = Reader(FActiveFileType);
    if (!reader)
        return {};
    if (FActiveFileType == aftM4A)
        return TM4AChapters::Read(AStream, *static_cast<const TM4AFile *>(reader));
    if (FActiveFileType == aftWMA)
        return TASFMarkers::Read(AStream, qint64(reader->Duration()) * 1000);
    return {};
}

// Chapters are read from the active file's type: ID3v2 frames for MPEG, Vorbis comments for FLAC
// and Ogg, and container data for M4A and WMA.
TVexaChapterList TVexaAudioFile::Chapters() const
{
    const TVexaAbstractFile *reader = Reader(FActiveFileType);
    if (!reader || !TypeTakesChapters(FActiveFileType))
        return {};
    // Whole seconds: a chapter may start up to a second behind them.
    const qint64 roughDuration = reader->Duration() > 0 ? (qint64(reader->Duration()) + 1) * 1000 : 0;
    switch (FActiveFileType) {
    case aftMPEG:
        return ID3v2Tag()->Exists() ? TVexaChapterListHelper::Cleaned(id3v2Chapters(*ID3v2Tag()), roughDuration)
                                    : TVexaChapterList();
    case aftFLAC:
    case aftOGG: {
        const TVexaAudioFileVorbisCommentTag *tag = VorbisTag();
        if (!tag || !tag->Exists())
            return {};
        // The end of the last chapter: the audio's length to the sample where it is known.
        qint64 samples = 0;
        if (FActiveFileType == aftFLAC)
            samples = static_cast<const TVexaAudioFileFLACFile *>(reader)->Samples();
        else
            samples = static_cast<const TVexaAudioFileOGGVorbisFile *>(reader)->Samples();
        // Rounds to the nearest millisecond. For example, 441000 samples at 44100 Hz give
        // (441000000 + 22050) / 44100 = 10000 ms.
        const qint64 duration = samples > 0 && reader->SampleRate() > 0
                                    ? (samples * 1000 + reader->SampleRate() / 2) / reader->SampleRate()
                                    : qint64(reader->Duration()) * 1000;
        return TVexaChapterListHelper::Cleaned(vorbisChapters(*tag, duration), roughDuration);
    }
    case aftM4A:
    case aftWMA: {
        // Chapters already held in FContainerChapters are returned as they are. Otherwise the file
        // is reopened by its name and read.
        if (FContainerChapters)
            return *FContainerChapters;
        QFile file(FActiveFilename);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return ContainerChapters(file);
    }
    default:
        return {};
    }
}

void TVexaAudioFile::WriteChapters(const QString &AFilename, const TVexaChapterList &AChapters, bool AInPlace)
{
    // The type comes from the file name, not from the file's content.
    const TVexaAudioFileFileTypes type = FileTypeFromName(AFilename);
    switch (type) {
    case aftMPEG: {
        TVexaAudioFile file;
        if (!file.LoadFromFile(AFilename) || file.IsUnknownFile())
            throw EVexaAudioFile(Format(QStringLiteral("Cannot read %s"), {AFilename}));
        TVexaAudioFileID3v2TagClass &tag = *file.ID3v2Tag();
        // The tag keeps its version.
        tag.SetTagMode(tmSaveID3v24, tag.Exists() && tag.MajorVersion() == 4);
        putID3v2Chapters(tag, AChapters);
        // Marks the file as having ID3v2, so an MPEG file that had no tag still gets one to hold
        // the chapters.
        file.SetHasID3v2();
        file.SetWriteInPlace(AInPlace);
        // Empty cache names make the MPEG writer work from the tag just edited in memory.
        file.ApplyID3AndLyricsTagsToMPEGFile(AFilename, QString(), QString(), QString());
        return;
    }
    case aftFLAC:
    case aftOGG: {
        TVexaAudioFile file;
        if (!file.LoadFromFile(AFilename) || file.IsUnknownFile() || !file.VorbisTag())
            throw EVexaAudioFile(Format(QStringLiteral("Cannot read %s"), {AFilename}));
        // Write access is held until the comments are saved at the end of this block.
        const TWriteAccess access(file, AFilename);
        putVorbisChapters(*file.VorbisTag(), AChapters);
        if (type == aftFLAC)
            SaveFLACComments(AFilename, *file.VorbisTag(), false);
        else
            SaveOggComments(AFilename, *file.VorbisTag());
        return;
    }
    case aftM4A:
    case aftWMA: {
        // The same checks as a tag write: a write-protected file stays, a full volume asks first.
        const TVexaAudioFile file;
        const TWriteAccess access(file, AFilename);
        RequireFreeSpace(AFilename, QFileInfo(AFilename).size() + kFreeSpaceMargin);
        if (type == aftM4A)
            TM4AChapters::Write(AFilename, AChapters);
        else
            TASFMarkers::Write(AFilename, AChapters);
        return;
    }
    default:
        throw EVexaAudioFile(
            Format(QStringLiteral("%s files keep no chapters"), {QFileInfo(AFilename).suffix().toUpper()}));
    }
}
