// nimbal tag: writes tags into files the way a join writes its result's tags:
// a model without a file gets the values, its ID3v2 and ID3v1 tags are saved
// as cache files, and the cache files are applied to the target.
#include "clicommand.h"
#include "cliarguments.h"
#include "clitagoptions.h"

#include "core/format.h"
#include "join/resulttags.h"

#include <QFileInfo>

int RunTagCommand(const QStringList &args)
{
    const QString usage =
        QStringLiteral("usage: nimbal tag [--title T] [--artist A] [--album A] [--genre G] [--year N] [--track N] "
                       "[--comment C] [--capitalize] FILE...");
    CliTagOptions tags;
    QStringList files;
    const QString problem = ParseCliArguments(args, files, [&](const QString &AOption, qsizetype &AIndex) {
        QString error;
        if (TakeTagOption(args, AIndex, tags, error) == CliTagOptionResult::NotATagOption)
            error = UnknownCliOption(AOption);
        return error;
    });
    if (!problem.isEmpty()) {
        CliError(QStringLiteral("nimbal tag: ") + problem);
        CliError(usage);
        return ExitFailed;
    }
    if (files.isEmpty()) {
        CliError(usage);
        return ExitFailed;
    }
    CapitalizeGivenTags(tags);
    int failed = 0;
    for (const QString &file : std::as_const(files)) {
        QStringList errors;
        if (!QFileInfo(file).isFile())
            errors << Format(QStringLiteral("File not found (%s)"), {file});
        else
            WriteResultTags(file, tags.Values, tags.GenreGiven, &errors);
        if (!errors.isEmpty()) {
            ++failed;
            for (const QString &e : std::as_const(errors))
                CliError(QStringLiteral("nimbal tag: ") + e);
        }
    }
    return ExitStatusFor(failed, files.size());
}
