/*
 * Reads an audio file's tags and writes them back, with one reader per file type and one object
 * per tag kind, as the type's table row decides. A load resets every reader and container tag,
 * reads a leading ID3v2 tag to learn where audio starts, lets the type's reader parse the stream
 * and its container tags, then reads trailing tags backwards from the end. Tag offsets give the
 * audio range; writes rely on it and on the loaded file size, so each write needs an earlier load
 * of the unchanged file. Tags go in place when they fit, else through a full copy.
 */
#include "vexaaudiofile.h"

#include "apev2/vexaapev2tag.h"
#include "asf/vexaaudiofileasftag.h"
#include "asf/wmamanagermanaged.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "core/readaheadfile.h"
#include "flac/vexaaudiofileflacfile.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2taghelper.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/internalid3v2tagheader.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "id3v2/vexaid3v2commentfield.h"
#include "lyrics3/vexalyrics3v2tag.h"
#include "monkey/vexaaudiofilemonkeyfile.h"
#include "mp4/m4afile.h"
#include "mp4/m4atag.h"
#include "mpc/vexaaudiofilempcfile.h"
#include "mpeg/vexaaudiofilempegfile.h"
#include "vexaaudiofilehelper.h"
#include "vexaaudiofileunknownfile.h"
#include "vexafiletypetable.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "wav/vexawavfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Audio is copied in blocks of this size, never as a whole.
constexpr qint64 kCopyBlock = 1 << 20;

// Turns a failed or short write into an EVexaAudioFile naming the file and the reason FileGuards
// gives, so callers need no return check.
void writeAll(QIODevice &AStream, const QByteArray &ABytes, const QString &AFilename)
{
    QString reason;
    if (!FileGuards::WriteAll(AStream, ABytes, &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, reason}));
}

// What a tag writes into a stream, as bytes.
template <typename Writer>
QByteArray bytesOf(Writer AWriter)
{
    // Runs the writer against an in-memory buffer, so a tag's serialised form exists as one block
    // before any file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AWriter(buffer);
    return bytes;
}
} // namespace

QByteArray TVexaAudioFile::ReadCacheFile(const QString &AFilename)
{
    // Unlike ReadFileRange, a cache file is read whole and only a failed open throws; an empty
    // file yields empty bytes.
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(
            Format(QStringLiteral("Cannot read the tag cache file %s: %s"), {AFilename, file.errorString()}));
    return file.readAll();
}

void TVexaAudioFile::SaveCacheFile(const QString &AFilename, const QByteArray &ABytes)
{
    // Through a temporary file: an existing file of the name is only replaced by a complete one.
    QSaveFile file(AFilename);
    if (!file.open(QIODevice::WriteOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot create file %s: %s"), {AFilename, file.errorString()}));
    writeAll(file, ABytes, AFilename);
    if (!file.commit())
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, file.errorString()}));
}

QByteArray TVexaAudioFile::ReadFileRange(const QString &AFilename, qint64 AOffset, qint64 ASize)
{
    // A zero or negative size asks for nothing and returns without opening the file.
    if (ASize <= 0)
        return {};
    QFile source(AFilename);
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly) && source.seek(AOffset))
        bytes = source.read(ASize);
    // A failed open, a failed seek and a short read all leave fewer bytes than asked and throw
    // here; e.g. 128 bytes asked at offset 1000 of a 1050-byte file gives 50 bytes and throws.
    if (bytes.size() != ASize)
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    return bytes;
}

QByteArray TVexaAudioFile::TagBytesInFile(TVexaTagKind AKind) const
{
    const TVexaAbstractTagClass *tag = Tag(AKind);
    // Copies the tag's bytes straight from the loaded file at the offset and size found by the
    // last load; a tag that does not exist gives empty bytes and no file access.
    return tag->Exists() ? ReadFileRange(FActiveFilename, tag->OffsetInStream(), tag->BytesInFile()) : QByteArray();
}

TVexaAudioFile::TVexaAudioFile(bool AGiveAPE2Priority, bool AFastScanID3v2, bool ASaveTrueID3v24)
    : FGiveAPE2Priority(AGiveAPE2Priority), FFastScanID3v2(AFastScanID3v2), FSaveTrueID3v24(ASaveTrueID3v24),
      FUnknownFile(std::make_unique<TVexaAudioFileUnknownFile>())
{
    // One reader per type whose table row has a factory; the other slots stay empty, and Load
    // treats an empty slot as no reader.
    for (int type = 0; type < kFileTypeCount; ++type)
        if (const auto makeReader = TVexaFileTypeTable::Row(TVexaAudioFileFileTypes(type)).MakeReader)
            FReaders[type] = makeReader();
    // The ID3v2 tag object is usable from construction, so its save-version mode is set before any
    // load.
    ID3v2Tag()->SetTagMode(tmSaveID3v24, ASaveTrueID3v24);
}

TVexaAudioFile::~TVexaAudioFile() = default;

TVexaAudioFileFileTypes TVexaAudioFile::FileTypeFromName(const QString &AFilename)
{
    return TVexaFileTypeTable::TypeFromName(AFilename);
}

bool TVexaAudioFile::TypeCarries(TVexaAudioFileFileTypes AType, TVexaTagKind AKind)
{
    // Whether files of the type can hold the tag kind, by the type's table row; every TypeSupports
    // helper below asks this.
    return TVexaFileTypeTable::Row(AType).Tags.Contains(AKind);
}

bool TVexaAudioFile::TypeSupportsID3v2(TVexaAudioFileFileTypes AType)
{
    return TypeCarries(AType, tkID3v2);
}
bool TVexaAudioFile::TypeSupportsID3v1(TVexaAudioFileFileTypes AType)
{
    return TypeCarries(AType, tkID3v1);
}
bool TVexaAudioFile::TypeSupportsLyrics3v2(TVexaAudioFileFileTypes AType)
{
    return TypeCarries(AType, tkLyrics3v2);
}
bool TVexaAudioFile::TypeSupportsAPEv2(TVexaAudioFileFileTypes AType)
{
    return TypeCarries(AType, tkAPEv2);
}

