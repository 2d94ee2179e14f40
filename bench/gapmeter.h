#pragma once
// Records the longest time between two turns of the event loop while it
// runs: a timer of a fixed interval notes when it fires, and the longest
// distance between two firings is the longest stall.
#include <QElapsedTimer>
#include <QTimer>

class TGapMeter
{
public:
    explicit TGapMeter(int AIntervalMs = 1);
    double LongestMs() const { return double(FLongest) / 1e6; }
    // When the longest gap ended, in seconds from the start.
    double LongestEndS() const { return double(FLongestEnd) / 1e9; }
    double ElapsedS() const { return double(FClock.nsecsElapsed()) / 1e9; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
    qint64 FLongestEnd = 0;
};
