// The request to the update service and what counts as its answer, against
// servers on 127.0.0.1 started by the tests.
#include "update/updatecheck.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "localhttpserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

namespace {

using TAnswer = TLocalHttpServer::TAnswer;

QUrl updatesUrl(const QString &ASite)
{
    TPlixGlobal global;
    global.Reg()->SetString(TPlixGlobal::UpdateSiteKey(), ASite);
    return QUrl(TPlixGlobal::GetUpdatesURL());
}

TUpdateCheckResult check(const QString &ASite, int ATimeoutMs = 5000, const TProxySettings &AProxy = {})
{
    return TUpdateCheck::Run(updatesUrl(ASite), AProxy, ATimeoutMs);
}

TProxySettings proxyAt(const QString &AAddress, int APort, const QString &AUser = {}, const QString &APassword = {})
{
    TProxySettings proxy;
    proxy.Address = AAddress;
    proxy.Port = APort;
    proxy.User = AUser;
    proxy.Password = APassword;
    return proxy;
}

} // namespace

TEST(UpdateCheck, AsksForTheUpdateScriptWithTheVersionAndTheFixedKeysInOrder)
{
    TLocalHttpServer server(
        [](const TLocalHttpRequest &) { return TLocalHttpServer::Response(200, "text/plain", "No updates found."); });
    const TUpdateCheckResult result = check(server.Url());
    ASSERT_TRUE(result.Answered) << result.Reason.toStdString();
    ASSERT_EQ(server.Requests().size(), 1);
    const TLocalHttpRequest &request = server.Requests().first();
    EXPECT_EQ(request.Method, "GET");
    const QUrl target(QString::fromLatin1("http://127.0.0.1") + QString::fromLatin1(request.Target));
    EXPECT_EQ(target.path(), QStringLiteral("/application_check_updates.php"));
    const QList<QPair<QString, QString>> items = QUrlQuery(target).queryItems();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0).first, QStringLiteral("rivo_version"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d{4,}$")).match(items.at(0).second).hasMatch())
        << items.at(0).second.toStdString();
    EXPECT_EQ(items.at(0).second, TPlixGlobal::GetVersionText());
    EXPECT_EQ(items.at(1), (QPair<QString, QString>(QStringLiteral("custom_build_id"), QStringLiteral("1"))));
    EXPECT_EQ(items.at(2), (QPair<QString, QString>(QStringLiteral("product_version_state_id"), QStringLiteral("1"))));
    EXPECT_EQ(items.at(3), (QPair<QString, QString>(QStringLiteral("product_id"), QStringLiteral("9"))));
    EXPECT_TRUE(request.Header("Proxy-Authorization").isEmpty());
}

TEST(UpdateCheck, TheSettingUpdateSiteReplacesTheBuildsSiteOnlyWhenItIsASchemeAHostAndAPort)
{
    const QString builtIn = QUrl(updatesUrl(QString())).host();
    struct Case {
        const char *site;
        const char *host; // nullptr: the build's site
        int port;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1", 8080},
        {"https://updates.example.org", "updates.example.org", -1},
        {"HTTP://Updates.Example.org:81", "updates.example.org", 81},
        {"ftp://127.0.0.1", nullptr, -1},
        {"http://127.0.0.1/path", nullptr, -1},
        {"http://127.0.0.1/", nullptr, -1},
        {"http://user:secret@127.0.0.1", nullptr, -1},
        {"http://127.0.0.1?x=1", nullptr, -1},
        {"127.0.0.1:8080", nullptr, -1},
        {"http://127.0.0.1:99999", nullptr, -1},
        {"", nullptr, -1},
    };
    for (const Case &c : cases) {
        const QUrl url = updatesUrl(QString::fromLatin1(c.site));
        EXPECT_EQ(url.host(), c.host ? QString::fromLatin1(c.host) : builtIn) << c.site;
        EXPECT_EQ(url.port(), c.port) << c.site;
        EXPECT_EQ(url.path(), QStringLiteral("/application_check_updates.php")) << c.site;
    }
    // Without the setting the address is the build's.
    TPlixGlobal global;
    EXPECT_FALSE(global.Reg()->PropertyExists(TPlixGlobal::UpdateSiteKey()));
    EXPECT_EQ(QUrl(TPlixGlobal::GetUpdatesURL()).host(), builtIn);
}

