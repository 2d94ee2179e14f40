#pragma once
// The forms the help table takes: the text of "--help", the man page and the
// bash completion script. The output format names come from the caller, so
// that the table holds no copy of the join's list.
#include "clihelptable.h"

#include <QString>
#include <QStringList>

namespace CliHelp {

// "join", "-o OUTPUT", "[-f FORMAT]", ..., "INPUT...": the parts of the usage line.
QStringList UsageParts(const CliCommandHelp &ACommand);
// "join -o OUTPUT [-f FORMAT] ... INPUT..." (without the program's name).
QString UsageLine(const CliCommandHelp &ACommand);
// "nimbal --help": the usage lines, the commands and the tool's options.
QString ToolHelp();
// "nimbal join --help": usage, description and every option explained.
QString CommandHelp(const CliCommandHelp &ACommand);
// nimbal.1 in roff (man 7 man).
QString ManPage(const QString &AVersion, const QStringList &AFormats);
// A bash completion script for the commands, their options, output formats and file names.
QString BashCompletion(const QStringList &AFormats);

} // namespace CliHelp
