#pragma once
// Repairs one MPEG Layer III file: its good frames, copied as they are, behind
// a new Xing/Info frame with a LAME tag; garbage, truncated and foreign frames
// and the old VBR header are dropped and counted. The leading ID3v2 tag and the
// trailing tags (as the library finds them) are kept. The original is only
// read; the output is written to a temporary file beside it and renamed.
#include "mpegframescanner.h"

#include <QString>

struct TMPEGRepairReport {
    TMPEGScanStats Stats;
    qint64 FramesWritten = 0;
    QString Problem; // why nothing was written; empty on success
};

class TMPEGRepair
{
public:
    static bool Repair(const QString &AInput, const QString &AOutput, TMPEGRepairReport &AReport);
    // The report as lines for a person.
    static QStringList ReportLines(const TMPEGRepairReport &AReport);
};