TEST(UpdateCheck, ATextAnswerComesBackTrimmed)
{
    struct Case {
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    const Case cases[] = {
        {"text/plain", "No updates found.", QStringLiteral("No updates found.")},
        {"text/plain; charset=utf-8", "  Version 2.0 is out.\r\nWhat is new:\tmore\n\n",
         QStringLiteral("Version 2.0 is out.\r\nWhat is new:\tmore")},
        {"Text/Plain; Charset=\"UTF-8\"", "Neue Version \xe2\x80\x93 gr\xc3\xb6\xc3\x9f\x65r",
         QStringLiteral("Neue Version \u2013 gr\u00f6\u00dfer")},
        {"text/plain; charset=us-ascii", "\xef\xbb\xbfno updates FOUND.", QStringLiteral("no updates FOUND.")},
        {"text/plain", "<b>2.0</b> <img src=x>", QStringLiteral("<b>2.0</b> <img src=x>")},
    };
    for (const Case &c : cases) {
        TLocalHttpServer server(
            [&c](const TLocalHttpRequest &) { return TLocalHttpServer::Response(200, c.contentType, c.body); });
        const TUpdateCheckResult result = check(server.Url());
        EXPECT_TRUE(result.Answered) << c.body.toStdString() << ": " << result.Reason.toStdString();
        EXPECT_EQ(result.Text, c.text) << c.body.toStdString();
    }
}

TEST(UpdateCheck, EveryAnswerThatIsNoShortPlainTextOfASuccessfulRequestFails)
{
    struct Case {
        const char *what;
        TAnswer answer;
        const char *reason; // part of the reason
    };
    const QByteArray tooLarge(TUpdateCheck::kMaxAnswerSize + 1, 'a');
    const Case cases[] = {
        {"404 page", TLocalHttpServer::Response(404, "text/html", "<html>Not Found</html>"), "404"},
        {"404 in plain text", TLocalHttpServer::Response(404, "text/plain", "No updates found."), "404"},
        {"500", TLocalHttpServer::Response(500, "text/plain", "Internal error"), "500"},
        {"204", TLocalHttpServer::Response(204, "text/plain", ""), "empty"},
        {"301", TLocalHttpServer::Response(301, "text/plain", "moved", "Location: ftp://127.0.0.1/\r\n"), ""},
        {"empty 200", TLocalHttpServer::Response(200, "text/plain", ""), "empty"},
        {"white space only", TLocalHttpServer::Response(200, "text/plain", " \r\n\t "), "empty"},
        {"no Content-Type", TLocalHttpServer::Response(200, "", "No updates found."), "plain text"},
        {"HTML", TLocalHttpServer::Response(200, "text/html", "No updates found."), "plain text"},
        {"binary",
         TLocalHttpServer::Response(200, "application/octet-stream",
                                    QByteArray("\x7f"
                                               "ELF\x02\x01",
                                               6)),
         "plain text"},
        {"NUL in text", TLocalHttpServer::Response(200, "text/plain", QByteArray("No updates\0 found.", 18)),
         "control"},
        {"escape sequence", TLocalHttpServer::Response(200, "text/plain", "\x1b[2JVersion 2.0"), "control"},
        {"invalid UTF-8", TLocalHttpServer::Response(200, "text/plain", "Version \xff\xfe 2.0"), "UTF-8"},
        {"other character set",
         TLocalHttpServer::Response(200, "text/plain; charset=iso-8859-1",
                                    "Gr\xf6\xdf"
                                    "e"),
         "UTF-8"},
        {"too large", TLocalHttpServer::Response(200, "text/plain", tooLarge), "larger"},
        {"endless", {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n", true}, "larger"},
        {"no HTTP", {"SSH-2.0-OpenSSH_9.2\r\n\r\n", false}, ""},
    };
    for (const Case &c : cases) {
        TLocalHttpServer server([&c](const TLocalHttpRequest &) { return c.answer; });
        QElapsedTimer clock;
        clock.start();
        const TUpdateCheckResult result = check(server.Url(), 4000);
        EXPECT_FALSE(result.Answered) << c.what << ": " << result.Text.toStdString();
        EXPECT_FALSE(result.Cancelled) << c.what;
        EXPECT_TRUE(result.Text.isEmpty()) << c.what;
        EXPECT_FALSE(result.Reason.isEmpty()) << c.what;
        EXPECT_TRUE(result.Reason.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.what << ": " << result.Reason.toStdString();
        EXPECT_LT(clock.elapsed(), 3900) << c.what << " took until the time-out";
    }
}

TEST(UpdateCheck, NoAnswerEndsWithTheTimeOut)
{
    TLocalHttpServer server([](const TLocalHttpRequest &) { return TAnswer(); });
    QElapsedTimer clock;
    clock.start();
    const TUpdateCheckResult result = check(server.Url(), 300);
    EXPECT_FALSE(result.Answered);
    EXPECT_TRUE(result.Reason.contains(QLatin1String("No answer within 0.3 seconds"))) << result.Reason.toStdString();
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(TUpdateCheck::kDefaultTimeoutMs, 30000);
}

TEST(UpdateCheck, ARefusedConnectionAndAnUnknownHostFail)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    TUpdateCheckResult result = check(QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_FALSE(result.Answered);
    EXPECT_TRUE(result.Reason.contains(QLatin1String("refused"), Qt::CaseInsensitive)) << result.Reason.toStdString();

    // A name the resolver refuses without asking anybody (a label longer than
    // 63 characters), so no lookup leaves the machine.
    const QString unknown = QStringLiteral("http://%1.example").arg(QString(64, QLatin1Char('n')));
    result = TUpdateCheck::Run(QUrl(unknown + QStringLiteral("/application_check_updates.php")), {}, 5000);
    EXPECT_FALSE(result.Answered);
    EXPECT_TRUE(result.Reason.contains(QLatin1String("not found"))) << result.Reason.toStdString();
}

TEST(UpdateCheck, CancelEndsARunningRequest)
{
    TLocalHttpServer server([](const TLocalHttpRequest &) { return TAnswer(); });
    TUpdateCheck request;
    request.SetTimeout(10000);
    bool finished = false;
    QObject::connect(&request, &TUpdateCheck::Finished, [&finished] { finished = true; });
    request.Start(updatesUrl(server.Url()), {});
    EXPECT_TRUE(request.Running());
    QTimer::singleShot(200, &request, &TUpdateCheck::Cancel);
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(finished);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(request.Running());
    EXPECT_TRUE(request.Result().Cancelled);
    EXPECT_FALSE(request.Result().Answered);
    // Cancelling again, or after the end, changes nothing.
    request.Cancel();
    EXPECT_TRUE(request.Result().Cancelled);
}

TEST(UpdateCheck, TheProxyAddressMayCarryAPortAndAPortOutsideTheRangeFailsTheCheck)
{
    struct Case {
        const char *address;
        int port;
        bool ok;
        const char *host;
        int usedPort;
    };
    const Case cases[] = {
        {"", 0, true, "", 0},
        {"   ", 3128, true, "", 0},
        {"proxy.lan", 3128, true, "proxy.lan", 3128},
        {"http://proxy.lan:8080", 80, true, "proxy.lan", 8080},
        {"http://proxy.lan:8080/", 0, true, "proxy.lan", 8080},
        {"proxy.lan:8081", 70000, true, "proxy.lan", 8081},
        {"proxy.lan", 0, false, "", 0},
        {"proxy.lan", 65536, false, "", 0},
        {"proxy.lan", -1, false, "", 0},
        {"http://proxy.lan:0", 80, false, "", 0},
        {"https://proxy.lan:443", 80, false, "", 0},
        {"socks5://proxy.lan:1080", 80, false, "", 0},
        {"http://", 80, false, "", 0},
    };
    for (const Case &c : cases) {
        QString host;
        int port = -1;
        QString reason;
        EXPECT_EQ(proxyAt(QString::fromLatin1(c.address), c.port).Resolve(host, port, &reason), c.ok) << c.address;
        if (!c.ok) {
            EXPECT_FALSE(reason.isEmpty()) << c.address;
            continue;
        }
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.address; // empty: no proxy
        if (!host.isEmpty()) {
            EXPECT_EQ(port, c.usedPort) << c.address;
        }
    }
    QString host;
    int port = 0;
    QString reason;
    EXPECT_FALSE(proxyAt(QStringLiteral("127.0.0.1"), 0).Resolve(host, port, &reason));
    EXPECT_EQ(reason, QStringLiteral("The proxy port 0 is outside 1 to 65535"));

    // The check itself fails with that reason, without a request.
    const TUpdateCheckResult result =
        TUpdateCheck::Run(QUrl(QStringLiteral("http://127.0.0.1:1/")), proxyAt(QStringLiteral("127.0.0.1"), 0), 2000);
    EXPECT_FALSE(result.Answered);
    EXPECT_EQ(result.Reason, QStringLiteral("The proxy port 0 is outside 1 to 65535"));
}

TEST(UpdateCheck, TheProxyServesEveryAddressAndGetsItsBasicAuthentication)
{
    const QByteArray expected = "Basic " + QByteArray("anna:s3cret:x").toBase64();
    TLocalHttpServer proxyServer([&expected](const TLocalHttpRequest &ARequest) {
        if (ARequest.Header("Proxy-Authorization") != expected)
            return TLocalHttpServer::Response(407, "text/plain", "Proxy authentication required",
                                              "Proxy-Authenticate: Basic realm=\"test\"\r\n");
        return TLocalHttpServer::Response(200, "text/plain", "Version 9.9 is out.");
    });
    // Nothing listens on port 1: only the proxy can answer.
    const QUrl url(QStringLiteral("http://127.0.0.1:1/application_check_updates.php?rivo_version=1.0.0.0001"));
    const TUpdateCheckResult result =
        TUpdateCheck::Run(url,
                          proxyAt(QStringLiteral("http://127.0.0.1:%1").arg(proxyServer.Port()), 0,
                                  QStringLiteral("anna"), QStringLiteral("s3cret:x")),
                          5000);
    ASSERT_TRUE(result.Answered) << result.Reason.toStdString();
    EXPECT_EQ(result.Text, QStringLiteral("Version 9.9 is out."));
    ASSERT_FALSE(proxyServer.Requests().isEmpty());
    EXPECT_EQ(proxyServer.Requests().last().Target, url.toEncoded());
    EXPECT_EQ(proxyServer.Requests().last().Header("Proxy-Authorization"), expected);

    // The port of the settings when the address has none.
    TLocalHttpServer plainProxy(
        [](const TLocalHttpRequest &) { return TLocalHttpServer::Response(200, "text/plain", "No updates found."); });
    const TUpdateCheckResult direct =
        TUpdateCheck::Run(url, proxyAt(QStringLiteral("127.0.0.1"), plainProxy.Port()), 5000);
    EXPECT_TRUE(direct.Answered) << direct.Reason.toStdString();
    EXPECT_EQ(plainProxy.Requests().size(), 1);
}

TEST(UpdateCheck, AProxyThatKeepsAskingForAuthenticationFailsTheCheckWithoutLoopingOrLeakingThePassword)
{
    TLocalHttpServer proxyServer([](const TLocalHttpRequest &) {
        return TLocalHttpServer::Response(407, "text/plain", "Proxy authentication required",
                                          "Proxy-Authenticate: Basic realm=\"test\"\r\n");
    });
    const QString password = QStringLiteral("very-secret-password");
    QElapsedTimer clock;
    clock.start();
    const TUpdateCheckResult result = TUpdateCheck::Run(
        QUrl(QStringLiteral("http://127.0.0.1:1/application_check_updates.php")),
        proxyAt(QStringLiteral("127.0.0.1"), proxyServer.Port(), QStringLiteral("anna"), password), 5000);
    EXPECT_FALSE(result.Answered);
    EXPECT_LT(clock.elapsed(), 4900);
    EXPECT_LE(proxyServer.Requests().size(), 3);
    EXPECT_FALSE(result.Reason.isEmpty());
    EXPECT_FALSE(result.Reason.contains(password));
}

namespace {

// A TLS server on 127.0.0.1 with a self-signed certificate, answering
// "No updates found." to whoever gets through the handshake.
class SelfSignedServer : public QTcpServer
{
public:
    QSslConfiguration Configuration;
    int Handshakes = 0;

protected:
    void incomingConnection(qintptr ADescriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(ADescriptor);
        socket->setSslConfiguration(Configuration);
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            ++Handshakes;
            socket->write(TLocalHttpServer::Response(200, "text/plain", "No updates found.").Bytes);
        });
        socket->startServerEncryption();
    }
};

} // namespace

TEST(UpdateCheck, ACertificateThatCannotBeVerifiedFailsTheCheck)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    QFile keyFile(key);
    QFile certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    SelfSignedServer server;
    server.Configuration = QSslConfiguration::defaultConfiguration();
    server.Configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    server.Configuration.setLocalCertificate(QSslCertificate(certFile.readAll()));
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const TUpdateCheckResult result = check(QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()));
    EXPECT_FALSE(result.Answered) << result.Text.toStdString();
    EXPECT_TRUE(result.Reason.contains(QLatin1String("SSL"), Qt::CaseInsensitive)) << result.Reason.toStdString();
    EXPECT_EQ(server.Handshakes, 0);
}
