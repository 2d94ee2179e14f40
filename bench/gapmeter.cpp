#include "gapmeter.h"

#include <algorithm>

TGapMeter::TGapMeter(int AIntervalMs)
{
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        const qint64 now = FClock.nsecsElapsed();
        FLongest = std::max(FLongest, now - FLast);
        FLast = now;
    });
    FClock.start();
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.start(AIntervalMs);
}
