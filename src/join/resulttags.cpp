/*
 * Writes tags into a joined result by way of cache files. WriteResultTags builds a tag model in
 * memory, either from the given values alone or from a source file's tags with the given values on
 * top. It adds a cover picture when asked, then saves the model as ID3v1, ID3v2 and, when asked,
 * Lyrics3v2 cache files. ApplyCachedTags picks the tag format from the result's extension and has
 * the matching writer turn the caches into tags in the file. Failures go into the error list when
 * one is given, else into the log as errors.
 */
#include "resulttags.h"

#include "audiofile/id3v2/id3v2tagiterator.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vexaaudiofile.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "core/tavlolog.h"
#include "outputformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

TTagTarget TargetOf(const QString &AFilename, bool AUseAPE2AndID3v2)
{
    const QString ext = QLatin1Char('.') + QFileInfo(AFilename).suffix().toUpper();
    const auto is = [&ext](std::initializer_list<const char *> AList) {
        for (const char *e : AList)
            if (ext == QLatin1String(e))
                return true;
        return false;
    };
    // An output format's extension says it; then the other names of the same
    // containers and the types we only read. Anything else is taken as MPEG.
    TTagTarget target = TTagTarget::MPEG;
    if (const TOutputFormat *format = TOutputFormat::FromExtension(ext))
        target = format->Tags;
    else if (is({".CDA"}))
        target = TTagTarget::None;
    else if (is({".M4P", ".M4B"}))
        target = TTagTarget::M4A;
    else if (is({".WAVE"}))
        target = TTagTarget::WAV;
    else if (is({".FLA"}))
        target = TTagTarget::VorbisFLAC;
    else if (is({".APE", ".MP+", ".WVC"}))
        target = TTagTarget::APE;
    // MP3 and MP2 files take APEv2 instead when the user prefers it.
    if (target == TTagTarget::MPEG && AUseAPE2AndID3v2 && is({".MP3", ".MP2"}))
        target = TTagTarget::APE;
    return target;
}

void Report(const QString &AText, QStringList *AErrorList)
{
    if (AErrorList)
        *AErrorList << AText;
    else
        TTavloLog::WriteLogEvent(AText, TLogEventLevel::lelError);
}

// Empty names are skipped, so an unrequested Lyrics3 cache costs nothing. A file that cannot be
// removed is left without notice.
void RemoveCaches(std::initializer_list<const QString *> AFiles)
{
    for (const QString *file : AFiles)
        if (!file->isEmpty())
            QFile::remove(*file);
}

} // namespace

