// nimbal tag: writes tags into files the way a join writes its result's tags:
// a model without a file gets the values, its ID3v2 and ID3v1 tags are saved
// as cache files, and the cache files are applied to the target.
#include "cliarguments.h"
#include "clicommand.h"
#include "clitagoptions.h"

#include "core/format.h"
#include "join/resulttags.h"

#include "audiofile/vexaaudiofile.h"

#include <QFileInfo>

namespace {
// Tags go only into a file in which the library found audio of its type: not
// into a text file or an empty file that merely ends in ".mp3" or ".flac".
// A name of no type we know (".oga", ".opus", …) is never given MPEG tags in
// front of its stream.
QString audioProblem(const QString &AFilename)
{
    if (TVexaAudioFile::FileTypeFromName(AFilename) == aftUnknown)
        return Format(QStringLiteral("Tags not written: %s (not a file type whose tags nimbal writes)"), {AFilename});
    TVexaAudioFile audio;
    try {
        if (!audio.LoadFilePropertiesFromFile(AFilename))
            return Format(QStringLiteral("Cannot open %s"), {AFilename});
    } catch (const EVexaAudioFile &e) {
        return e.Message();
    }
    // No reader recognised it: the unknown reader answered, or (MP4) none did.
    if (audio.CanRecogniseAudio() && (audio.IsUnknownFile() || !audio.ActiveFileClass()->Exists()))
        return Format(QStringLiteral("Tags not written: %s (no audio of its type found in the file)"), {AFilename});
    return {};
}
} // namespace

int RunTagCommand(const QStringList &args)
{
    CliTagOptions tags;
    TResultTagExtras extras;
    QStringList files;
    QString problem = ParseCliArguments(args, files, [&](const QString &AOption, qsizetype &AIndex) {
        QString error;
        if (AOption == QLatin1String("--ape")) {
            extras.UseAPEv2 = true;
        } else if (AOption == QLatin1String("--lyrics3")) {
            extras.Lyrics3 = true;
        } else if (AOption == QLatin1String("--from")) {
            if (!TakeCliValue(args, AIndex, extras.FromFile))
                error = QStringLiteral("--from needs a source file");
            else if (const QString unreadable = CliInputProblem(extras.FromFile); !unreadable.isEmpty())
                error = unreadable;
            else if (const QString type = audioProblem(extras.FromFile); !type.isEmpty())
                error = type;
        } else if (AOption == QLatin1String("--cover")) {
            if (!TakeCliValue(args, AIndex, extras.CoverFile))
                error = QStringLiteral("--cover needs a picture file");
            else
                IsCoverPicture(extras.CoverFile, &error);
        } else if (TakeTagOption(args, AIndex, tags, error) == CliTagOptionResult::NotATagOption) {
            error = UnknownCliOption(AOption);
        }
        return error;
    });
    // The APEv2 path writes no new Lyrics3v2 tag: asking for both would
    // silently lose the one.
    if (problem.isEmpty() && extras.UseAPEv2 && extras.Lyrics3)
        problem = QStringLiteral("--ape and --lyrics3 cannot be used together");
    if (!problem.isEmpty()) {
        CliError(QStringLiteral("nimbal tag: ") + problem);
        PrintCliUsage();
        return ExitFailed;
    }
    if (files.isEmpty()) {
        PrintCliUsage();
        return ExitFailed;
    }
    CapitalizeGivenTags(tags);
    int failed = 0;
    for (const QString &file : std::as_const(files)) {
        QStringList errors;
        if (const QString unreadable = CliInputProblem(file); !unreadable.isEmpty())
            errors << unreadable;
        else if (const QString type = audioProblem(file); !type.isEmpty())
            errors << type;
        else
            // A user's write-protected file is refused, never unprotected.
            WriteResultTags(file, tags.Values, tags.GenreGiven, &errors, false, extras);
        if (!errors.isEmpty()) {
            ++failed;
            for (const QString &e : std::as_const(errors))
                CliError(QStringLiteral("nimbal tag: ") + e);
        }
    }
    return ExitStatusFor(failed, files.size());
}
