#pragma once
// Hands the results of work on another thread to an object of the GUI thread
// for as long as that object wants them. The worker keeps the guard alive and
// posts; the receiver's owner releases the guard before the receiver goes, and
// nothing posted reaches it after that.
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

class TDeliveryGuard
{
public:
    static std::shared_ptr<TDeliveryGuard> Create(QObject *AReceiver);

    // Runs AFunction in the receiver's thread, unless the guard is released
    // before it runs.
    static void Post(const std::shared_ptr<TDeliveryGuard> &AGuard, std::function<void()> AFunction);
    // No more deliveries. Call in the receiver's thread.
    void Release();
    bool Released() const { return FReleased; }

    explicit TDeliveryGuard(QObject *AReceiver) : FReceiver(AReceiver) {}

private:
    std::atomic<bool> FReleased = false;
    QMutex FMutex;
    QObject *FReceiver = nullptr; // under FMutex; null once released
};
