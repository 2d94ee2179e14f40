/*
 * Queues calls onto the receiver's thread through a shared guard; Post and Release share one
 * mutex, so once Release returns nothing new is queued, and calls already queued find FReleased
 * set and skip.
 */
#include "deliveryguard.h"

#include <QMetaObject>
#include <QObject>

std::shared_ptr<TDeliveryGuard> TDeliveryGuard::Create(QObject *AReceiver)
{
    return std::make_shared<TDeliveryGuard>(AReceiver);
}

void TDeliveryGuard::Post(const std::shared_ptr<TDeliveryGuard> &AGuard, std::function<void()> AFunction)
{
    QMutexLocker lock(&AGuard->FMutex);
    if (!AGuard->FReceiver)
        return;
    // A receiver deleted before the call runs takes the posted call with it.
    QMetaObject::invokeMethod(
        AGuard->FReceiver,
        [AGuard, function = std::move(AFunction)] {
            // Checked when the call runs, not when it is posted; the lambda's copy of AGuard keeps
            // the guard alive until then.
            if (!AGuard->FReleased)
                function();
        },
        Qt::QueuedConnection);
}

void TDeliveryGuard::Release()
{
    QMutexLocker lock(&FMutex);
    FReceiver = nullptr;
    FReleased = true;
}
