#include "vexaaudiofile.h"

#include "apev2/vexaapev2tag.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "id3v2/vexaid3v2commentfield.h"
#include "lyrics3/vexalyrics3v2tag.h"
#include "mpeg/vexaaudiofilempegfile.h"
#include "vexaaudiofilehelper.h"
#include "vexaaudiofilependingfile.h"
#include "vexaaudiofileunknownfile.h"
#include "vexaclasshelper.h"
#include "vexapendingtag.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

namespace {
// Audio is copied in blocks of this size, never as a whole.
constexpr qint64 kCopyBlock = 1 << 20;
// Room the rewrite wants beyond what it writes.
constexpr qint64 kFreeSpaceMargin = 10485760;

QByteArray readCacheFile(const QString &AFilename)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the tag cache file %s: %s"),
                                    {AFilename, file.errorString()}));
    return file.readAll();
}

void writeAll(QIODevice &AStream, const QByteArray &ABytes, const QString &AFilename)
{
    QString reason;
    if (!FileGuards::WriteAll(AStream, ABytes, &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, reason}));
}

// Writes a cache file through a temporary file, so that an existing file of the
// name is only replaced by a complete one.
template <typename Writer>
void saveCacheFile(const QString &AFilename, Writer AWriter)
{
    QSaveFile file(AFilename);
    if (!file.open(QIODevice::WriteOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot create file %s: %s"), {AFilename, file.errorString()}));
    AWriter(file);
    if (!file.commit())
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, file.errorString()}));
}
} // namespace

TVexaAudioFile::TVexaAudioFile(bool AGiveAPE2Priority, bool AFastScanID3v2, bool ASaveTrueID3v24)
    : FGiveAPE2Priority(AGiveAPE2Priority), FFastScanID3v2(AFastScanID3v2), FSaveTrueID3v24(ASaveTrueID3v24),
      FFLACFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("FLAC"))),
      FMPEGFile(std::make_unique<TVexaAudioFileMPEGFile>()),
      FMPCFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("MPC"))),
      FOGGFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("OGG"))),
      FWMAFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("WMA"))),
      FM4AFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("M4A"))),
      FMonkeyFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("APE"))),
      FWavePackFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("APE"))),
      FUnknownFile(std::make_unique<TVexaAudioFileUnknownFile>()),
      FWAVFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("WAV"))),
      FAACFile(std::make_unique<TVexaAudioFilePendingFile>(QStringLiteral("AAC"))),
      FID3v1Tag(std::make_unique<TVexaID3v1Tag>()),
      FID3v2Tag(std::make_unique<TVexaAudioFileID3v2TagClass>()),
      FAPEv2Tag(std::make_unique<TVexaAPEv2Tag>()),
      FLyrics3Tag(std::make_unique<TVexaLyrics3v2Tag>()),
      FVorbisTag(std::make_unique<TVexaPendingTag>(QStringLiteral("VorbisComments"))),
      FASFTag(std::make_unique<TVexaPendingTag>(QStringLiteral("WMA"))),
      FM4ATag(std::make_unique<TVexaPendingTag>(QStringLiteral("M4A"))),
      FWAVTag(std::make_unique<TVexaPendingTag>(QStringLiteral("WAV")))
{
    FID3v2Tag->SetTagMode(tmSaveID3v24, ASaveTrueID3v24);
}

TVexaAudioFile::~TVexaAudioFile()
{
    // The readers first, then the tags.
    FFLACFile.reset();
    FMPEGFile.reset();
    FMPCFile.reset();
    FOGGFile.reset();
    FWMAFile.reset();
    FM4AFile.reset();
    FMonkeyFile.reset();
    FWavePackFile.reset();
    FUnknownFile.reset();
    FWAVFile.reset();
    FAACFile.reset();
}

