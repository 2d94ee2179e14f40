#include "resulttags.h"

#include "audiofile/vexaaudiofile.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "core/tavlolog.h"
#include "outputformat.h"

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

QString TargetName(TTagTarget ATarget)
{
    switch (ATarget) {
    case TTagTarget::VorbisOgg:
    case TTagTarget::VorbisFLAC:
        return QStringLiteral("Vorbis comment");
    case TTagTarget::M4A:
        return QStringLiteral("MP4");
    case TTagTarget::WAV:
        return QStringLiteral("WAV");
    case TTagTarget::APE:
        return QStringLiteral("APEv2");
    case TTagTarget::ASF:
        return QStringLiteral("ASF");
    default:
        return QString();
    }
}

void Report(const QString &AText, QStringList *AErrorList)
{
    if (AErrorList)
        *AErrorList << AText;
    else
        TTavloLog::WriteLogEvent(AText, TLogEventLevel::lelError);
}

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
                                               QStringList *AErrorList)
{
    Q_UNUSED(ADatabaseID);
    Q_UNUSED(ACommand);
    Q_UNUSED(ACopyOriginalTags);
    const TTagTarget target = TargetOf(AFilename, AUseAPE2AndID3v2);
    if (target == TTagTarget::None) {
        RemoveCaches({&AID3v2CacheFile, &AID3v1CacheFile, &ALyrics3CacheFile});
        return true;
    }
    if (target != TTagTarget::MPEG) {
        // The cache files are of no use without a writer for this format.
        RemoveCaches({&AID3v2CacheFile, &AID3v1CacheFile, &ALyrics3CacheFile});
        Report(Format(QStringLiteral("Tags not written: %s (writing %s tags is not supported yet)"),
                      {AFilename, TargetName(target)}),
               AErrorList);
        return false;
    }
    try {
        TVexaAudioFile file;
        file.SetOverrideReadOnly(AIgnoreReadOnly);
        if (!file.LoadFromFile(AFilename))
            throw EVexaAudioFile(Format(QStringLiteral("Cannot open file (%s)"), {AFilename}));
        if (AVerbose)
            TTavloLog::WriteLogEvent(QStringLiteral("ApplyID3AndLyricsTagsToMPEGFile: ") + AFilename);
        file.ApplyID3AndLyricsTagsToMPEGFile(AFilename, AID3v2CacheFile, ALyrics3CacheFile, AID3v1CacheFile);
        if (AVerbose)
            TTavloLog::WriteLogEvent(QStringLiteral("Tags Applied"));
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const EVexaAudioFile *>(&e);
        const QString message = own ? own->Message() : QString::fromLocal8Bit(e.what());
        const QString cls = own ? QStringLiteral("EVexaAudioFile") : QStringLiteral("Exception");
        TTavloLog::WriteLogEvent(QStringLiteral("ApplyID3AndLyricsTagsToMPEGFileException: ") + message +
                                     QLatin1Char(' ') + cls,
                                 TLogEventLevel::lelError);
        Report(Format(QStringLiteral("Could not apply tags to file: %s. Message: %s, Class: %s"),
                      {AFilename, message, cls}),
               AErrorList);
        return false;
    }
    RemoveCaches({&AID3v2CacheFile, &AID3v1CacheFile, &ALyrics3CacheFile});
    return true;
}

void FillResultTagModel(TVexaAudioFile &AModel, const TResultTagValues &AValues, bool AWithGenre)
{
    AModel.SetTitle(AValues.Title);
    AModel.SetArtist(AValues.Artist);
    AModel.SetAlbum(AValues.Album);
    AModel.SetComment(AValues.Comment);
    if (AWithGenre)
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

bool WriteResultTags(const QString &AResultFilename, const TResultTagValues &AValues, bool AWithGenre,
                     QStringList *AErrorList, bool AIgnoreReadOnly)
{
    const QString id3v2Cache = TPlixGlobal::GetUniqueID32Filename();
    const QString id3v1Cache = TPlixGlobal::GetUniqueID31Filename();
    // The caches are ours: whatever the writer does with them, none stays behind.
    const auto removeCaches = qScopeGuard([&] { RemoveCaches({&id3v2Cache, &id3v1Cache}); });
    try {
        TVexaAudioFile model;
        FillResultTagModel(model, AValues, AWithGenre);
        // The ID3v1 cache first: saving the ID3v2 tag as version 2.3 empties
        // the 2.4-only frames of the model, the release date among them, which
        // gives the ID3v1 year.
        model.SaveID3v1CacheAsFile(id3v1Cache);
        model.SaveID3v2CacheAsFile(id3v2Cache);
    } catch (const EVexaAudioFile &e) {
        Report(Format(QStringLiteral("Could not apply tags to file: %s. Message: %s, Class: %s"),
                      {AResultFilename, e.Message(), QStringLiteral("EVexaAudioFile")}),
               AErrorList);
        return false;
    }
    return TThrededTagUpdateManager::ApplyCachedTags(AResultFilename, id3v2Cache, id3v1Cache, QString(), -1, false,
                                                     AIgnoreReadOnly, QString(), false, true, AErrorList);
}
