/*
 * Reads the proxy's address, user and port from a registry unit, takes the password from the
 * caller, and turns that address into the host and port a request uses. FromSettings only copies
 * the values; Resolve parses them later, so a bad address shows up only when a check starts.
 */
#include "proxysettings.h"

#include "core/orskregistryunit.h"

#include <QUrl>

TProxySettings TProxySettings::FromSettings(const TOrskRegistryUnit &AReg, const QString &APassword)
{
    TProxySettings settings;
    settings.Address = AReg.GetString(QStringLiteral("ProxyAddress")).trimmed();
    settings.User = AReg.GetString(QStringLiteral("ProxyUser"));
    settings.Port = AReg.GetInteger(QStringLiteral("ProxyPort"), 80);
    settings.Password = APassword;
    return settings;
}

bool TProxySettings::Resolve(QString &AHost, int &APort, QString *AReason) const
{
    const auto fail = [AReason](const QString &AText) {
        if (AReason)
            *AReason = AText;
        return false;
    };
    // The outputs are cleared first, so a failure or a direct connection always leaves an empty
    // host and port 0.
    AHost.clear();
    APort = 0;
    const QString address = Address.trimmed();
    if (address.isEmpty())
        return true;
    const bool hasScheme = address.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? address : QStringLiteral("http://") + address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("The proxy address \"%1\" is not a host with an optional port").arg(address));
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("The proxy address \"%1\" is not an HTTP proxy").arg(address));
    // A port in the address wins; "proxy" alone with Port 8080 gives 8080.
    const int port = url.port(Port);
    if (port < 1 || port > 65535)
        return fail(QStringLiteral("The proxy port %1 is outside 1 to 65535").arg(port));
    AHost = url.host();
    APort = port;
    return true;
}
