// nimbal repair FILE -o OUT: copies the good frames of one MP3 file behind a
// new Xing/LAME header into OUT; FILE itself is only read.
#include "cliarguments.h"
#include "clicommand.h"

#include "audiofile/mpeg/mpegrepair.h"
#include "core/fileguards.h"

#include <QDir>
#include <QFileInfo>

// Parses the arguments, then checks them in order: parse problems, exactly one input, an output
// name, a readable input, an output that is not the input, and an existing output folder. The
// first failing check prints its message after "nimbal repair: " and returns ExitFailed.
int RunRepairCommand(const QStringList &args)
{
    QString output;
    QStringList inputs;
    // The callback handles only -o and --output, taking the next argument as the output name
    // through the index it is given. Any other option goes to UnknownCliOption.
    const QString problem = ParseCliArguments(args, inputs, [&](const QString &a, qsizetype &i) {
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!TakeCliValue(args, i, output))
                return QStringLiteral("-o needs a file name");
            return QString();
        }
        return UnknownCliOption(a);
    });
    const auto fail = [](const QString &AText) {
        CliError(QStringLiteral("nimbal repair: ") + AText);
        return ExitFailed;
    };
    if (!problem.isEmpty())
        return fail(problem);
    if (inputs.size() != 1)
        return fail(QStringLiteral("give one input file"));
    if (output.isEmpty())
        return fail(QStringLiteral("no output file given (-o OUT)"));
    // Both paths are made absolute before they are compared and printed, so "a.mp3" and the same
    // file given by its full path count as one file.
    const QString input = QFileInfo(inputs.first()).absoluteFilePath();
    output = QFileInfo(output).absoluteFilePath();
    if (const QString inputProblem = CliInputProblem(input); !inputProblem.isEmpty())
        return fail(inputProblem);
    // The original is never changed: the repaired file goes elsewhere.
    if (FileGuards::IsSameFile(output, input))
        return fail(QStringLiteral("the output is the input file; choose another name"));
    // Only the output's parent folder is checked here; if it is missing, the run stops before
    // anything is read.
    if (!QFileInfo(QFileInfo(output).absolutePath()).isDir())
        return fail(QStringLiteral("the output folder does not exist: %1")
                        .arg(QDir::toNativeSeparators(QFileInfo(output).absolutePath())));

    TMPEGRepairReport report;
    // When Repair fails, report.Problem holds the reason that is printed. When it succeeds, the
    // same report is turned into the lines printed below.
    const bool ok = TMPEGRepair::Repair(input, output, report);
    if (!ok)
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(input), report.Problem));
    CliOut(
        QStringLiteral("Repaired %1 into %2\n").arg(QDir::toNativeSeparators(input), QDir::toNativeSeparators(output)));
    for (const QString &line : TMPEGRepair::ReportLines(report))
        CliOut(line + QLatin1Char('\n'));
    return ExitOk;
}
