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

void PrintJsonResults(const QJsonArray &AResults)
{
    if (AResults.size() == 1) {
        CliOutUtf8(QJsonDocument(AResults.first().toObject()).toJson(QJsonDocument::Indented));
        return;
    }
    // The array element by element, each indented one level as in the whole
    // array's text (the same bytes): a long list never needs its whole text
    // in memory at once.
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray out("[\n");
    for (qsizetype i = 0; i < AResults.size(); ++i) {
        QByteArray element = QJsonDocument(AResults.at(i).toObject()).toJson(QJsonDocument::Indented);
        element.chop(1); // its line break; strings keep theirs escaped, so every other one starts a line
        out += "    ";
        out += element.replace('\n', "\n    ");
        out += i + 1 < AResults.size() ? ",\n" : "\n";
        if (out.size() >= kChunk) {
            CliOutUtf8(out);
            out.clear();
        }
    }
    out += "]\n";
    CliOutUtf8(out);
}

int ExitStatusFor(int AFailed, qsizetype ATotal)
{
    if (AFailed == 0)
        return ExitOk;
    return AFailed == ATotal ? ExitFailed : ExitPartial;
}
