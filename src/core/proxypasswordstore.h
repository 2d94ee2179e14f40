#pragma once
// The proxy password. It lives in the system keychain (service "Nimbal Audio
// Joiner", key "ProxyPassword"), never in Options.dat or a log. When the
// keychain cannot be reached, the password is kept in the settings store's
// memory for this session only (the store writes that key empty).
//
// Keychain calls wait for their answer in a local event loop, so they need a
// running application object.
#include <QString>

class TOrskRegistryUnit;

class TProxyPasswordStore
{
public:
    static QString ServiceName() { return QStringLiteral("Nimbal Audio Joiner"); }
    static QString KeyName() { return QStringLiteral("ProxyPassword"); }

    // The password: the one kept for this session when there is one, else the
    // keychain's (empty when it holds none). False with the reason when the
    // keychain could not be read.
    static bool Read(const TOrskRegistryUnit &AReg, QString &APassword, QString *AReason = nullptr);
    // Stores the password in the keychain (an empty one removes the entry)
    // and forgets the session's copy. When the keychain cannot be reached,
    // the password is kept for this session only and false comes back with
    // the reason.
    static bool Write(TOrskRegistryUnit &AReg, const QString &APassword, QString *AReason = nullptr);
    // A password found in an old Options.dat goes into the keychain; without
    // a keychain it serves this session only. Logs what happened (never the
    // password). Does nothing when the settings hold no password.
    static void MoveFromSettings(TOrskRegistryUnit &AReg);
    // True when a password is kept for this session only.
    static bool SessionOnly(const TOrskRegistryUnit &AReg);
};
