#pragma once
// The proxy of the update check, from the settings "ProxyAddress",
// "ProxyUser", "ProxyPort" and the password of the keychain. An empty address
// means a direct connection.
#include <QString>

class TOrskRegistryUnit;

class TProxySettings
{
public:
    QString Address;
    QString User;
    QString Password;
    int Port = 80;

    // The three settings; the password is the caller's (TProxyPasswordStore).
    static TProxySettings FromSettings(const TOrskRegistryUnit &AReg, const QString &APassword = QString());

    bool Enabled() const { return !Address.trimmed().isEmpty(); }
    // The HTTP proxy to use: its host (empty for a direct connection) and
    // port. An address may carry a scheme and a port ("http://proxy:3128");
    // its port then wins over Port. False with the reason for an address
    // without a host, a scheme other than "http" and a port outside 1 to 65535.
    bool Resolve(QString &AHost, int &APort, QString *AReason) const;
};