bool TVexaAudioFile::LoadFromFile(const QString &AFilename, bool ASkipID3v1)
{
    // A full load that reads container tags; ASkipID3v1 leaves the ID3v1 tag unread and cleared.
    return Answer(Load(AFilename, ASkipID3v1, false), AFilename);
}

bool TVexaAudioFile::LoadFilePropertiesFromFile(const QString &AFilename)
{
    // The quick load: no container tags, no chapters, the leading ID3v2 tag decoded fast, and
    // ID3v1 not skipped.
    return Answer(Load(AFilename, false, true), AFilename);
}

bool TVexaAudioFile::Answer(TLoadResult AResult, const QString &AFilename)
{
    // A missing file throws, a path that opens as no audio file answers false, and a completed
    // load answers true.
    switch (AResult) {
    case lrMissing:
        throw EVexaAudioFile(Format(QStringLiteral("File not found (%s)"), {AFilename}));
    case lrCannotOpen:
        return false;
    case lrLoaded:
        break;
    }
    return true;
}

TVexaAudioFile::TLoadResult TVexaAudioFile::Load(const QString &AFilename, bool ASkipID3v1, bool AQuick)
{
    TReadAheadFile file;
    const TReadAheadFile::TOpenResult opened = file.Open(AFilename);
    // A missing file returns before any state changes, so the previous load's tags and positions
    // stay in place.
    if (opened == TReadAheadFile::orMissing)
        return lrMissing;

    // From here the object describes the new file: name, type, unknown flag, size and chapters are
    // reset and every reader and container tag is marked absent, even when the open then fails.
    FActiveFilename = AFilename;
    FActiveFileType = FileTypeFromName(AFilename);
    FUnknownAnswered = false;
    FLoadedFileSize = -1;
    FContainerChapters.reset();
    for (const auto &reader : FReaders)
        if (reader)
            reader->SetExists(false);
    FUnknownFile->SetExists(false);
    for (const TVexaTagKind kind : TVexaTagSet::Kinds())
        if (TVexaTagSet::Row(kind).Placement == TVexaTagSet::plContainer)
            Tag(kind)->SetExists(false);

    // A folder, FIFO or device is no audio file; reading one may never end.
    if (opened != TReadAheadFile::orOpened)
        return lrCannotOpen;
    // Recorded only for an opened file; both writers compare it with the file on disk and refuse
    // or fall back while it is -1 or differs.
    FLoadedFileSize = file.size();

    const TVexaFileTypeTable::TRow &row = TVexaFileTypeTable::Row(FActiveFileType);
    // Runs before the reader because its result is where the audio starts, which the reader and
    // the bitrate step both take.
    const qint64 audioStart = LoadLeadingID3v2(file, AFilename, AQuick);
    TVexaAbstractFile *reader = Reader(FActiveFileType);
    if (reader) {
        // Container tags are read by the reader from the same open file after it has parsed the
        // stream.
        reader->LoadFromStream(file, AFilename, audioStart);
        // The quick load reads no tag from inside a container.
        if (!AQuick)
            for (const TVexaTagKind kind : row.Tags)
                if (TVexaTagSet::Row(kind).Placement == TVexaTagSet::plContainer)
                    reader->LoadOwnTag(*Tag(kind), file);
        // Chapters outside the tags, when asked for, while the file is open.
        if (FLoadContainerChapters && !AQuick && reader->Exists() &&
            (FActiveFileType == aftM4A || FActiveFileType == aftWMA))
            FContainerChapters = ContainerChapters(file);
    }
    // Types without a reader of their own, and streams their reader did not
    // recognise, are answered by the unknown reader.
    if (row.UnknownAnswers && (!reader || !reader->Exists())) {
        FUnknownFile->LoadFromStream(file, AFilename, 0);
        FUnknownAnswered = true;
    }

    LoadTrailingTags(file, ASkipID3v1);
    // Musepack and Monkey's Audio count their bitrate over the bytes between the tags.
    const auto tagSize = [this](TVexaTagKind AKind) { return Tag(AKind)->BytesInFile(); };
    // A reader has one type, so at most one of these casts matches; other readers keep the bitrate
    // they computed.
    if (auto *mpc = dynamic_cast<TVexaAudioFileMPCFile *>(reader))
        mpc->RecalcualteBitrate(audioStart, tagSize(tkAPEv2), tagSize(tkID3v1));
    else if (auto *monkey = dynamic_cast<TVexaAudioFileMonkeyFile *>(reader))
        monkey->RecalcualteBitrate(audioStart, tagSize(tkAPEv2), tagSize(tkID3v1));
    return lrLoaded;
}

qint64 TVexaAudioFile::LoadLeadingID3v2(QIODevice &AStream, const QString &AFilename, bool AQuick)
{
    TVexaAudioFileID3v2TagClass *id3v2 = ID3v2Tag();
    const TVexaFileTypeTable::TLeadingID3v2 leading = TVexaFileTypeTable::Row(FActiveFileType).LeadingID3v2;
    // liRead parses the whole tag, fast when quick or when fast scanning is set, and the audio
    // starts at its size; the other modes only learn the size to skip.
    if (leading == TVexaFileTypeTable::liRead) {
        id3v2->SetFastDecoding(AQuick || FFastScanID3v2);
        id3v2->LoadFromStream(AStream, AFilename, 0, soBeginning);
        return id3v2->Size();
    }
    // liSkipCounted reads only the header so existence and size are known; any other mode but
    // liRead drops what an earlier load left in the ID3v2 object.
    if (leading == TVexaFileTypeTable::liSkipCounted)
        id3v2->LoadHeader(AStream);
    else
        id3v2->Clear();
    // liNone: the type has no leading tag, so audio starts at byte 0 and the stream is not moved.
    if (leading == TVexaFileTypeTable::liNone)
        return 0;
    // The size of an ID3v2 tag in front of a container that only skips it.
    qint64 size = 0;
    // A failed seek or an unrecognised header counts as no tag; the stream is left at the returned
    // size, e.g. at 2048 past a 2048-byte tag, or at 0.
    if (!AStream.seek(0) || !TVexaAudioFileID3v2TagClass::ID3v2TagExists(AStream, size))
        size = 0;
    AStream.seek(size);
    return size;
}

