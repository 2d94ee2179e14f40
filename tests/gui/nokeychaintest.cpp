// The proxy password without a reachable keychain (the session bus points at
// nothing), and `nimbal check-update`.
#include "guifixture.h"
#include "proxytestsupport.h"

#include "core/proxypasswordstore.h"
#include "core/tavlolog.h"
#include "ui/proxyform.h"
#include "ui/updatecheckform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace proxytest;

namespace {

// Before anything asks for the session bus.
const bool g_noBus = qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nimbal-test-bus");

class NoKeychainTest : public GuiFixture
{
protected:
    // Dereferences the global registry without a null check.
    TOrskRegistryUnit &Reg() { return *PlixGlobal()->Reg(); }
};

} // namespace

TEST_F(NoKeychainTest, AnOldPasswordServesThisSessionOnlyAndTheProxyWindowSaysSo)
{
    // g_noBus was set during static initialisation, so the unreachable bus address is in place
    // before anything connects.
    ASSERT_TRUE(g_noBus);
    // Restarting around WriteOldOptions makes startup meet a password stored in the options file
    // while no keychain answers.
    Stop();
    ASSERT_TRUE(WriteOldOptions(QStringLiteral("127.0.0.1"), 3128, QStringLiteral("anna"),
                                QStringLiteral("old-secret-2"), QString()));
    Start();
    // The password could not move to a keychain, so it is held in memory for this session only.
    EXPECT_TRUE(TProxyPasswordStore::SessionOnly(Reg()));
    QString password;
    EXPECT_TRUE(TProxyPasswordStore::Read(Reg(), password));
    EXPECT_EQ(password, QStringLiteral("old-secret-2"));

    // The hook stands in for the modal run. It checks that the dialog shows the held password and
    // the visible keychain notice, enters a new password and accepts.
    TPlixDialogs::SetExecHook([this](QDialog *ADialog) {
        auto *form = qobject_cast<TProxyForm *>(ADialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->PasswordEdit()->text(), QStringLiteral("old-secret-2"));
        EXPECT_FALSE(form->KeychainLabel()->isHidden());
        EXPECT_EQ(form->KeychainLabel()->text(), Misc(930));
        form->PasswordEdit()->setText(QStringLiteral("new-secret-3"));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TProxyForm::ChangeProxySettings(nullptr));
    // After saving, the same notice appears once more as a message box.
    EXPECT_EQ(FMessages, QStringList{Misc(930)});
    EXPECT_TRUE(TProxyPasswordStore::Read(Reg(), password));
    EXPECT_EQ(password, QStringLiteral("new-secret-3"));
    // The log name is taken while running and the file is read after Stop.
    const QString log = TTavloLog::Filename();
    Stop();
    // The options file keeps the user name but no password, and the log records the session-only
    // note without any password text.
    const QByteArray options = ReadFile(TPlixGlobal::OptionsFilename());
    EXPECT_FALSE(options.contains("secret"));
    EXPECT_TRUE(options.contains("anna"));
    EXPECT_TRUE(ReadFile(log).contains("kept for this session only"));
    EXPECT_FALSE(ReadFile(log).contains("secret-"));
    // After a restart nothing is session-only, since the options file checked above no longer
    // holds a password.
    Start();
    EXPECT_FALSE(TProxyPasswordStore::SessionOnly(Reg()));
}

TEST_F(NoKeychainTest, TheUpdateDialogsOptionsOpenTheProxyWindow)
{
    int proxyShown = 0;
    // The hooks nest: clicking Options in the update dialog runs the proxy dialog through the same
    // hook before the update dialog returns Rejected. The proxy dialog gets a new address and is
    // accepted.
    TPlixDialogs::SetExecHook([&proxyShown](QDialog *ADialog) {
        if (auto *update = qobject_cast<TUpdateCheckForm *>(ADialog)) {
            update->OptionsButton()->click();
            return int(QDialog::Rejected);
        }
        if (auto *proxy = qobject_cast<TProxyForm *>(ADialog)) {
            ++proxyShown;
            EXPECT_EQ(proxy->windowTitle(), QStringLiteral("Proxy Options"));
            proxy->AddressEdit()->setText(QStringLiteral("proxy.lan"));
        }
        return int(QDialog::Accepted);
    });
    TUpdateCheckForm::CheckForUpdates(nullptr, false);
    EXPECT_EQ(proxyShown, 1);
    // The accepted address reaches the registry.
    EXPECT_EQ(Reg().GetString(QStringLiteral("ProxyAddress")), QStringLiteral("proxy.lan"));
}

TEST_F(NoKeychainTest, TheSessionsPasswordReachesTheProxyOfTheWindowAndOfTheCommandLineTool)
{
    // The local proxy accepts only basic authentication with this user and password.
    TLocalHttpServer proxy(BasicProxy("anna", "pw-7"));
    Stop();
    ASSERT_TRUE(WriteOldOptions(QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port()), 0, QStringLiteral("anna"),
                                QStringLiteral("pw-7"), QStringLiteral("http://127.0.0.1:1")));
    // The options file is copied here so the command-line run can be shown to leave it byte for
    // byte unchanged.
    const QByteArray before = ReadFile(TPlixGlobal::OptionsFilename());
    // The tool never writes Options.dat (so the password stays there until the window saves it).
    const TRun run = RunNimbal({QStringLiteral("check-update")});
    // Exit 0 with the "no updates" line means the request passed the authenticating proxy with the
    // stored password.
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("No updates found.\n"));
    EXPECT_EQ(ReadFile(TPlixGlobal::OptionsFilename()), before);

    Start();
    TPlixDialogs::SetExecHook([](QDialog *) { return int(QDialog::Accepted); });
    // A longer timeout for this run only; the default is put back so that later tests see it.
    TUpdateCheckForm::SetTimeout(5000);
    TUpdateCheckForm::CheckForUpdates(nullptr, false);
    TUpdateCheckForm::SetTimeout(TUpdateCheck::kDefaultTimeoutMs);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("No updates found.")});
}