bool TThrededTagUpdateManager::ApplyCachedTags(const QString &AFilename, const QString &AID3v2CacheFile,
                                               const QString &AID3v1CacheFile, const QString &ALyrics3CacheFile,
                                               int ADatabaseID, bool AUseAPE2AndID3v2, bool AIgnoreReadOnly,
                                               const QString &ACommand, bool ACopyOriginalTags, bool AVerbose,
                                               QStringList *AErrorList, bool AWriteInPlace)
{
    Q_UNUSED(ADatabaseID);
    Q_UNUSED(ACommand);
    const TTagTarget target = TargetOf(AFilename, AUseAPE2AndID3v2);
    // There is nothing to write for this type (.CDA), so the caches are removed and the call
    // counts as a success.
    if (target == TTagTarget::None) {
        RemoveCaches({&AID3v2CacheFile, &AID3v1CacheFile, &ALyrics3CacheFile});
        return true;
    }
    // Only the log lines use this name; the writer actually called is chosen below by the same
    // target.
    const QString writer = target == TTagTarget::APE          ? QStringLiteral("WriteAPETagToFileFromID3v2Tag")
                           : target == TTagTarget::VorbisOgg  ? QStringLiteral("WriteVorbisTagToOGGFileFromID3v2Tag")
                           : target == TTagTarget::VorbisFLAC ? QStringLiteral("WriteVorbisTagToFLACFileFromID3v2Tag")
                           : target == TTagTarget::M4A        ? QStringLiteral("WriteM4ATagToFileFromID3v2Tag")
                           : target == TTagTarget::ASF        ? QStringLiteral("WriteASFTagToWMAFileFromID3v2Tag")
                           : target == TTagTarget::WAV        ? QStringLiteral("WriteTagToWAVFileFromID3v2Tag")
                                                              : QStringLiteral("ApplyID3AndLyricsTagsToMPEGFile");
    // The APEv2 writer saves its new tag beside the ID3v2 cache.
    const QFileInfo id3v2Cache(AID3v2CacheFile.isEmpty() ? TPlixGlobal::GetUniqueID32Filename() : AID3v2CacheFile);
    // The APEv2 cache sits in the ID3v2 cache's folder under its base name: "/tmp/ab12.id3" gives
    // "/tmp/ab12.ape2". Without an ID3v2 cache name, a fresh unique name supplies the folder and
    // base.
    const QString apeCache = id3v2Cache.dir().filePath(id3v2Cache.completeBaseName() + QStringLiteral(".ape2"));
    // Runs on every return, the exception path included, but removes the file only when the APEv2
    // writer was the one chosen.
    const auto removeApeCache = qScopeGuard([&] {
        if (target == TTagTarget::APE)
            QFile::remove(apeCache);
    });
    try {
        TVexaAudioFile file;
        file.SetOverrideReadOnly(AIgnoreReadOnly);
        file.SetWriteInPlace(AWriteInPlace);
        if (AVerbose)
            TTavloLog::WriteLogEvent(writer + QStringLiteral(": ") + AFilename);
        if (target == TTagTarget::APE) {
            file.WriteAPETagToFileFromID3v2Tag(AFilename, AID3v1CacheFile, AID3v2CacheFile, apeCache,
                                               ACopyOriginalTags);
        } else if (target == TTagTarget::VorbisOgg) {
            file.WriteVorbisTagToOGGFileFromID3v2Tag(AFilename, AID3v2CacheFile, ACopyOriginalTags);
        } else if (target == TTagTarget::VorbisFLAC) {
            file.WriteVorbisTagToFLACFileFromID3v2Tag(AFilename, AID3v2CacheFile, ACopyOriginalTags);
        } else if (target == TTagTarget::M4A) {
            file.WriteM4ATagToFileFromID3v2Tag(AFilename, AID3v2CacheFile, ACopyOriginalTags);
        } else if (target == TTagTarget::WAV) {
            file.WriteTagToWAVFileFromID3v2Tag(AFilename, AID3v2CacheFile, ACopyOriginalTags);
        } else if (target == TTagTarget::ASF) {
            file.WriteASFTagToWMAFileFromID3v2Tag(AFilename, AID3v2CacheFile, TPlixGlobal::GetTempPath());
        } else {
            // Only the MPEG path loads the file first. A failed load throws into the same handler
            // as the writers' own failures.
            if (!file.LoadFromFile(AFilename))
                throw EVexaAudioFile(Format(QStringLiteral("Cannot open file (%s)"), {AFilename}));
            file.ApplyID3AndLyricsTagsToMPEGFile(AFilename, AID3v2CacheFile, ALyrics3CacheFile, AID3v1CacheFile);
        }
        if (AVerbose)
            TTavloLog::WriteLogEvent(QStringLiteral("Tags Applied"));
    } catch (const std::exception &e) {
        // The library's own exception supplies its message. Any other std::exception gives what(),
        // read in the local 8-bit encoding, and is named just "Exception".
        const auto *own = dynamic_cast<const EVexaAudioFile *>(&e);
        const QString message = own ? own->Message() : QString::fromLocal8Bit(e.what());
        const QString cls = own ? QStringLiteral("EVexaAudioFile") : QStringLiteral("Exception");
        TTavloLog::WriteLogEvent(writer + QStringLiteral("Exception: ") + message + QLatin1Char(' ') + cls,
                                 TLogEventLevel::lelError);
        Report(Format(QStringLiteral("Could not apply tags to file: %s. Message: %s, Class: %s"),
                      {AFilename, message, cls}),
               AErrorList);
        // On failure the caches are not removed here; WriteResultTags removes its own through its
        // scope guard.
        return false;
    }
    RemoveCaches({&AID3v2CacheFile, &AID3v1CacheFile, &ALyrics3CacheFile});
    return true;
}