TVexaAudioFileFileTypes TVexaAudioFile::FileTypeFromName(const QString &AFilename)
{
    const QString ext = TVexaClassHelper::UpperExt(AFilename);
    struct Entry {
        const char *ext;
        TVexaAudioFileFileTypes type;
    };
    static const Entry table[] = {
        {".MP3", aftMPEG},     {".MP2", aftMPEG},         {".MPC", aftMPEGPlus}, {".MP+", aftMPEGPlus},
        {".WMA", aftWMA},      {".APE", aftMonkey},       {".FLAC", aftFLAC},    {".FLA", aftFLAC},
        {".OGG", aftOGG},      {".ID32", aftID3v2Cache},  {".L3", aftLyrics3Cache},
        {".M4B", aftM4A},      {".MP4", aftM4A},          {".M4A", aftM4A},      {".M4P", aftM4A},
        {".AAC", aftAAC},      {".WAV", aftWAVE},         {".WAVE", aftWAVE},    {".WV", aftWavePack},
        {".WVC", aftWavePack}};
    for (const Entry &e : table)
        if (ext == QLatin1String(e.ext))
            return e.type;
    return aftUnknown;
}

bool TVexaAudioFile::TypeSupportsID3v2(TVexaAudioFileFileTypes AType)
{
    return AType == aftMPEG || AType == aftID3v2Cache;
}

bool TVexaAudioFile::TypeSupportsID3v1(TVexaAudioFileFileTypes AType)
{
    switch (AType) {
    case aftMPEG:
    case aftMPEGPlus:
    case aftMonkey:
    case aftAAC:
    case aftWavePack:
    case aftFLAC:
        return true;
    default:
        return false;
    }
}

bool TVexaAudioFile::TypeSupportsLyrics3v2(TVexaAudioFileFileTypes AType)
{
    return AType == aftMPEG || AType == aftLyrics3Cache;
}

bool TVexaAudioFile::TypeSupportsAPEv2(TVexaAudioFileFileTypes AType)
{
    switch (AType) {
    case aftMPEG:
    case aftMPEGPlus:
    case aftMonkey:
    case aftAAC:
    case aftWavePack:
        return true;
    default:
        return false;
    }
}

bool TVexaAudioFile::LoadFromFile(const QString &AFilename, bool ASkipID3v1)
{
    return Load(AFilename, ASkipID3v1, false);
}

bool TVexaAudioFile::LoadFilePropertiesFromFile(const QString &AFilename)
{
    return Load(AFilename, false, true);
}

