/*
 * Keeps the proxy password in the keychain and falls back to the settings store's copy for the
 * current session. The settings key also marks a session-only password: Read prefers it, Write
 * clears it when the keychain takes the password and fills it when it does not, and
 * MoveFromSettings sends a password found there through Write. The keychain module is loaded
 * through one shared function.
 */
#include "proxypasswordstore.h"

#include "keychainbackend.h"
#include "moduleloader.h"
#include "orskregistryunit.h"
#include "tavlolog.h"

namespace {

// The keychain module, loaded on first use; nullptr with the reason when it cannot be.
KeychainBackend *keychain(QString *AReason)
{
    // As a static local, the module load is tried once; a failed load stays nullptr for the rest
    // of the run and is never retried.
    static KeychainBackend *const backend =
        TModuleLoader::Create<KeychainBackend>(QStringLiteral("nimbal_keychain"), NIMBAL_KEYCHAIN_BACKEND_ENTRY);
    if (!backend && AReason)
        *AReason = QStringLiteral("The keychain module could not be loaded");
    return backend;
}

} // namespace

bool TProxyPasswordStore::SessionOnly(const TOrskRegistryUnit &AReg)
{
    // Write empties this key whenever the keychain accepts the password, so any remaining value
    // means the keychain refused it.
    return !AReg.GetString(TOrskRegistryUnit::ProxyPasswordKey()).isEmpty();
}

bool TProxyPasswordStore::Read(const TOrskRegistryUnit &AReg, QString &APassword, QString *AReason)
{
    // A session copy takes priority over the keychain, so a password that could not be stored is
    // still served.
    APassword = AReg.GetString(TOrskRegistryUnit::ProxyPasswordKey());
    if (!APassword.isEmpty())
        return true;
    KeychainBackend *backend = keychain(AReason);
    if (!backend)
        return false;
    QString reason;
    // Only Failed counts as an error; every other result returns true.
    if (backend->Read(ServiceName(), KeyName(), APassword, reason) == KeychainBackend::TResult::Failed) {
        if (AReason)
            *AReason = reason;
        return false;
    }
    return true;
}

bool TProxyPasswordStore::Write(TOrskRegistryUnit &AReg, const QString &APassword, QString *AReason)
{
    bool stored = false;
    if (KeychainBackend *backend = keychain(AReason)) {
        QString reason;
        const KeychainBackend::TResult result = APassword.isEmpty()
                                                    ? backend->Remove(ServiceName(), KeyName(), reason)
                                                    : backend->Write(ServiceName(), KeyName(), APassword, reason);
        // Removing what is not there is done; writing must succeed.
        stored = result == KeychainBackend::TResult::Done ||
                 (APassword.isEmpty() && result == KeychainBackend::TResult::Missing);
        if (!stored && AReason)
            *AReason = reason;
    }
    // On success the session copy is cleared. On failure (no module, or a refused write) the
    // password stays in the store. Example: writing an empty password while the module is missing
    // stores an empty value.
    AReg.SetString(TOrskRegistryUnit::ProxyPasswordKey(), stored ? QString() : APassword);
    return stored;
}

void TProxyPasswordStore::MoveFromSettings(TOrskRegistryUnit &AReg)
{
    const QString password = AReg.GetString(TOrskRegistryUnit::ProxyPasswordKey());
    if (password.isEmpty())
        return;
    QString reason;
    // On success Write has already emptied the settings key, so the password no longer lives
    // there.
    if (Write(AReg, password, &reason))
        TTavloLog::WriteLogEvent(QStringLiteral("The proxy password of Options.dat was moved into the keychain"));
    else
        TTavloLog::WriteLogEvent(QStringLiteral("The proxy password of Options.dat could not be moved into the "
                                                "keychain (%1); it is kept for this session only")
                                     .arg(reason),
                                 TLogEventLevel::lelWarning);
}
