#pragma once
// What every subcommand does with its arguments and results alike.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// Gets one option with AIndex at it; takes a following value with
// TakeCliValue. Returns an error text, empty when the option was taken.
using CliOptionHandler = std::function<QString(const QString &AOption, qsizetype &AIndex)>;

// Splits AArgs into options and operands: "-", every argument that does not
// start with "-" and every argument after "--" are operands. Returns the first
// error text of AOption, empty when all went well.
QString ParseCliArguments(const QStringList &AArgs, QStringList &AOperands, const CliOptionHandler &AOption);
// The value after the option at AIndex; false when there is none.
bool TakeCliValue(const QStringList &AArgs, qsizetype &AIndex, QString &AValue);
// The command being run ("join"), for the hints of the messages below; set by main.
void SetCliCommandName(const QString &AName);
// "unknown option "X" ("nimbal join --help" lists the options)".
QString UnknownCliOption(const QString &AOption);
// Writes "usage: nimbal <the command's usage line>" and where its options are
// explained to standard error.
void PrintCliUsage();

// Why an input cannot be read, empty when it can: "File not found (NAME)",
// "Not a regular file (NAME)" for a folder, FIFO or device (reading one may
// never end).
QString CliInputProblem(const QString &AFilename);

// One object for one file, an array for several, on standard output.
void PrintJsonResults(const QJsonArray &AResults);
// The text of one result: the object alone, or as an element of the array of
// several (indented, without its comma). Safe to make on any thread.
QByteArray JsonResultText(const QJsonObject &AResult, bool AInArray);
// Puts out the texts of ACount results in their order, as PrintJsonResults
// does, while the later ones are still being made.
class TJsonResultsOut
{
public:
    explicit TJsonResultsOut(qsizetype ACount);
    ~TJsonResultsOut();
    TJsonResultsOut(const TJsonResultsOut &) = delete;
    TJsonResultsOut &operator=(const TJsonResultsOut &) = delete;
    void Add(const QByteArray &AText);

private:
    qsizetype FCount;
    qsizetype FAdded = 0;
    QByteArray FPending;
};
// 0 when nothing failed, 2 when everything did, else 1.
int ExitStatusFor(int AFailed, qsizetype ATotal);
