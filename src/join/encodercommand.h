#pragma once
// An encoder's command: a program and its arguments, never one shell string.
// For Wave and WMA output there is no program: the output path is all.
#include "encodeparams.h"

#include <QStringList>

struct TEncoderCommand {
    QString Program;
    QStringList Arguments;
    QString OutputPath;
    // The classic one-line form of the command, for the log: the program
    // unquoted, the destination in double quotes.
    QString Line;
    // The format's tag for the log ("ToMP3" ...).
    QString Tag;

    bool HasProgram() const { return !Program.isEmpty(); }
};

// The command that encodes a join's PCM, read from standard input as WAV,
// into ADestination, for the job's mode. A custom parameter text replaces the
// preset part; it is split into arguments the way a shell would split it, but
// no shell ever sees it, and the destination is always one argument of its own.
TEncoderCommand GetEncoderCommandLine(const TEncodeParams &AParams, const QString &ADestination);