void TVexaAudioFile::LoadTrailingTags(QIODevice &AStream, bool ASkipID3v1)
{
    // fromEnd grows by each tag found, so the next kind is looked for just in front of it; e.g.
    // after a 128-byte tag the next search ends 128 bytes before the end, while an absent tag adds
    // nothing.
    qint64 fromEnd = 0;
    for (const TVexaTagKind kind : TVexaTagSet::TrailingFromEnd()) {
        TVexaAbstractTagClass *tag = Tag(kind);
        if (TypeCarries(FActiveFileType, kind) && !(kind == tkID3v1 && ASkipID3v1)) {
            tag->LoadFromStream(AStream, FActiveFilename, -fromEnd, soEnd);
            if (tag->Exists())
                fromEnd += tag->Size();
        } else {
            // A tag the type cannot carry must not survive from an earlier load.
            tag->Clear();
            tag->SetExists(false);
        }
    }
}

void TVexaAudioFile::GetAudioStartAndEndPositionFromFile(const QString &AFilename, qint64 &AStartPos, qint64 &AEndPos)
{
    // A separate object with fast ID3v2 scanning measures the file, leaving any other object's
    // state alone; a missing file throws out of LoadFromFile.
    TVexaAudioFile audio(false, true, false);
    audio.LoadFromFile(AFilename, false);
    AStartPos = audio.AudioStartPosition();
    AEndPos = audio.AudioEndPosition();
}

TVexaAbstractFile *TVexaAudioFile::ActiveFileClass() const
{
    // A load resets every reader and loads only the one of its type.
    for (const auto &reader : FReaders)
        if (reader && reader->Exists())
            return reader.get();
    // No reader recognised the file, or it did not open: the unknown reader stands in, so callers
    // always get a reader.
    return FUnknownFile.get();
}

TVexaAudioFileMPEGFile *TVexaAudioFile::MPEGObject() const
{
    return static_cast<TVexaAudioFileMPEGFile *>(Reader(aftMPEG));
}

TVexaID3v1Tag *TVexaAudioFile::ID3v1Tag() const
{
    return FTags.As<TVexaID3v1Tag>(tkID3v1);
}
TVexaAudioFileID3v2TagClass *TVexaAudioFile::ID3v2Tag() const
{
    return FTags.As<TVexaAudioFileID3v2TagClass>(tkID3v2);
}
TVexaAPEv2Tag *TVexaAudioFile::APEv2Tag() const
{
    return FTags.As<TVexaAPEv2Tag>(tkAPEv2);
}
TVexaLyrics3v2Tag *TVexaAudioFile::Lyrics3v2Tag() const
{
    return FTags.As<TVexaLyrics3v2Tag>(tkLyrics3v2);
}

bool TVexaAudioFile::Contains(TVexaTagKind AKind) const
{
    // The kind's row picks the rule: the tag alone, the tag only when the active type can carry
    // it, or any recognising reader whose type carries the kind, which needs no tag object to
    // exist.
    switch (TVexaTagSet::Row(AKind).CountedWhen) {
    case TVexaTagSet::cwTagExists:
        return Tag(AKind)->Exists();
    case TVexaTagSet::cwTagOfTheActiveType:
        return TypeCarries(FActiveFileType, AKind) && Tag(AKind)->Exists();
    case TVexaTagSet::cwReaderRecognised:
        for (int type = 0; type < kFileTypeCount; ++type) {
            const TVexaAbstractFile *reader = Reader(TVexaAudioFileFileTypes(type));
            if (reader && reader->Exists() && TypeCarries(TVexaAudioFileFileTypes(type), AKind))
                return true;
        }
        break;
    }
    return false;
}

TContainedTags TVexaAudioFile::GetTags() const
{
    TContainedTags tags;
    for (const TVexaTagKind kind : TVexaTagSet::Kinds())
        tags.*TVexaTagSet::Row(kind).Contained = Contains(kind);
    return tags;
}

quint8 TVexaAudioFile::PresentTags() const
{
    quint8 present = 0;
    quint8 bit = 1;
    // Bit n stands for the n-th kind in the active type's PresentTagBits; e.g. with kinds A, B, C
    // where only B exists and is non-empty, the result is 2.
    for (const TVexaTagKind kind : TVexaFileTypeTable::Row(FActiveFileType).PresentTagBits) {
        const TVexaAbstractTagClass *tag = Tag(kind);
        if (tag->Exists() && !tag->IsEmpty())
            present |= bit;
        bit = quint8(bit << 1);
    }
    return present;
}

