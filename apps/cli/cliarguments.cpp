/*
 * Argument handling and JSON output shared by the subcommands. ParseCliArguments hands each option
 * to the command's handler, which may consume a value with TakeCliValue. The name stored by
 * SetCliCommandName, kept in a function-local static, feeds the hints of UnknownCliOption and
 * PrintCliUsage. JSON results leave as one object or as an array, streamed in order through
 * JsonResultText and TJsonResultsOut.
 */
#include "cliarguments.h"

#include "clicommand.h"
#include "clihelp.h"

#include "core/fileguards.h"
#include "core/format.h"

#include <QFileInfo>

#include <QJsonDocument>
#include <QJsonObject>

QString ParseCliArguments(const QStringList &AArgs, QStringList &AOperands, const CliOptionHandler &AOption)
{
    bool onlyOperands = false;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        // After "--", every argument is an operand, a later "--" included. A lone "-" is always an
        // operand.
        if (onlyOperands || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            AOperands << a;
        } else if (a == QLatin1String("--")) {
            onlyOperands = true;
        } else if (const QString problem = AOption(a, i); !problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

bool TakeCliValue(const QStringList &AArgs, qsizetype &AIndex, QString &AValue)
{
    if (AIndex + 1 >= AArgs.size())
        return false;
    // AIndex moves onto the value, so the parse loop resumes after it. At the last argument,
    // neither AIndex nor AValue changes.
    AValue = AArgs.at(++AIndex);
    return true;
}

namespace {
QString &commandName()
{
    static QString name;
    return name;
}
} // namespace

void SetCliCommandName(const QString &AName)
{
    commandName() = AName;
}

QString UnknownCliOption(const QString &AOption)
{
    return QStringLiteral("unknown option \"%1\" (\"nimbal %2 --help\" lists the options)").arg(AOption, commandName());
}

void PrintCliUsage()
{
    // Before SetCliCommandName the name is empty, no table entry matches it, and nothing is
    // printed.
    const CliCommandHelp *help = FindCommandHelp(commandName().toUtf8().constData());
    if (!help)
        return;
    CliError(QStringLiteral("usage: nimbal ") + CliHelp::UsageLine(*help));
    CliError(QStringLiteral("(\"nimbal %1 --help\" explains the options)").arg(commandName()));
}

QString CliInputProblem(const QString &AFilename)
{
    if (FileGuards::IsSpecialFile(AFilename))
        return Format(QStringLiteral("Not a regular file (%s)"), {AFilename});
    if (!QFileInfo::exists(AFilename))
        return Format(QStringLiteral("File not found (%s)"), {AFilename});
    return {};
}

QByteArray JsonResultText(const QJsonObject &AResult, bool AInArray)
{
    QByteArray text = QJsonDocument(AResult).toJson(QJsonDocument::Indented);
    if (!AInArray)
        return text;
    // Indented one level as in the whole array's text (the same bytes); strings
    // keep their line breaks escaped, so every other one starts a line.
    text.chop(1);
    // For example, the lines "{", "\"a\": 1" (indented four) and "}" become "    {", the same line
    // indented eight, and "    }", with no newline after the last.
    return "    " + text.replace('\n', "\n    ");
}

TJsonResultsOut::TJsonResultsOut(qsizetype ACount) : FCount(ACount)
{
    // Exactly one result prints as a bare object. Any other count, zero included, is wrapped in
    // "[" and "]" lines.
    if (FCount != 1)
        FPending = "[\n";
}

TJsonResultsOut::~TJsonResultsOut()
{
    if (FCount != 1)
        FPending += "]\n";
    if (!FPending.isEmpty())
        CliOutUtf8(FPending);
}

void TJsonResultsOut::Add(const QByteArray &AText)
{
    // Out in pieces of some size: a long list never needs its whole text in
    // memory, nor a write for every file.
    constexpr qsizetype kChunk = 64 * 1024;
    FPending += AText;
    // FAdded counts the elements, so every element but the last gets a trailing comma.
    if (FCount != 1)
        FPending += ++FAdded < FCount ? ",\n" : "\n";
    if (FPending.size() >= kChunk) {
        CliOutUtf8(FPending);
        FPending.clear();
    }
}

void PrintJsonResults(const QJsonArray &AResults)
{
    TJsonResultsOut out(AResults.size());
    for (const QJsonValue result : AResults)
        out.Add(JsonResultText(result.toObject(), AResults.size() != 1));
}

int ExitStatusFor(int AFailed, qsizetype ATotal)
{
    if (AFailed == 0)
        return ExitOk;
    // With no failures the status is ExitOk, even when ATotal is 0.
    return AFailed == ATotal ? ExitFailed : ExitPartial;
}
