/*
 * A mutex guards two flags and a wait condition. Wait blocks while the gate is closed, Open and
 * Release wake every waiter, and once Release has run, Close no longer closes.
 */
#include "pausegate.h"

void PauseGate::Close()
{
    QMutexLocker lock(&FMutex);
    FClosed = !FReleased;
}

void PauseGate::Open()
{
    QMutexLocker lock(&FMutex);
    FClosed = false;
    FOpened.wakeAll();
}

void PauseGate::Release()
{
    QMutexLocker lock(&FMutex);
    FReleased = true;
    FClosed = false;
    FOpened.wakeAll();
}

bool PauseGate::IsClosed() const
{
    QMutexLocker lock(&FMutex);
    return FClosed;
}

void PauseGate::Wait()
{
    QMutexLocker lock(&FMutex);
    while (FClosed)
        FOpened.wait(&FMutex);
}