qint64 TVexaAudioFile::ID3v2Offset() const
{
    return ID3v2Tag()->OffsetInStream();
}
qint64 TVexaAudioFile::ID3v1Offset() const
{
    return ID3v1Tag()->OffsetInStream();
}
qint64 TVexaAudioFile::Lyrics3v2Offset() const
{
    return Lyrics3v2Tag()->OffsetInStream();
}
qint64 TVexaAudioFile::APEv2Offset() const
{
    return APEv2Tag()->OffsetInStream();
}
qint64 TVexaAudioFile::FLACOffset() const
{
    return static_cast<const TVexaAudioFileFLACFile *>(Reader(aftFLAC))->VorbisCommentsOffset();
}
qint64 TVexaAudioFile::ID3v2Size() const
{
    return ID3v2Tag()->Size();
}
qint64 TVexaAudioFile::ID3v1Size() const
{
    return ID3v1Tag()->Size();
}
qint64 TVexaAudioFile::Lyrics3v2Size() const
{
    return Lyrics3v2Tag()->Size();
}
qint64 TVexaAudioFile::APEv2Size() const
{
    return APEv2Tag()->Size();
}
QString TVexaAudioFile::ID3v2TagVersion() const
{
    return ID3v2Tag()->Version();
}
quint32 TVexaAudioFile::ID3v2PCNT() const
{
    return ID3v2Tag()->PCNTValue();
}
bool TVexaAudioFile::HasMultipleComments() const
{
    return ID3v2Tag()->ID3v2Iterator()->NumberOfNativeComments() > 0;
}
bool TVexaAudioFile::HasPictures() const
{
    // ID3v2 pictures count without an existence check; each container tag counts only while it
    // exists, so one marked absent at load is ignored.
    return ID3v2Tag()->ID3v2Iterator()->APICCount() > 0 || (VorbisTag()->Exists() && VorbisTag()->HasPictures()) ||
           (ASFTag()->Exists() && ASFTag()->HasPictures()) || (M4ATag()->Exists() && M4ATag()->HasPictures());
}
bool TVexaAudioFile::OldFeaturedArtistConverted() const
{
    return ID3v2Tag()->FeaturedArtistConverted();
}

QString TVexaAudioFile::GetFirstNativeComment() const
{
    const TID3v2TagIterator *iterator = ID3v2Tag()->ID3v2Iterator();
    // The first native comment wins; each CRLF pair becomes one space, so "a\r\nb" gives "a b",
    // while a lone line feed stays.
    for (qsizetype i = 0; i < iterator->COMMCount(); ++i)
        if (iterator->COMM(i)->IsNative())
            return iterator->COMM(i)->Content().replace(QLatin1String("\r\n"), QLatin1String(" "));
    return {};
}

bool TVexaAudioFile::SaveInCompatibleMode() const
{
    return ID3v2Tag()->HasTagMode(tmCompatible);
}
void TVexaAudioFile::SetSaveInCompatibleMode(bool AValue)
{
    ID3v2Tag()->SetTagMode(tmCompatible, AValue);
}
bool TVexaAudioFile::NoAutoConversionID3v2() const
{
    return ID3v2Tag()->HasTagMode(tmNoFrameConversion);
}
void TVexaAudioFile::SetNoAutoConversionID3v2(bool AValue)
{
    ID3v2Tag()->SetTagMode(tmNoFrameConversion, AValue);
}
quint32 TVexaAudioFile::PaddingSize() const
{
    return ID3v2Tag()->PaddingSize();
}
void TVexaAudioFile::SetPaddingSize(quint32 AValue)
{
    ID3v2Tag()->SetPaddingSize(AValue);
}

void TVexaAudioFile::AddTXXXItemToID3v2List(const QString &ADescription, const QString &AValue)
{
    ID3v2Tag()->SetUserText(ADescription, AValue);
}

void TVexaAudioFile::AddTXXXItemToID3v2List(const QString &ADescription, qint32 AValue)
{
    // The same SetUserText as the text overload, with the decimal text of the number, e.g. 7
    // becomes "7".
    ID3v2Tag()->SetUserText(ADescription, QString::number(AValue));
}

void TVexaAudioFile::AddCOMMItemToID3v2List(const QString &ADescription, const QString &AValue)
{
    ID3v2Tag()->SetComment(ADescription, AValue);
}

void TVexaAudioFile::AddAPICItemToID3v2List(quint8 AType, const QString &ADescription, const QString &AFilename)
{
    TID3v2TagIterator *iterator = ID3v2Tag()->ID3v2Iterator();
    // A picture with the same type and description is reloaded in place rather than duplicated;
    // only a new pair creates a field.
    const qsizetype index = iterator->FindAPICIndexByTypeAndDescription(AType, ADescription);
    if (index >= 0) {
        iterator->APIC(index)->LoadPictureFromFile(AFilename);
        return;
    }
    // The new field is filled completely before AddTagItem hands it to the tag.
    auto *picture = new TVexaID3v2AttachedPictureField;
    picture->SetPictureType(AType);
    picture->SetDescription(ADescription);
    picture->LoadPictureFromFile(AFilename);
    ID3v2Tag()->AddTagItem(picture);
}

void TVexaAudioFile::ClearComments(bool ANativeOnly)
{
    ID3v2Tag()->ClearComments(ANativeOnly);
}
void TVexaAudioFile::ClearPictures()
{
    ID3v2Tag()->ClearPictures();
}
void TVexaAudioFile::ClearTXXX()
{
    ID3v2Tag()->ClearTXXX();
}
void TVexaAudioFile::ClearPRIV()
{
    ID3v2Tag()->ClearPRIV();
}
void TVexaAudioFile::ClearPCNT()
{
    ID3v2Tag()->ClearPCNT();
}
void TVexaAudioFile::ConvertITunesTags()
{
    ID3v2Tag()->ConvertITunesTags();
}
QString TVexaAudioFile::iTunesTSO2() const
{
    return ID3v2Tag()->iTunesTSO2();
}
void TVexaAudioFile::SetiTunesTSO2(const QString &AValue)
{
    ID3v2Tag()->SetTextFrame("TSO2", AValue);
}
bool TVexaAudioFile::BadAPETag() const
{
    return APEv2Tag()->BadHeader();
}

