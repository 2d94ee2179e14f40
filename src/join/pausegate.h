#pragma once
// The pause gate of one join: workers wait at it between blocks and files.
// Open unless paused; a stop request opens it for good.
#include <QMutex>
#include <QWaitCondition>

class PauseGate
{
public:
    void Close();
    void Open();
    // Opens the gate for good (the worker is being stopped).
    void Release();
    bool IsClosed() const;
    // Returns at once when the gate is open, else when it opens.
    void Wait();

private:
    mutable QMutex FMutex;
    QWaitCondition FOpened;
    bool FClosed = false;
    bool FReleased = false;
};
