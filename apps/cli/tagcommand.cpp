// nimbal tag: writes tags into files the way a join writes its result's tags:
// a model without a file gets the values, its ID3v2 and ID3v1 tags are saved
// as cache files, and the cache files are applied to the target.
#include "clicommand.h"

#include "audiofile/vexaaudiofile.h"
#include "core/format.h"
#include "core/plixglobal.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

struct TagValues {
    QString title, artist, album, comment;
    std::optional<QString> genre;
    qint32 year = -1;
    qint32 track = -1;
};

// The model of the result's tags, as the join builds it.
void fillModel(TVexaAudioFile &AModel, const TagValues &AValues)
{
    AModel.SetTitle(AValues.title);
    AModel.SetArtist(AValues.artist);
    AModel.SetAlbum(AValues.album);
    AModel.SetComment(AValues.comment);
    if (AValues.genre)
        AModel.SetGenre(*AValues.genre);
    if (AValues.year > 0) {
        TVexaAudioFileDateRecord date;
        date.Year = AValues.year;
        AModel.SetReleaseDate(date);
        AModel.SetRecordingDate(date);
    }
    if (AValues.track >= 0)
        AModel.SetCurrentTrack(AValues.track);
}

// Writes the tags into one file; false with AError when that failed.
bool tagFile(const QString &AFilename, const TagValues &AValues, QString &AError)
{
    if (!QFileInfo(AFilename).isFile()) {
        AError = Format(QStringLiteral("File not found (%s)"), {AFilename});
        return false;
    }
    if (TVexaAudioFile::FileTypeFromName(AFilename) != aftMPEG) {
        AError = Format(QStringLiteral("%s: writing tags into this file type is not supported yet (MP3 and MP2 only)"),
                        {AFilename});
        return false;
    }
    const QString id3v2Cache = TPlixGlobal::GetUniqueID32Filename();
    const QString id3v1Cache = TPlixGlobal::GetUniqueID31Filename();
    bool ok = false;
    try {
        {
            TVexaAudioFile model;
            fillModel(model, AValues);
            // The ID3v1 cache first: saving the ID3v2 tag as version 2.3 empties
            // the 2.4-only frames of the model, the release date among them,
            // which gives the ID3v1 year.
            model.SaveID3v1CacheAsFile(id3v1Cache);
            model.SaveID3v2CacheAsFile(id3v2Cache);
        }
        TVexaAudioFile target;
        if (!target.LoadFromFile(AFilename)) {
            AError = Format(QStringLiteral("Cannot open %s"), {AFilename});
        } else {
            target.ApplyID3AndLyricsTagsToMPEGFile(AFilename, id3v2Cache, QString(), id3v1Cache);
            ok = true;
        }
    } catch (const EVexaAudioFile &e) {
        AError = Format(QStringLiteral("Could not apply tags to file: %s. Message: %s"), {AFilename, e.Message()});
    }
    QFile::remove(id3v2Cache);
    QFile::remove(id3v1Cache);
    return ok;
}

bool parseNumber(const QString &AText, qint32 &AValue)
{
    bool ok = false;
    AValue = AText.toInt(&ok);
    return ok && AValue >= 0;
}

} // namespace

int RunTagCommand(const QStringList &args)
{
    const QString usage =
        QStringLiteral("usage: nimbal tag [--title T] [--artist A] [--album A] [--genre G] [--year N] [--track N] "
                       "[--comment C] FILE...");
    TagValues values;
    QStringList files;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (onlyFiles || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            files << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        static const QStringList kOptions = {QStringLiteral("--title"),   QStringLiteral("--artist"),
                                             QStringLiteral("--album"),   QStringLiteral("--genre"),
                                             QStringLiteral("--year"),    QStringLiteral("--track"),
                                             QStringLiteral("--comment")};
        if (!kOptions.contains(a)) {
            CliError(Format(QStringLiteral("nimbal tag: unknown option \"%s\""), {a}));
            CliError(usage);
            return ExitFailed;
        }
        if (i + 1 >= args.size()) {
            CliError(Format(QStringLiteral("nimbal tag: %s needs a value"), {a}));
            return ExitFailed;
        }
        const QString v = args.at(++i);
        if (a == QLatin1String("--title")) {
            values.title = v;
        } else if (a == QLatin1String("--artist")) {
            values.artist = v;
        } else if (a == QLatin1String("--album")) {
            values.album = v;
        } else if (a == QLatin1String("--comment")) {
            values.comment = v;
        } else if (a == QLatin1String("--genre")) {
            values.genre = v;
        } else if (!parseNumber(v, a == QLatin1String("--year") ? values.year : values.track)) {
            CliError(Format(QStringLiteral("nimbal tag: %s takes a number, not \"%s\""), {a, v}));
            return ExitFailed;
        }
    }
    if (files.isEmpty()) {
        CliError(usage);
        return ExitFailed;
    }
    int failed = 0;
    for (const QString &file : std::as_const(files)) {
        QString error;
        if (!tagFile(file, values, error)) {
            ++failed;
            CliError(QStringLiteral("nimbal tag: ") + error);
        }
    }
    if (failed == 0)
        return ExitOk;
    return failed == files.size() ? ExitFailed : ExitPartial;
}