TAbstractTagIterator *TVexaAudioFile::ID3v1Iterator() const
{
    return Tag(tkID3v1)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::ID3v2Iterator() const
{
    return Tag(tkID3v2)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::APEv2Iterator() const
{
    return Tag(tkAPEv2)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::Lyrics3v2Iterator() const
{
    return Tag(tkLyrics3v2)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::VorbisCommentIterator() const
{
    return Tag(tkVorbis)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::ASFIterator() const
{
    return Tag(tkASF)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::M4AIterator() const
{
    return Tag(tkM4A)->TagIterator();
}
TAbstractTagIterator *TVexaAudioFile::WAVEIterator() const
{
    return Tag(tkWAV)->TagIterator();
}

qint64 TVexaAudioFile::AudioStartPosition() const
{
    // The audio starts right after the leading ID3v2 tag, counted by its Size, or at 0 without
    // one.
    return ID3v2Tag()->Exists() ? ID3v2Tag()->Size() : 0;
}

qint64 TVexaAudioFile::AudioEndPosition() const
{
    const bool ape = APEv2Tag()->Exists();
    const bool lyrics = Lyrics3v2Tag()->Exists();
    // Trailing tags are stacked, so the audio ends at the lowest one; e.g. APEv2 at 5000 and
    // Lyrics3v2 at 4800 give 4800, and ID3v1 only counts when neither of the others exists.
    qint64 end = ActiveFileClass()->FileSize();
    if (ape && lyrics)
        end = qMin(APEv2Tag()->OffsetInStream(), Lyrics3v2Tag()->OffsetInStream());
    else if (ape)
        end = APEv2Tag()->OffsetInStream();
    else if (lyrics)
        end = Lyrics3v2Tag()->OffsetInStream();
    else if (ID3v1Tag()->Exists())
        end = ID3v1Tag()->OffsetInStream();
    // A leading tag that runs into the trailing ones leaves no audio, never
    // an audio range that ends before it starts.
    return qMax(end, AudioStartPosition());
}

void TVexaAudioFile::SetForceSaveContentsFromID3v2(bool AValue)
{
    FForceSaveContentsFromID3v2 = AValue;
    // Also switches the active type to MPEG, so later Contains and PresentTags calls use the MPEG
    // row until the next load.
    FActiveFileType = aftMPEG;
}

void TVexaAudioFile::ClearID3v1Comment()
{
    ID3v1Tag()->SetContentByKey("Comment", QString());
}

void TVexaAudioFile::ClearID3v1Track()
{
    ID3v1Tag()->SetContentByKeyAsInteger("Track", -1);
}

void TVexaAudioFile::SetHasID3v2()
{
    // Marks the tag existing without loading it, so AudioStartPosition counts its Size.
    ID3v2Tag()->SetExists(true);
}

void TVexaAudioFile::InvalidateTags(bool AID3v1, bool ALyrics3, bool AApe2, bool AVorbis, bool AID3v2)
{
    const std::pair<bool, TVexaTagKind> flags[] = {
        {AID3v1, tkID3v1}, {ALyrics3, tkLyrics3v2}, {AApe2, tkAPEv2}, {AVorbis, tkVorbis}, {AID3v2, tkID3v2}};
    // Only the flagged kinds are cleared, in memory; nothing is written to disk.
    for (const auto &[flag, kind] : flags)
        if (flag)
            Tag(kind)->Clear();
}

void TVexaAudioFile::SaveID3v2Cache(QIODevice &AStream)
{
    ID3v2Tag()->SaveToStream(AStream);
}

void TVexaAudioFile::SaveID3v2CacheAsFile(const QString &AFilename)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveID3v2Cache(buffer);
    const QByteArray bytes = buffer.data();
    // Nothing written, or a bare header: the result is to carry no ID3v2 tag.
    if (bytes.size() <= TVexaAudioFileID3v2TagClass::kHeaderSize || ID3v2Tag()->EmptyTagWritten()) {
        // Removing the file matters: ApplyID3AndLyricsTagsToMPEGFile then gets no ID3v2 bytes for
        // a named but absent cache, so in place the room becomes padding and a full copy writes no
        // leading tag.
        QFile::remove(AFilename);
        return;
    }
    SaveCacheFile(AFilename, bytes);
}

void TVexaAudioFile::SaveID3v1Cache(QIODevice &AStream)
{
    ID3v1Tag()->SaveToStream(AStream);
}

void TVexaAudioFile::SaveID3v1CacheAsFile(const QString &AFilename, bool AUseCustomData, bool AForceEmptyYear)
{
    if (!AUseCustomData) {
        // Unless custom data is asked for, the ID3v1 fields are refilled from the ID3v2 tag's
        // values: each text property, the release year, or -1 when an empty year is forced, and
        // the track number.
        const TVexaAudioFileAbstractPropertyGetter *model = ID3v2Tag()->PropertyGetter();
        TVexaID3v1Tag *id3v1 = ID3v1Tag();
        for (const TVexaTagProperty property : TVexaTagPropertyTable::TextProperties(tkID3v1))
            id3v1->SetContentByKey(TVexaTagPropertyTable::Key(property, tkID3v1), model->GetText(property));
        id3v1->SetContentByKeyAsInteger(TVexaTagPropertyTable::Key(tpReleaseDate, tkID3v1),
                                        AForceEmptyYear ? -1 : model->GetDate(tpReleaseDate).Year);
        id3v1->SetContentByKeyAsInteger(TVexaTagPropertyTable::Key(tpCurrentTrack, tkID3v1),
                                        model->GetNumber(tpCurrentTrack));
    }
    SaveCacheFile(AFilename, bytesOf([&](QIODevice &AStream) { SaveID3v1Cache(AStream); }));
}

void TVexaAudioFile::SaveAPE2Cache(QIODevice &AStream)
{
    APEv2Tag()->SaveToStream(AStream);
}

void TVexaAudioFile::SaveAPE2CacheAsFile(const QString &AFilename)
{
    SaveCacheFile(AFilename, bytesOf([&](QIODevice &AStream) { SaveAPE2Cache(AStream); }));
}

void TVexaAudioFile::SaveLyrics3v2Cache(QIODevice &AStream)
{
    Lyrics3v2Tag()->SaveToStream(AStream);
}

void TVexaAudioFile::SaveLyrics3v2CacheAsFile(const QString &AFilename)
{
    const TVexaAudioFileAbstractPropertyGetter *model = ID3v2Tag()->PropertyGetter();
    // Each three-letter Lyrics3v2 field takes the text of one ID3v2 property, so the Lyrics3v2
    // cache mirrors the ID3v2 values at save time.
    const std::pair<const char *, TVexaTagProperty> fields[] = {{"LYR", tpLyrics},   {"INF", tpComment},
                                                                {"AUT", tpLyricist}, {"EAL", tpAlbum},
                                                                {"EAR", tpArtist},   {"ETT", tpTitle}};
    for (const auto &[id, property] : fields)
        Lyrics3v2Tag()->SetContentByKey(id, model->GetText(property));
    SaveCacheFile(AFilename, bytesOf([&](QIODevice &AStream) { SaveLyrics3v2Cache(AStream); }));
}

bool TVexaAudioFile::IsEmptyID3v1Cache(const QByteArray &ABytes)
{
    // Empty means at least 4 bytes, a last byte of 255 (the ID3v1 genre byte) and zero in every
    // byte from index 3 up to it; the first three bytes are not looked at. E.g. "TAG", 124 zero
    // bytes and 255 is empty; any set byte between makes it a real tag.
    if (ABytes.size() < 4 || static_cast<quint8>(ABytes.back()) != 255)
        return false;
    for (qsizetype i = 3; i < ABytes.size() - 1; ++i)
        if (ABytes.at(i) != 0)
            return false;
    return true;
}

void TVexaAudioFile::CheckWritable(const QString &AFilename) const
{
    // Renaming a new file over the original would also replace a write-protected
    // one; refuse as writing into it would.
    // The owner's write bit alone does not say whether we may write: the file
    // may belong to someone else.
    if (!(QFile::permissions(AFilename) & QFile::WriteOwner) || !QFileInfo(AFilename).isWritable())
        throw EVexaAudioFile(Format(QStringLiteral("%s is write-protected"), {AFilename}));
}

TVexaAudioFile::TWriteAccess::TWriteAccess(const TVexaAudioFile &AFile, const QString &AFilename)
    : FFilename(AFilename), FWasReadOnly(AFile.LiftReadOnly(AFilename))
{
    // The read-only flag is lifted first so the check sees the writable state; a failing check
    // must undo the lift itself, as a constructor that throws runs no destructor.
    try {
        AFile.CheckWritable(AFilename);
    } catch (...) {
        if (FWasReadOnly)
            TVexaAudioFileHelper::RestoreReadOnly(AFilename);
        throw;
    }
}

TVexaAudioFile::TWriteAccess::~TWriteAccess()
{
    // Restores read-only only when this object lifted it, on every exit from the write's scope,
    // exceptions included.
    if (FWasReadOnly)
        TVexaAudioFileHelper::RestoreReadOnly(FFilename);
}

bool TVexaAudioFile::LiftReadOnly(const QString &AFilename) const
{
    bool wasReadOnly = false;
    // Nothing is lifted unless FOverrideReadOnly is set; then wasReadOnly stays false, the
    // destructor restores nothing and CheckWritable refuses a protected file.
    if (FOverrideReadOnly && !TVexaAudioFileHelper::RemoveReadOnly(AFilename, &wasReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("%s is write-protected"), {AFilename}));
    return wasReadOnly;
}

void TVexaAudioFile::RequireFreeSpace(const QString &AFilename, qint64 ABytes)
{
    TVexaDialogResult answer = TVexaAudioFileHelper::CheckFreeDiskSpace(AFilename, ABytes);
    // Asks again for as long as the answer is drRetry; only drAbort stops the write, and any other
    // answer goes ahead.
    while (answer == drRetry)
        answer = TVexaAudioFileHelper::CheckFreeDiskSpace(AFilename, ABytes);
    if (answer == drAbort)
        throw EVexaAudioFile(Format(QStringLiteral("Not enough free space to write %s"), {AFilename}));
}

QByteArray TVexaAudioFile::TrailingBlocks(const QByteArray &AAPEv2, const QByteArray &ALyrics3v2,
                                          const QByteArray &AID3v1)
{
    // Readers find a Lyrics3v2 tag through the ID3v1 tag behind it: without
    // one, an empty ID3v1 tag follows it.
    if (AID3v1.isEmpty() && !ALyrics3v2.isEmpty())
        return AAPEv2 + ALyrics3v2 + TVexaID3v1Tag().ToBytes();
    // Front to back as written after the audio: APEv2, then Lyrics3v2, then ID3v1; an empty block
    // just drops out.
    return AAPEv2 + ALyrics3v2 + AID3v1;
}

QByteArray TVexaAudioFile::RoomForTag(qint64 ASize)
{
    constexpr qsizetype kHeader = TInternalID3v2TagHeader::kSize;
    // The whole tag is clamped between a bare header and the largest size a 28-bit synchsafe field
    // can count plus the header; e.g. the header size plus 100 gives a size field of 100 and 100
    // zero bytes of padding.
    const qsizetype size = qsizetype(qBound<qint64>(kHeader, ASize, 0x0FFFFFFF + kHeader));
    // A header with no flags set; bytes 6 to 9 then take the synchsafe size.
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += TID3v2TagHelper::WriteSynchsafe(quint32(size - kHeader));
    tag.resize(size, '\0');
    return tag;
}

bool TVexaAudioFile::WriteTagsInPlace(const QString &AFilename, const QByteArray &AID3v2, const QByteArray &ATrailing)
{
    constexpr qsizetype kHeader = TInternalID3v2TagHeader::kSize;
    // The room is the leading tag's whole size; any condition below that cannot hold returns false
    // before a byte is written, so RewriteFile does the full copy instead.
    const qint64 room = AudioStartPosition();
    const qint64 end = AudioEndPosition();
    QFile file(AFilename);
    // A room no larger than a header, or too large for a synchsafe size, cannot hold a rewritten
    // tag.
    if (room <= kHeader || room - kHeader > 0x0FFFFFFF || end < room || !file.open(QIODevice::ReadWrite))
        return false;
    if (FLoadedFileSize < 0 || file.size() != FLoadedFileSize || end > file.size())
        return false; // the rewrite tells
    // The room: the file's leading ID3v2 tag, up to where the audio starts.
    const QByteArray head = file.read(kHeader);
    const auto plainTag = [](const QByteArray &ATag) {
        // Without an extended header (it may count the padding) and without a footer (no padding then).
        return ATag.size() >= kHeader && ATag.startsWith("ID3") && quint8(ATag.at(3)) >= 2 && quint8(ATag.at(3)) <= 4 &&
               (quint8(ATag.at(5)) & 0x50) == 0;
    };
    // Both the tag on disk and the new tag must pass, which also takes a major version byte of 2
    // to 4; a tag of another layout makes the caller fall back to the full copy.
    if (!plainTag(head))
        return false;
    // No tag to write leaves the room as a tag of padding alone.
    QByteArray tag = AID3v2.isEmpty() ? RoomForTag(room) : AID3v2;
    // A new tag larger than the room would overwrite audio, so it falls back too.
    if (!plainTag(tag) || tag.size() > room)
        return false;
    // The new tag is padded with zeros up to the room and its size field rewritten to match; e.g.
    // room 4096 and a 3000-byte tag give 1096 bytes of padding and a size field of 4096 minus the
    // header.
    tag.resize(qsizetype(room), '\0');
    tag.replace(6, 4, TID3v2TagHelper::WriteSynchsafe(quint32(room - kHeader)));

    // The trailing tags first: only they may need more room on the volume.
    if (!file.seek(end))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, file.errorString()}));
    writeAll(file, ATrailing, AFilename);
    // Resizing to the end plus the new trailing bytes cuts off old trailing tags that were longer
    // than the new ones.
    if (!file.resize(end + ATrailing.size()) || !file.seek(0))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, file.errorString()}));
    // The leading tag goes last and covers exactly the room, so the audio between start and end is
    // not written.
    writeAll(file, tag, AFilename);
    // Flushed to disk before success is reported; a failure here throws rather than falling back,
    // as the file has already changed.
    if (!FileGuards::SyncToDisk(file))
        throw EVexaAudioFile(
            Format(QStringLiteral("Error writing file %s: %s"), {AFilename, FileGuards::DeviceErrorText(file)}));
    return true;
}

