#pragma once
// The program's journal: one timestamped text file, "tavlo-log.log", opened at
// start-up. Writing is safe from any thread; before Open (or after Close)
// events are dropped.
#include <QString>

enum class TLogEventLevel { lelInformation, lelWarning, lelError };

class TTavloLog
{
public:
    // Opens (creates) the journal in AFolder. A journal above 1 MiB is moved
    // to "tavlo-log.old.log" first. Returns false when the file cannot be opened.
    static bool Open(const QString &AFolder);
    static void Close();
    static bool IsOpen();
    // Full name of the open journal; empty when none is open.
    static QString Filename();

    static void SetDetailedLogging(bool AOn);
    static bool DetailedLogging();
    // Writes one event unless ADetailedOnly is set and detailed logging is off.
    // Line breaks and control characters in AText become spaces, so one event
    // is always one line.
    static void WriteLogEvent(const QString &AText, TLogEventLevel ALevel = TLogEventLevel::lelInformation,
                              bool ADetailedOnly = false);
};