// Only given values overwrite: empty texts, a year of 0 or less and a negative track leave what
// the model already holds, so tags loaded from a source survive. Track 0 counts as given. A year
// sets both the release and the recording date with only the year filled in.
void PutGivenValues(TVexaAudioFile &AModel, const TResultTagValues &AValues, bool AWithGenre)
{
    const std::pair<const QString *, void (TVexaAudioFile::*)(const QString &)> texts[] = {
        {&AValues.Title, &TVexaAudioFile::SetTitle},
        {&AValues.Artist, &TVexaAudioFile::SetArtist},
        {&AValues.Album, &TVexaAudioFile::SetAlbum},
        {&AValues.Comment, &TVexaAudioFile::SetComment}};
    for (const auto &[value, setter] : texts)
        if (!value->isEmpty())
            (AModel.*setter)(*value);
    if (AWithGenre && !AValues.Genre.isEmpty())
        AModel.SetGenre(AValues.Genre);
    if (AValues.Year > 0) {
        TVexaAudioFileDateRecord date;
        date.Year = AValues.Year;
        AModel.SetReleaseDate(date);
        AModel.SetRecordingDate(date);
    }
    if (AValues.Track >= 0)
        AModel.SetCurrentTrack(AValues.Track);
}

// Sets the four texts, and with AWithGenre the genre, even when they are empty, so they replace
// whatever the model held. PutGivenValues then adds the year and track, passing false so the genre
// is not set again.
void FillResultTagModel(TVexaAudioFile &AModel, const TResultTagValues &AValues, bool AWithGenre)
{
    // The texts also when empty; the year and track as given.
    AModel.SetTitle(AValues.Title);
    AModel.SetArtist(AValues.Artist);
    AModel.SetAlbum(AValues.Album);
    AModel.SetComment(AValues.Comment);
    if (AWithGenre)
        AModel.SetGenre(AValues.Genre);
    PutGivenValues(AModel, AValues, false);
}

// Checks only the head and the size. The first eight bytes must start with a JPEG or PNG
// signature, and the file must be over 64 bytes. Once the file opens, AProblem is set on every
// path, to an empty string on success, so no stale reason stays in it.
bool IsCoverPicture(const QString &AFilename, QString *AProblem)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AProblem)
            *AProblem = Format(QStringLiteral("Cannot read %s: %s"), {AFilename, file.errorString()});
        return false;
    }
    const QByteArray head = file.read(8);
    QString problem;
    if (!head.startsWith("\xFF\xD8\xFF") && !head.startsWith("\x89PNG\r\n\x1A\n"))
        problem = Format(QStringLiteral("%s is no JPEG or PNG picture"), {AFilename});
    // A picture frame holds more than 64 bytes.
    else if (file.size() <= 64)
        problem = Format(QStringLiteral("%s is too small for a picture"), {AFilename});
    if (AProblem)
        *AProblem = problem;
    return problem.isEmpty();
}

