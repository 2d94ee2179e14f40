#pragma once
// An encoder's command: a program and its arguments, never one shell string.
// For Wave and WMA output there is no program: the output path is all.
#include "encodeparams.h"

#include <QStringList>

struct TEncoderCommand {
    QString Program;
    QStringList Arguments;
    QString OutputPath;

    bool HasProgram() const { return !Program.isEmpty(); }
    // The one-line form for logs: program and arguments, each quoted when it
    // holds a space or a quote.
    QString Render() const;
};

// The command that encodes a join's PCM into ADestination, for the job's mode.
// Formats without a command builder yet give a command without a program.
TEncoderCommand GetEncoderCommandLine(const TEncodeParams &AParams, const QString &ADestination);
