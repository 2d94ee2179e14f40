#pragma once
// The part of the core that links the system keychain. It lives in a module of
// its own, loaded on first use (TModuleLoader), so that programs and commands
// that never touch a password start without the keychain and the bus
// libraries it pulls in.
#include <QString>

class KeychainBackend
{
public:
    enum class TResult { Done, Missing, Failed };

    KeychainBackend() = default;
    virtual ~KeychainBackend() = default;
    KeychainBackend(const KeychainBackend &) = delete;
    KeychainBackend &operator=(const KeychainBackend &) = delete;

    // Each call runs one keychain job to its end in a local event loop (an
    // application object must exist). Missing: the keychain holds no such
    // entry. AReason says why when the call is not Done.
    virtual TResult Read(const QString &AService, const QString &AKey, QString &AText, QString &AReason) = 0;
    virtual TResult Write(const QString &AService, const QString &AKey, const QString &AText, QString &AReason) = 0;
    virtual TResult Remove(const QString &AService, const QString &AKey, QString &AReason) = 0;
};

// The module's one exported function: its backend, which lives as long as the program.
extern "C" {
using KeychainBackendEntry = KeychainBackend *(*)();
}
#define NIMBAL_KEYCHAIN_BACKEND_ENTRY "NimbalKeychainBackend"