namespace {
// Puts the picture file into the model as its front cover.
void addCover(TVexaAudioFile &AModel, const QString &AFilename)
{
    QString problem;
    if (!IsCoverPicture(AFilename, &problem))
        throw EVexaAudioFile(problem);
    // Picture type 3 is the ID3v2 front cover, added with an empty description; the frame is then
    // looked up by that same pair.
    AModel.AddAPICItemToID3v2List(3, QString(), AFilename);
    // The MIME type by the picture's bytes, whatever the file's name says.
    TID3v2TagIterator *pictures = AModel.ID3v2Tag()->ID3v2Iterator();
    const qsizetype index = pictures->FindAPICIndexByTypeAndDescription(3, QString());
    if (index < 0 || !pictures->APIC(index)->Exists())
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read the picture %s"), {AFilename}));
    // IsCoverPicture admitted only JPEG and PNG heads, so anything that is not JPEG is labelled
    // PNG.
    const bool jpeg = pictures->APIC(index)->Data().startsWith("\xFF\xD8\xFF");
    pictures->APIC(index)->SetMIMEType(jpeg ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/png"));
}
} // namespace

bool WriteResultTags(const QString &AResultFilename, const TResultTagValues &AValues, bool AWithGenre,
                     QStringList *AErrorList, bool AIgnoreReadOnly, const TResultTagExtras &AExtras)
{
    // Fresh cache names are made on each call. The Lyrics3 name stays empty unless asked for, and
    // RemoveCaches then skips it.
    const QString id3v2Cache = TPlixGlobal::GetUniqueID32Filename();
    const QString id3v1Cache = TPlixGlobal::GetUniqueID31Filename();
    const QString lyricsCache = AExtras.Lyrics3 ? TPlixGlobal::GetUniqueLyrics3Filename() : QString();
    // The caches are ours: whatever the writer does with them, none stays behind.
    const auto removeCaches = qScopeGuard([&] { RemoveCaches({&id3v2Cache, &id3v1Cache, &lyricsCache}); });
    try {
        TVexaAudioFile model;
        if (AExtras.FromFile.isEmpty()) {
            FillResultTagModel(model, AValues, AWithGenre);
        } else {
            // The source's tags into the model, the given values on top; the
            // target's own tags go first.
            if (!model.LoadFromFile(AExtras.FromFile) || model.IsUnknownFile())
                throw EVexaAudioFile(Format(QStringLiteral("Cannot read the tags of %s"), {AExtras.FromFile}));
            // Called before PutGivenValues, so the given values are set afterwards and win
            // wherever they are given.
            model.RemapOwnTagsToID3v2();
            PutGivenValues(model, AValues, AWithGenre);
        }
        if (!AExtras.CoverFile.isEmpty())
            addCover(model, AExtras.CoverFile);
        // The ID3v1 and Lyrics3v2 caches first: saving the ID3v2 tag as version
        // 2.3 empties the 2.4-only frames of the model, the release date among
        // them, which gives the ID3v1 year.
        model.SaveID3v1CacheAsFile(id3v1Cache);
        if (AExtras.Lyrics3)
            model.SaveLyrics3v2CacheAsFile(lyricsCache);
        model.SaveID3v2CacheAsFile(id3v2Cache);
        // The result's own tags are cleared only in this mode, after the caches are saved and
        // inside the try, so a failure to clear is reported like any other.
        if (!AExtras.FromFile.isEmpty()) {
            TVexaAudioFile target;
            target.SetOverrideReadOnly(AIgnoreReadOnly);
            target.ClearTags(AResultFilename, true, true, true, true, true, true, true, true, false);
        }
    } catch (const EVexaAudioFile &e) {
        Report(Format(QStringLiteral("Could not apply tags to file: %s. Message: %s, Class: %s"),
                      {AResultFilename, e.Message(), QStringLiteral("EVexaAudioFile")}),
               AErrorList);
        return false;
    }
    // The caches still exist here, because the scope guard removes them only after ApplyCachedTags
    // has returned. The database ID -1, ACopyOriginalTags false and verbose logging are fixed for
    // every result, so each write logs the writer's name and "Tags Applied".
    return TThrededTagUpdateManager::ApplyCachedTags(AResultFilename, id3v2Cache, id3v1Cache, lyricsCache, -1,
                                                     AExtras.UseAPEv2, AIgnoreReadOnly, QString(), false, true,
                                                     AErrorList, AExtras.WriteInPlace);
}