bool TVexaAudioFile::Load(const QString &AFilename, bool ASkipID3v1, bool AQuick)
{
    if (!QFileInfo::exists(AFilename))
        throw EVexaAudioFile(Format(QStringLiteral("File not found (%s)"), {AFilename}));

    FActiveFilename = AFilename;
    FActiveFileType = FileTypeFromName(AFilename);
    FUnknownAnswered = false;
    FLoadedFileSize = -1;
    for (TVexaAbstractFile *reader : {static_cast<TVexaAbstractFile *>(FMPEGFile.get()), FFLACFile.get(),
                                      FMPCFile.get(), FOGGFile.get(), FWMAFile.get(), FM4AFile.get(),
                                      FMonkeyFile.get(), FWavePackFile.get(), FWAVFile.get(), FAACFile.get(),
                                      static_cast<TVexaAbstractFile *>(FUnknownFile.get())})
        reader->SetExists(false);
    FVorbisTag->SetExists(false);
    FM4ATag->SetExists(false);
    FWAVTag->SetExists(false);

    QFile file(AFilename);
    // A folder, FIFO or device is no audio file; reading one may never end.
    if (!QFileInfo(AFilename).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    FLoadedFileSize = file.size();

    if (SupportsID3v2()) {
        FID3v2Tag->SetFastDecoding(AQuick || FFastScanID3v2);
        FID3v2Tag->LoadFromStream(file, AFilename, 0, soBeginning);
    } else {
        FID3v2Tag->Clear();
    }

    // The size of an ID3v2 tag in front of a container that only skips it.
    const auto leadingID3v2Size = [&file]() {
        qint64 size = 0;
        if (!file.seek(0) || !TVexaAudioFileID3v2TagClass::ID3v2TagExists(file, size))
            size = 0;
        file.seek(size);
        return size;
    };

    TVexaAbstractFile *typeReader = nullptr;
    switch (FActiveFileType) {
    case aftMPEG:
        typeReader = FMPEGFile.get();
        typeReader->LoadFromStream(file, AFilename, FID3v2Tag->Size());
        break;
    case aftOGG:
        typeReader = FOGGFile.get();
        typeReader->LoadFromStream(file, AFilename, leadingID3v2Size());
        break;
    case aftFLAC:
        typeReader = FFLACFile.get();
        FID3v2Tag->LoadHeader(file);
        typeReader->LoadFromStream(file, AFilename, leadingID3v2Size());
        break;
    case aftMPEGPlus:
        typeReader = FMPCFile.get();
        typeReader->LoadFromStream(file, AFilename, leadingID3v2Size());
        if (!AQuick)
            FID3v2Tag->Clear();
        break;
    case aftWMA:
        typeReader = FWMAFile.get();
        typeReader->LoadFromStream(file, AFilename, 0);
        if (!AQuick)
            FASFTag->LoadFromStream(file, AFilename, 0, soBeginning);
        break;
    case aftMonkey:
    case aftWavePack:
        typeReader = FActiveFileType == aftMonkey ? FMonkeyFile.get() : FWavePackFile.get();
        FID3v2Tag->SetFastDecoding(AQuick || FFastScanID3v2);
        FID3v2Tag->LoadFromStream(file, AFilename, 0, soBeginning);
        typeReader->LoadFromStream(file, AFilename, FID3v2Tag->Size());
        break;
    case aftAAC:
        typeReader = FAACFile.get();
        typeReader->LoadFromStream(file, AFilename, 0);
        break;
    case aftM4A:
        FM4AFile->LoadFromStream(file, AFilename, 0);
        break;
    case aftWAVE:
        typeReader = FWAVFile.get();
        typeReader->LoadFromStream(file, AFilename, 0);
        FWAVTag->Clear();
        break;
    default:
        break;
    }
    // Types without a reader of their own, and streams their reader did not
    // recognise, are answered by the unknown reader.
    if (FActiveFileType != aftM4A && (!typeReader || !typeReader->Exists())) {
        FUnknownFile->LoadFromStream(file, AFilename, 0);
        FUnknownAnswered = true;
    }

    LoadTrailingTags(file, ASkipID3v1);
    return true;
}

void TVexaAudioFile::LoadTrailingTags(QIODevice &AStream, bool ASkipID3v1)
{
    qint64 fromEnd = 0;
    if (SupportsID3v1() && !ASkipID3v1) {
        FID3v1Tag->LoadFromStream(AStream, FActiveFilename, -TVexaID3v1Tag::kTagSize, soEnd);
        if (FID3v1Tag->Exists())
            fromEnd = TVexaID3v1Tag::kTagSize;
    } else {
        // A tag the type cannot carry must not survive from an earlier load.
        FID3v1Tag->Clear();
        FID3v1Tag->SetExists(false);
    }
    if (SupportsLyrics3v2()) {
        FLyrics3Tag->LoadFromStream(AStream, FActiveFilename, -fromEnd, soEnd);
        if (FLyrics3Tag->Exists())
            fromEnd += FLyrics3Tag->Size();
    } else {
        FLyrics3Tag->Clear();
    }
    if (SupportsAPEv2())
        FAPEv2Tag->LoadFromStream(AStream, FActiveFilename, -fromEnd, soEnd);
    else
        FAPEv2Tag->Clear();
}

void TVexaAudioFile::GetAudioStartAndEndPositionFromFile(const QString &AFilename, qint64 &AStartPos,
                                                         qint64 &AEndPos)
{
    TVexaAudioFile audio(false, true, false);
    audio.LoadFromFile(AFilename, false);
    AStartPos = audio.AudioStartPosition();
    AEndPos = audio.AudioEndPosition();
}

TVexaAbstractFile *TVexaAudioFile::ActiveFileClass() const
{
    for (TVexaAbstractFile *reader : {FMonkeyFile.get(), FWavePackFile.get(), FM4AFile.get(), FWAVFile.get(),
                                      FFLACFile.get(), FOGGFile.get(), FMPCFile.get(),
                                      static_cast<TVexaAbstractFile *>(FMPEGFile.get()), FWMAFile.get(),
                                      FAACFile.get()})
        if (reader->Exists())
            return reader;
    return FUnknownFile.get();
}

TContainedTags TVexaAudioFile::GetTags() const
{
    TContainedTags tags;
    tags.ID3v2 = FID3v2Tag->Exists();
    tags.ID3v1 = FID3v1Tag->Exists();
    tags.APEv2 = FAPEv2Tag->Exists();
    tags.Lyrics3v2 = FLyrics3Tag->Exists();
    tags.VorbisComments = (FActiveFileType == aftOGG || FActiveFileType == aftFLAC) && FVorbisTag->Exists();
    tags.WMA = FWMAFile->Exists();
    tags.M4A = FM4AFile->Exists();
    tags.WAV = FWAVFile->Exists();
    return tags;
}

quint8 TVexaAudioFile::PresentTags() const
{
    switch (FActiveFileType) {
    case aftOGG:
    case aftFLAC:
        return quint8((FVorbisTag->TagList().isEmpty() ? 0 : 1) | (FID3v1Tag->Exists() ? 2 : 0));
    case aftWMA:
        return FASFTag->Exists() ? 1 : 0;
    case aftM4A:
        return FM4ATag->Exists() && !FM4ATag->IsEmpty() ? 1 : 0;
    default:
        return quint8((FID3v1Tag->Exists() ? 1 : 0) | (FID3v2Tag->Exists() ? 2 : 0) |
                      (FLyrics3Tag->Exists() ? 4 : 0) | (FAPEv2Tag->Exists() ? 8 : 0));
    }
}

qint64 TVexaAudioFile::ID3v2Offset() const { return FID3v2Tag->OffsetInStream(); }
qint64 TVexaAudioFile::ID3v1Offset() const { return FID3v1Tag->OffsetInStream(); }
qint64 TVexaAudioFile::Lyrics3v2Offset() const { return FLyrics3Tag->OffsetInStream(); }
qint64 TVexaAudioFile::APEv2Offset() const { return FAPEv2Tag->OffsetInStream(); }
qint64 TVexaAudioFile::ID3v2Size() const { return FID3v2Tag->Size(); }
qint64 TVexaAudioFile::ID3v1Size() const { return FID3v1Tag->Size(); }
qint64 TVexaAudioFile::Lyrics3v2Size() const { return FLyrics3Tag->Size(); }
qint64 TVexaAudioFile::APEv2Size() const { return FAPEv2Tag->Size(); }
QString TVexaAudioFile::ID3v2TagVersion() const { return FID3v2Tag->Version(); }
quint32 TVexaAudioFile::ID3v2PCNT() const { return FID3v2Tag->PCNTValue(); }
bool TVexaAudioFile::HasMultipleComments() const { return FID3v2Tag->ID3v2Iterator()->NumberOfNativeComments() > 0; }
bool TVexaAudioFile::HasPictures() const { return FID3v2Tag->ID3v2Iterator()->APICCount() > 0; }
bool TVexaAudioFile::OldFeaturedArtistConverted() const { return FID3v2Tag->FeaturedArtistConverted(); }

QString TVexaAudioFile::GetFirstNativeComment() const
{
    const TID3v2TagIterator *iterator = FID3v2Tag->ID3v2Iterator();
    for (qsizetype i = 0; i < iterator->COMMCount(); ++i)
        if (iterator->COMM(i)->IsNative())
            return iterator->COMM(i)->Content().replace(QLatin1String("\r\n"), QLatin1String(" "));
    return {};
}

bool TVexaAudioFile::SaveInCompatibleMode() const { return FID3v2Tag->HasTagMode(tmCompatible); }
void TVexaAudioFile::SetSaveInCompatibleMode(bool AValue) { FID3v2Tag->SetTagMode(tmCompatible, AValue); }
bool TVexaAudioFile::NoAutoConversionID3v2() const { return FID3v2Tag->HasTagMode(tmNoFrameConversion); }
void TVexaAudioFile::SetNoAutoConversionID3v2(bool AValue) { FID3v2Tag->SetTagMode(tmNoFrameConversion, AValue); }
quint32 TVexaAudioFile::PaddingSize() const { return FID3v2Tag->PaddingSize(); }
void TVexaAudioFile::SetPaddingSize(quint32 AValue) { FID3v2Tag->SetPaddingSize(AValue); }

void TVexaAudioFile::AddTXXXItemToID3v2List(const QString &ADescription, const QString &AValue)
{
    FID3v2Tag->SetUserText(ADescription, AValue);
}

void TVexaAudioFile::AddTXXXItemToID3v2List(const QString &ADescription, qint32 AValue)
{
    FID3v2Tag->SetUserText(ADescription, QString::number(AValue));
}

void TVexaAudioFile::AddCOMMItemToID3v2List(const QString &ADescription, const QString &AValue)
{
    FID3v2Tag->SetComment(ADescription, AValue);
}

void TVexaAudioFile::AddAPICItemToID3v2List(quint8 AType, const QString &ADescription, const QString &AFilename)
{
    TID3v2TagIterator *iterator = FID3v2Tag->ID3v2Iterator();
    const qsizetype index = iterator->FindAPICIndexByTypeAndDescription(AType, ADescription);
    if (index >= 0) {
        iterator->APIC(index)->LoadPictureFromFile(AFilename);
        return;
    }
    auto *picture = new TVexaID3v2AttachedPictureField;
    picture->SetPictureType(AType);
    picture->SetDescription(ADescription);
    picture->LoadPictureFromFile(AFilename);
    FID3v2Tag->AddTagItem(picture);
}

void TVexaAudioFile::ClearComments(bool ANativeOnly) { FID3v2Tag->ClearComments(ANativeOnly); }
void TVexaAudioFile::ClearPictures() { FID3v2Tag->ClearPictures(); }
void TVexaAudioFile::ClearTXXX() { FID3v2Tag->ClearTXXX(); }
void TVexaAudioFile::ClearPRIV() { FID3v2Tag->ClearPRIV(); }
void TVexaAudioFile::ClearPCNT() { FID3v2Tag->ClearPCNT(); }
void TVexaAudioFile::ConvertITunesTags() { FID3v2Tag->ConvertITunesTags(); }
QString TVexaAudioFile::iTunesTSO2() const { return FID3v2Tag->iTunesTSO2(); }
void TVexaAudioFile::SetiTunesTSO2(const QString &AValue) { FID3v2Tag->SetTextFrame("TSO2", AValue); }
bool TVexaAudioFile::BadAPETag() const { return FAPEv2Tag->BadHeader(); }

TAbstractTagIterator *TVexaAudioFile::ID3v1Iterator() const { return FID3v1Tag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::ID3v2Iterator() const { return FID3v2Tag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::APEv2Iterator() const { return FAPEv2Tag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::Lyrics3v2Iterator() const { return FLyrics3Tag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::VorbisCommentIterator() const { return FVorbisTag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::ASFIterator() const { return FASFTag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::M4AIterator() const { return FM4ATag->TagIterator(); }
TAbstractTagIterator *TVexaAudioFile::WAVEIterator() const { return FWAVTag->TagIterator(); }

qint64 TVexaAudioFile::AudioStartPosition() const
{
    return FID3v2Tag->Exists() ? FID3v2Tag->Size() : 0;
}

qint64 TVexaAudioFile::AudioEndPosition() const
{
    const bool ape = FAPEv2Tag->Exists();
    const bool lyrics = FLyrics3Tag->Exists();
    qint64 end = ActiveFileClass()->FileSize();
    if (ape && lyrics)
        end = qMin(FAPEv2Tag->OffsetInStream(), FLyrics3Tag->OffsetInStream());
    else if (ape)
        end = FAPEv2Tag->OffsetInStream();
    else if (lyrics)
        end = FLyrics3Tag->OffsetInStream();
    else if (FID3v1Tag->Exists())
        end = FID3v1Tag->OffsetInStream();
    // A leading tag that runs into the trailing ones leaves no audio, never
    // an audio range that ends before it starts.
    return qMax(end, AudioStartPosition());
}

void TVexaAudioFile::SetForceSaveContentsFromID3v2(bool AValue)
{
    FForceSaveContentsFromID3v2 = AValue;
    FActiveFileType = aftMPEG;
}

void TVexaAudioFile::ClearID3v1Comment()
{
    FID3v1Tag->SetContentByKey("Comment", QString());
}

void TVexaAudioFile::ClearID3v1Track()
{
    FID3v1Tag->SetContentByKeyAsInteger("Track", -1);
}

void TVexaAudioFile::SetHasID3v2()
{
    FID3v2Tag->SetExists(true);
}

void TVexaAudioFile::InvalidateTags(bool AID3v1, bool ALyrics3, bool AApe2, bool AVorbis, bool AID3v2)
{
    if (AID3v1)
        FID3v1Tag->Clear();
    if (ALyrics3)
        FLyrics3Tag->Clear();
    if (AApe2)
        FAPEv2Tag->Clear();
    if (AVorbis)
        FVorbisTag->Clear();
    if (AID3v2)
        FID3v2Tag->Clear();
}

void TVexaAudioFile::SaveID3v2Cache(QIODevice &AStream)
{
    FID3v2Tag->SaveToStream(AStream);
}

void TVexaAudioFile::SaveID3v2CacheAsFile(const QString &AFilename)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveID3v2Cache(buffer);
    const QByteArray bytes = buffer.data();
    // Nothing written, or a bare header: the result is to carry no ID3v2 tag.
    if (bytes.size() <= TVexaAudioFileID3v2TagClass::kHeaderSize || FID3v2Tag->EmptyTagWritten()) {
        QFile::remove(AFilename);
        return;
    }
    saveCacheFile(AFilename, [&](QIODevice &AFile) { writeAll(AFile, bytes, AFilename); });
}

void TVexaAudioFile::SaveID3v1Cache(QIODevice &AStream)
{
    FID3v1Tag->SaveToStream(AStream);
}

void TVexaAudioFile::SaveID3v1CacheAsFile(const QString &AFilename, bool AUseCustomData, bool AForceEmptyYear)
{
    if (!AUseCustomData) {
        const TVexaAudioFileAbstractPropertyGetter *model = FID3v2Tag->PropertyGetter();
        FID3v1Tag->SetContentByKey("Title", model->GetTitle());
        FID3v1Tag->SetContentByKey("Artist", model->GetArtist());
        FID3v1Tag->SetContentByKey("Album", model->GetAlbum());
        FID3v1Tag->SetContentByKey("Comment", model->GetComment());
        FID3v1Tag->SetContentByKey("Genre", model->GetGenre());
        FID3v1Tag->SetContentByKeyAsInteger("Year", AForceEmptyYear ? -1 : model->GetReleaseDate().Year);
        FID3v1Tag->SetContentByKeyAsInteger("Track", model->GetCurrentTrack());
    }
    saveCacheFile(AFilename, [&](QIODevice &AFile) { SaveID3v1Cache(AFile); });
}

void TVexaAudioFile::SaveAPE2Cache(QIODevice &AStream)
{
    FAPEv2Tag->SaveToStream(AStream);
}

void TVexaAudioFile::SaveAPE2CacheAsFile(const QString &AFilename)
{
    saveCacheFile(AFilename, [&](QIODevice &AFile) { SaveAPE2Cache(AFile); });
}

void TVexaAudioFile::SaveLyrics3v2Cache(QIODevice &AStream)
{
    FLyrics3Tag->SaveToStream(AStream);
}

void TVexaAudioFile::SaveLyrics3v2CacheAsFile(const QString &AFilename)
{
    saveCacheFile(AFilename, [&](QIODevice &AFile) { SaveLyrics3v2Cache(AFile); });
}

bool TVexaAudioFile::IsEmptyID3v1Cache(const QByteArray &ABytes)
{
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

bool TVexaAudioFile::LiftReadOnly(const QString &AFilename) const
{
    bool wasReadOnly = false;
    if (FOverrideReadOnly && !TVexaAudioFileHelper::RemoveReadOnly(AFilename, &wasReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("%s is write-protected"), {AFilename}));
    return wasReadOnly;
}

void TVexaAudioFile::RequireFreeSpace(const QString &AFilename, qint64 ABytes)
{
    TVexaDialogResult answer = TVexaAudioFileHelper::CheckFreeDiskSpace(AFilename, ABytes);
    while (answer == drRetry)
        answer = TVexaAudioFileHelper::CheckFreeDiskSpace(AFilename, ABytes);
    if (answer == drAbort)
        throw EVexaAudioFile(Format(QStringLiteral("Not enough free space to write %s"), {AFilename}));
}

void TVexaAudioFile::RewriteFile(const QString &AFilename, const QByteArray &AID3v2, const QByteArray &ATrailing)
{
    const qint64 start = AudioStartPosition();
    const qint64 end = AudioEndPosition();
    QFile source(AFilename);
    if (!source.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    if (FLoadedFileSize < 0 || source.size() != FLoadedFileSize || start < 0 || end < start || end > source.size())
        throw EVexaAudioFile(Format(QStringLiteral("The file has changed since it was read (%s)"), {AFilename}));

    QSaveFile target(AFilename);
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot create file %s: %s"), {AFilename, target.errorString()}));
    writeAll(target, AID3v2, AFilename);
    if (!source.seek(start))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    for (qint64 left = end - start; left > 0;) {
        const QByteArray block = source.read(qMin(left, kCopyBlock));
        if (block.isEmpty()) {
            target.cancelWriting();
            throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
        }
        writeAll(target, block, AFilename);
        left -= block.size();
    }
    writeAll(target, ATrailing, AFilename);
    source.close();
    if (!target.commit())
        throw EVexaAudioFile(
            Format(QStringLiteral("Error writing file %s: %s"), {AFilename, FileGuards::DeviceErrorText(target)}));
}

void TVexaAudioFile::ApplyID3AndLyricsTagsToMPEGFile(const QString &AFilename, const QString &AID3v2Cache,
                                                     const QString &ALyrics3Cache, const QString &AID3v1Cache)
{
    // A write-protection lifted to write is put back afterwards, also when the
    // write fails.
    const bool wasReadOnly = LiftReadOnly(AFilename);
    const auto restore = qScopeGuard([&] {
        if (wasReadOnly)
            TVexaAudioFileHelper::RestoreReadOnly(AFilename);
    });
    CheckWritable(AFilename);

    QByteArray id3v2;
    if (!AID3v2Cache.isEmpty() && QFileInfo::exists(AID3v2Cache)) {
        id3v2 = readCacheFile(AID3v2Cache);
    } else if (AID3v2Cache.isEmpty() && FID3v2Tag->Exists()) {
        QBuffer buffer(&id3v2);
        buffer.open(QIODevice::WriteOnly);
        FID3v2Tag->SaveToStream(buffer);
    }

    QByteArray lyrics;
    if (!ALyrics3Cache.isEmpty() && QFileInfo::exists(ALyrics3Cache)) {
        lyrics = readCacheFile(ALyrics3Cache);
    } else if (FLyrics3Tag->Exists()) {
        QBuffer buffer(&lyrics);
        buffer.open(QIODevice::WriteOnly);
        FLyrics3Tag->SaveToStream(buffer);
    }

    QByteArray id3v1;
    bool emptyID3v1Cache = false;
    if (!AID3v1Cache.isEmpty() && QFileInfo::exists(AID3v1Cache)) {
        id3v1 = readCacheFile(AID3v1Cache);
        emptyID3v1Cache = IsEmptyID3v1Cache(id3v1);
        if (emptyID3v1Cache)
            id3v1.clear();
    }
    if (id3v1.isEmpty() && !emptyID3v1Cache && FID3v1Tag->Exists())
        id3v1 = FID3v1Tag->ToBytes();

    QByteArray ape;
    if (FAPEv2Tag->Exists()) {
        QBuffer buffer(&ape);
        buffer.open(QIODevice::WriteOnly);
        FAPEv2Tag->SaveToStream(buffer);
    }

    const qint64 required = AudioDataSize() + id3v2.size() + lyrics.size() + id3v1.size() + ape.size() +
                            kFreeSpaceMargin;
    RequireFreeSpace(AFilename, required);
    RewriteFile(AFilename, id3v2, ape + lyrics + id3v1);
}

void TVexaAudioFile::ClearTags(const QString &AFilename, bool AID3v2, bool AID3v1, bool ALyrics3, bool AAPE2,
                               bool AVorbis, bool AASF, bool AM4A, bool AWAV, bool APreserveReplayGain)
{
    Q_UNUSED(AASF);
    Q_UNUSED(AM4A);
    Q_UNUSED(AWAV);
    Q_UNUSED(APreserveReplayGain);
    const TVexaAudioFileFileTypes type = FileTypeFromName(AFilename);
    bool rewrite = false;
    switch (type) {
    case aftMPEG:
    case aftMPEGPlus:
    case aftMonkey:
    case aftAAC:
    case aftWavePack:
        rewrite = true;
        break;
    case aftOGG:
    case aftFLAC:
        // Vorbis comments are written by their own format; the ID3 blocks around
        // the stream are removed like those of an MPEG file.
        rewrite = !AVorbis && (AID3v2 || AID3v1);
        break;
    default:
        // WMA, M4A and WAV tags are removed by their formats' writers.
        break;
    }
    if (!rewrite)
        return;

    const bool wasReadOnly = LiftReadOnly(AFilename);
    const auto restore = qScopeGuard([&] {
        if (wasReadOnly)
            TVexaAudioFileHelper::RestoreReadOnly(AFilename);
    });
    TVexaAudioFile audio;
    if (!audio.LoadFromFile(AFilename, false))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s"), {AFilename}));
    audio.CheckWritable(AFilename);

    QByteArray id3v2, trailing;
    // A kept ID3v2 tag is copied as it is on disk: removing other tags must not
    // convert, downgrade or re-pad it.
    if (!AID3v2 && audio.FID3v2Tag->Exists()) {
        QFile source(AFilename);
        if (!source.open(QIODevice::ReadOnly) || !source.seek(audio.FID3v2Tag->OffsetInStream()))
            throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
        id3v2 = source.read(audio.FID3v2Tag->Size());
        if (id3v2.size() != audio.FID3v2Tag->Size())
            throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    }
    const auto save = [](TVexaAbstractTagClass *ATag, QByteArray &AInto) {
        QBuffer buffer(&AInto);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        ATag->SaveToStream(buffer);
    };
    if (!AAPE2 && audio.FAPEv2Tag->Exists())
        save(audio.FAPEv2Tag.get(), trailing);
    if (!ALyrics3 && audio.FLyrics3Tag->Exists())
        save(audio.FLyrics3Tag.get(), trailing);
    if (!AID3v1 && audio.FID3v1Tag->Exists())
        trailing += audio.FID3v1Tag->ToBytes();
    audio.RewriteFile(AFilename, id3v2, trailing);
}
