#pragma once
// One subcommand of the command-line tool. Each lives in its own file pair and
// is listed in main.cpp; its usage and options are explained in clihelptable.cpp.
#include <QByteArray>
#include <QStringList>

struct CliCommand {
    const char *name;
    int (*run)(const QStringList &args); // returns the exit status
    // Whether the command shows texts of the language files; without, they
    // are parsed only if something asks for one.
    bool showsTexts = true;
};

// Exit statuses: all went well; the output was written but some inputs failed;
// nothing was written (usage errors, unreadable inputs, every source failed).
enum CliExit { ExitOk = 0, ExitPartial = 1, ExitFailed = 2 };

// Writes a line to standard error (UTF-8).
void CliError(const QString &AText);
// Writes text to standard output (UTF-8).
void CliOut(const QString &AText);
// Writes UTF-8 text as it is to standard output.
void CliOutUtf8(const QByteArray &AText);
