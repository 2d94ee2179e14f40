#pragma once
// Helpers of the proxy and keychain tests: an Options.dat as earlier versions
// wrote it (the proxy password in it), a proxy on 127.0.0.1 that wants Basic
// authentication, and the command-line tool run while the test's servers
// keep answering.
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "localhttpserver.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace proxytest {

// Writes Options.dat with the proxy settings and the password in the clear.
inline bool WriteOldOptions(const QString &AAddress, int APort, const QString &AUser, const QString &APassword,
                            const QString &AUpdateSite)
{
    TOrskRegistryUnit reg;
    reg.SetString(QStringLiteral("ProxyAddress"), AAddress);
    reg.SetInteger(QStringLiteral("ProxyPort"), APort);
    reg.SetString(QStringLiteral("ProxyUser"), AUser);
    reg.SetString(TPlixGlobal::UpdateSiteKey(), AUpdateSite);
    QString text = QString::fromLatin1(reg.SettingsText());
    text.replace(QRegularExpression(QStringLiteral("(<item name=\"ProxyPassword\" type=\"\\d+\">)(</item>)")),
                 QStringLiteral("\\1") + APassword + QStringLiteral("\\2"));
    QFile file(TPlixGlobal::OptionsFilename());
    return text.contains(APassword) && file.open(QIODevice::WriteOnly) && file.write(text.toLatin1()) > 0;
}

inline QByteArray ReadFile(const QString &AName)
{
    QFile file(AName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A proxy that answers "No updates found." once it gets AUser:APassword.
inline TLocalHttpServer::THandler BasicProxy(const QByteArray &AUser, const QByteArray &APassword)
{
    const QByteArray expected = "Basic " + (AUser + ':' + APassword).toBase64();
    return [expected](const TLocalHttpRequest &ARequest) {
        if (ARequest.Header("Proxy-Authorization") != expected)
            return TLocalHttpServer::Response(407, "text/plain", "Proxy authentication required",
                                              "Proxy-Authenticate: Basic realm=\"test\"\r\n");
        return TLocalHttpServer::Response(200, "text/plain", "No updates found.");
    };
}

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs `nimbal ARGS` in this process's environment; the event loop keeps running.
inline TRun RunNimbal(const QStringList &AArgs)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(NIMBAL_BIN_DIR "/nimbal"), AArgs);
    if (process.waitForStarted(10000) && process.state() != QProcess::NotRunning)
        loop.exec();
    TRun run;
    run.ExitCode = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
                       ? process.exitCode()
                       : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    if (process.state() != QProcess::NotRunning)
        process.kill();
    return run;
}

} // namespace proxytest
