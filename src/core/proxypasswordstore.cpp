#include "proxypasswordstore.h"

#include "orskregistryunit.h"
#include "tavlolog.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Longer than the bus's own time-out, so that a dead keychain reports its
// error instead of being cut short.
constexpr int kKeychainWaitMs = 40000;

// Runs a keychain job to its end; false with the reason on failure. A missing
// entry counts as success when AMissingIsOk.
bool runJob(QKeychain::Job &AJob, bool AMissingIsOk, QString *AReason)
{
    AJob.setAutoDelete(false);
    AJob.setInsecureFallback(false);
    AJob.setKey(TProxyPasswordStore::KeyName());
    QEventLoop loop;
    QObject::connect(&AJob, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&AJob, &QKeychain::Job::finished, &loop, [&finished] { finished = true; });
    AJob.start();
    if (!finished)
        loop.exec();
    if (!finished) {
        if (AReason)
            *AReason = QStringLiteral("The keychain did not answer");
        return false;
    }
    if (AJob.error() == QKeychain::NoError || (AMissingIsOk && AJob.error() == QKeychain::EntryNotFound))
        return true;
    if (AReason)
        *AReason = AJob.errorString();
    return false;
}

} // namespace

bool TProxyPasswordStore::SessionOnly(const TOrskRegistryUnit &AReg)
{
    return !AReg.GetString(TOrskRegistryUnit::ProxyPasswordKey()).isEmpty();
}

bool TProxyPasswordStore::Read(const TOrskRegistryUnit &AReg, QString &APassword, QString *AReason)
{
    APassword = AReg.GetString(TOrskRegistryUnit::ProxyPasswordKey());
    if (!APassword.isEmpty())
        return true;
    QKeychain::ReadPasswordJob job(ServiceName());
    if (!runJob(job, true, AReason))
        return false;
    APassword = job.error() == QKeychain::NoError ? job.textData() : QString();
    return true;
}

bool TProxyPasswordStore::Write(TOrskRegistryUnit &AReg, const QString &APassword, QString *AReason)
{
    bool stored = false;
    if (APassword.isEmpty()) {
        QKeychain::DeletePasswordJob job(ServiceName());
        stored = runJob(job, true, AReason);
    } else {
        QKeychain::WritePasswordJob job(ServiceName());
        job.setTextData(APassword);
        stored = runJob(job, false, AReason);
    }
    AReg.SetString(TOrskRegistryUnit::ProxyPasswordKey(), stored ? QString() : APassword);
    return stored;
}

void TProxyPasswordStore::MoveFromSettings(TOrskRegistryUnit &AReg)
{
    const QString password = AReg.GetString(TOrskRegistryUnit::ProxyPasswordKey());
    if (password.isEmpty())
        return;
    QString reason;
    if (Write(AReg, password, &reason))
        TTavloLog::WriteLogEvent(QStringLiteral("The proxy password of Options.dat was moved into the keychain"));
    else
        TTavloLog::WriteLogEvent(QStringLiteral("The proxy password of Options.dat could not be moved into the "
                                                "keychain (%1); it is kept for this session only")
                                     .arg(reason),
                                 TLogEventLevel::lelWarning);
}