TEST_F(NoKeychainTest, CheckUpdatePrintsTheAnswerOrFailsWithTheReason)
{
    struct Case {
        TLocalHttpServer::TAnswer answer;
        int exitCode;
        const char *out;
        const char *err; // part of standard error
    };
    // Case one shows the body is trimmed of spaces and CRLF and printed with a single newline. A
    // 404 or an empty body exits with 2.
    const Case cases[] = {
        {TLocalHttpServer::Response(200, "text/plain", "  Version 2.0 is out.\r\n"), 0, "Version 2.0 is out.\n", ""},
        {TLocalHttpServer::Response(404, "text/html", "<h1>Not Found</h1>"), 2, "", "The service answered 404"},
        {TLocalHttpServer::Response(200, "text/plain", ""), 2, "", "The answer is empty"},
    };
    // Every failure's standard error starts with this line.
    const QString failed = Misc(46) + QLatin1Char('\n');
    Stop();
    // With the options file removed, none of the runs, --set included, may create it.
    QFile::remove(TPlixGlobal::OptionsFilename());
    for (const Case &c : cases) {
        // The server gives the case's answer to every request; each run must send exactly one.
        TLocalHttpServer server([&c](const TLocalHttpRequest &) { return c.answer; });
        const TRun run = RunNimbal(
            {QStringLiteral("check-update"), QStringLiteral("--set"), QStringLiteral("UpdateSite=") + server.Url()});
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
        EXPECT_EQ(run.Out, QString::fromUtf8(c.out));
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.err))) << run.Err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.Err.startsWith(failed)) << run.Err.toStdString();
        }
        EXPECT_EQ(server.Requests().size(), 1);
    }
    EXPECT_FALSE(QFile::exists(TPlixGlobal::OptionsFilename()));
    // A port outside the range fails before any request.
    const TRun badPort =
        RunNimbal({QStringLiteral("check-update"), QStringLiteral("--set"), QStringLiteral("ProxyAddress=127.0.0.1"),
                   QStringLiteral("--set"), QStringLiteral("ProxyPort=70000")});
    // 70000 exceeds 65535, so the tool exits with 2 before connecting.
    EXPECT_EQ(badPort.ExitCode, 2);
    EXPECT_TRUE(badPort.Err.contains(QLatin1String("The proxy port 70000 is outside 1 to 65535")))
        << badPort.Err.toStdString();
    // A password on the command line is refused by every command.
    for (const QStringList &args : {QStringList{QStringLiteral("check-update")}, QStringList{QStringLiteral("formats")},
                                    QStringList{QStringLiteral("join"), QStringLiteral("-o"), Dir() + "out.wav"}}) {
        // ProxyPassword given by --set is refused by each command with exit 2 and nothing on
        // standard output, even for join with an output file.
        const TRun run = RunNimbal(args + QStringList{QStringLiteral("--set"), QStringLiteral("ProxyPassword=pw-8"),
                                                      Dir() + QStringLiteral("a.wav")});
        EXPECT_EQ(run.ExitCode, 2) << args.first().toStdString();
        EXPECT_TRUE(run.Err.contains(QLatin1String("does not belong"))) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
    // Restarts after the command-line runs, matching the Stop above.
    Start();
}
