/*
 * Each firing of the precise timer measures the nanoseconds since the previous firing, or since
 * the clock started, and keeps the largest.
 */
#include "gapmeter.h"

#include <algorithm>

TGapMeter::TGapMeter(int AIntervalMs)
{
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        const qint64 now = FClock.nsecsElapsed();
        if (now - FLast > FLongest) {
            FLongest = now - FLast;
            FLongestEnd = now;
        }
        FLast = now;
    });
    FClock.start();
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.start(AIntervalMs);
}