void TVexaAudioFile::RewriteFile(const QString &AFilename, const QByteArray &AID3v2, const QByteArray &ATrailing,
                                 qint64 ARequiredSpace)
{
    // The in-place write, when enabled, goes first; only when it declines, before touching the
    // file, does the copy begin.
    if (FWriteInPlace && WriteTagsInPlace(AFilename, AID3v2, ATrailing))
        return;
    // Free space is checked only when the caller gives a size.
    if (ARequiredSpace > 0)
        RequireFreeSpace(AFilename, ARequiredSpace);
    const qint64 start = AudioStartPosition();
    const qint64 end = AudioEndPosition();
    QFile source(AFilename);
    if (!source.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    // The audio range comes from the last load; a file whose size changed since then, or a range
    // outside it, is refused before anything is written.
    if (FLoadedFileSize < 0 || source.size() != FLoadedFileSize || start < 0 || end < start || end > source.size())
        throw EVexaAudioFile(Format(QStringLiteral("The file has changed since it was read (%s)"), {AFilename}));

    QSaveFile target(AFilename);
    // Without the direct-write fallback, open fails when no temporary file can be made beside the
    // original, instead of writing into the original.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot create file %s: %s"), {AFilename, target.errorString()}));
    // Output order: the new leading tag, the audio copied unchanged from start to end, then the
    // trailing blocks.
    writeAll(target, AID3v2, AFilename);
    if (!source.seek(start))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    for (qint64 left = end - start; left > 0;) {
        const QByteArray block = source.read(qMin(left, kCopyBlock));
        // An empty read before the range is copied means the source ended or failed; cancelWriting
        // keeps the partial copy from replacing the original.
        if (block.isEmpty()) {
            target.cancelWriting();
            throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
        }
        writeAll(target, block, AFilename);
        left -= block.size();
    }
    writeAll(target, ATrailing, AFilename);
    // The source is closed before commit renames the new file over its name.
    source.close();
    if (!target.commit())
        throw EVexaAudioFile(
            Format(QStringLiteral("Error writing file %s: %s"), {AFilename, FileGuards::DeviceErrorText(target)}));
}

void TVexaAudioFile::ApplyID3AndLyricsTagsToMPEGFile(const QString &AFilename, const QString &AID3v2Cache,
                                                     const QString &ALyrics3Cache, const QString &AID3v1Cache)
{
    // Lifts read-only, when so configured, for the whole write and restores it when the method
    // leaves, thrown or not.
    const TWriteAccess access(*this, AFilename);

    QByteArray id3v2;
    // A named cache file that exists wins; no name at all re-serialises the loaded tag when it
    // exists; a name whose file is missing gives no ID3v2 bytes.
    if (!AID3v2Cache.isEmpty() && QFileInfo::exists(AID3v2Cache)) {
        id3v2 = ReadCacheFile(AID3v2Cache);
    } else if (AID3v2Cache.isEmpty() && ID3v2Tag()->Exists()) {
        QBuffer buffer(&id3v2);
        buffer.open(QIODevice::WriteOnly);
        ID3v2Tag()->SaveToStream(buffer);
    }

    // A tag the write does not change goes back as it stands in the file.
    QByteArray lyrics;
    if (!ALyrics3Cache.isEmpty() && QFileInfo::exists(ALyrics3Cache))
        lyrics = ReadCacheFile(ALyrics3Cache);
    else
        lyrics = TagBytesInFile(tkLyrics3v2);

    QByteArray id3v1;
    bool emptyID3v1Cache = false;
    // An empty ID3v1 cache means the tag is to go, and the flag keeps the loaded tag from being
    // put back below.
    if (!AID3v1Cache.isEmpty() && QFileInfo::exists(AID3v1Cache)) {
        id3v1 = ReadCacheFile(AID3v1Cache);
        emptyID3v1Cache = IsEmptyID3v1Cache(id3v1);
        if (emptyID3v1Cache)
            id3v1.clear();
    }
    // Without a cache file, the in-memory ID3v1 tag is written when it exists, so edits to it are
    // kept.
    if (id3v1.isEmpty() && !emptyID3v1Cache && ID3v1Tag()->Exists())
        id3v1 = ID3v1Tag()->ToBytes();

    // This write never changes APEv2; its bytes are copied from the file.
    const QByteArray ape = TagBytesInFile(tkAPEv2);

    // Space for the whole new file plus a margin, checked only when the full copy is needed.
    const qint64 required =
        AudioDataSize() + id3v2.size() + lyrics.size() + id3v1.size() + ape.size() + kFreeSpaceMargin;
    RewriteFile(AFilename, id3v2, TrailingBlocks(ape, lyrics, id3v1), required);
}

void TVexaAudioFile::ClearTags(const QString &AFilename, bool AID3v2, bool AID3v1, bool ALyrics3, bool AAPE2,
                               bool AVorbis, bool AASF, bool AM4A, bool AWAV, bool APreserveReplayGain)
{
    TVexaTagKindList remove;
    const std::pair<bool, TVexaTagKind> flags[] = {{AID3v2, tkID3v2}, {AID3v1, tkID3v1},   {ALyrics3, tkLyrics3v2},
                                                   {AAPE2, tkAPEv2},  {AVorbis, tkVorbis}, {AASF, tkASF},
                                                   {AM4A, tkM4A},     {AWAV, tkWAV}};
    // The flags become the list of tag kinds to remove.
    for (const auto &[flag, kind] : flags)
        if (flag)
            remove.Append(kind);

    // The type comes from the name here, not from any load of this object.
    const TVexaFileTypeTable::TRow &row = TVexaFileTypeTable::Row(FileTypeFromName(AFilename));
    bool rewrite = false;
    switch (row.Removal) {
    case TVexaFileTypeTable::trRewrite:
        // trRewrite: the type's tags sit around the stream, so removal means a full copy without
        // them.
        rewrite = true;
        break;
    case TVexaFileTypeTable::trOwnTagOrRewrite: {
        // The container's own tag is removed by its format's writer; the ID3
        // blocks around the stream are removed like those of an MPEG file.
        bool ownTag = false;
        // ownTag is set when any container-placed kind of the type is to be removed.
        for (const TVexaTagKind kind : row.Tags)
            ownTag |= TVexaTagSet::Row(kind).Placement == TVexaTagSet::plContainer && remove.Contains(kind);
        // With Vorbis comments the container tag is cleared by their own writer, and the ID3 flags
        // of this call are not acted on.
        if (ownTag && row.Tags.Contains(tkVorbis)) {
            ClearVorbisComments(AFilename, APreserveReplayGain);
            return;
        }
        // Otherwise the copy runs only when an ID3 kind is asked for and no container tag is; e.g.
        // removing ID3v1 alone from such a file rewrites it.
        rewrite = !ownTag && (remove.Contains(tkID3v2) || remove.Contains(tkID3v1));
        break;
    }
    case TVexaFileTypeTable::trOwnTag:
        // Removed by the writer of the container's own tag; the type alone
        // decides. MP4: the meta atom becomes a free atom; WMA: the metadata
        // attributes go; WAV: the INFO list goes.
        if (row.Tags.Contains(tkM4A)) {
            // Each branch holds write access only for the duration of its own writer's call.
            const TWriteAccess access(*this, AFilename);
            TM4AFile::FreeMetaAtom(AFilename);
            return;
        }
        if (row.Tags.Contains(tkASF)) {
            const TWriteAccess access(*this, AFilename);
            TWMAManagerManaged::ClearAllTags(AFilename);
            return;
        }
        if (row.Tags.Contains(tkWAV)) {
            const TWriteAccess access(*this, AFilename);
            TVexaWAVFile::DeleteTag(AFilename, true);
            return;
        }
        // A trOwnTag type with none of these kinds falls through and, with rewrite false, removes
        // nothing.
        break;
    case TVexaFileTypeTable::trNone:
        break;
    }
    if (!rewrite)
        return;

    const TWriteAccess access(*this, AFilename);
    // A fresh load gives current offsets and a size for RewriteFile's change check, independent of
    // this object's state.
    TVexaAudioFile audio;
    // A missing file throws inside LoadFromFile; one that cannot be opened gives false and this
    // error.
    if (!audio.LoadFromFile(AFilename, false))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s"), {AFilename}));

    // The kept tags are copied as they stand in the file: removing other tags
    // must not convert, downgrade or re-pad them.
    const QByteArray id3v2 = remove.Contains(tkID3v2) ? QByteArray() : audio.TagBytesInFile(tkID3v2);
    // Each trailing kind is kept as raw bytes unless it is to be removed; TrailingBlocks adds an
    // empty ID3v1 tag when Lyrics3v2 stays without one.
    const auto kept = [&](TVexaTagKind AKind) {
        return remove.Contains(AKind) ? QByteArray() : audio.TagBytesInFile(AKind);
    };
    // Called on the fresh object, so its settings and its loaded positions, not this object's,
    // govern the write.
    audio.RewriteFile(AFilename, id3v2, TrailingBlocks(kept(tkAPEv2), kept(tkLyrics3v2), kept(tkID3v1)));
}
