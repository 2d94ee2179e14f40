// The keychain module: the system keychain behind KeychainBackend.
#include "core/keychainbackend.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Longer than the bus's own time-out, so that a dead keychain reports its
// error instead of being cut short.
constexpr int kKeychainWaitMs = 40000;

KeychainBackend::TResult runJob(QKeychain::Job &AJob, const QString &AKey, QString &AReason)
{
    // The job lives on the caller's stack, so it must not delete itself. With the insecure
    // fallback off, a keychain failure is reported rather than worked around.
    AJob.setAutoDelete(false);
    AJob.setInsecureFallback(false);
    AJob.setKey(AKey);
    QEventLoop loop;
    QObject::connect(&AJob, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
    // The flag covers a job that finishes inside start(): the loop is then skipped. After exec,
    // the flag tells a real finish apart from the timer quitting the loop.
    bool finished = false;
    QObject::connect(&AJob, &QKeychain::Job::finished, &loop, [&finished] { finished = true; });
    AJob.start();
    if (!finished)
        loop.exec();
    if (!finished) {
        AReason = QStringLiteral("The keychain did not answer");
        return KeychainBackend::TResult::Failed;
    }
    if (AJob.error() == QKeychain::NoError)
        return KeychainBackend::TResult::Done;
    AReason = AJob.errorString();
    // Only EntryNotFound counts as Missing. Every other error is Failed, with the job's own text
    // as the reason.
    return AJob.error() == QKeychain::EntryNotFound ? KeychainBackend::TResult::Missing
                                                    : KeychainBackend::TResult::Failed;
}

class SystemKeychain final : public KeychainBackend
{
public:
    TResult Read(const QString &AService, const QString &AKey, QString &AText, QString &AReason) override
    {
        QKeychain::ReadPasswordJob job(AService);
        const TResult result = runJob(job, AKey, AReason);
        // The output text is cleared unless the read succeeded.
        AText = result == TResult::Done ? job.textData() : QString();
        return result;
    }

    TResult Write(const QString &AService, const QString &AKey, const QString &AText, QString &AReason) override
    {
        QKeychain::WritePasswordJob job(AService);
        job.setTextData(AText);
        return runJob(job, AKey, AReason);
    }

    TResult Remove(const QString &AService, const QString &AKey, QString &AReason) override
    {
        QKeychain::DeletePasswordJob job(AService);
        return runJob(job, AKey, AReason);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT KeychainBackend *NimbalKeychainBackend()
{
    // The module holds one static backend and returns it on every call; it lives until the program
    // exits.
    static SystemKeychain keychain;
    return &keychain;
}
