// The proxy password in a real Secret Service: gnome-keyring in a private
// D-Bus session that scripts/test.sh starts (scripts/with-keyring.sh), which
// sets NIMBAL_TEST_KEYRING=1. Without it these tests skip, so that they never
// touch the keychain of the user running them.
#include "guifixture.h"
#include "proxytestsupport.h"

#include "core/proxypasswordstore.h"
#include "core/tavlolog.h"
#include "ui/proxyform.h"
#include "ui/updatecheckform.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace proxytest;

namespace {

// Reg looks up the registry on each call rather than caching it, so it follows the current startup
// across Stop and Start.
class KeychainTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so without the variable no options file is deleted
        // and no program is started.
        if (qgetenv("NIMBAL_TEST_KEYRING") != "1")
            GTEST_SKIP() << "No private keyring: run the tests through scripts/test.sh (or scripts/with-keyring.sh) "
                            "to test the keychain";
        GuiFixture::SetUp();
        QString reason;
        // Writing an empty password clears the entry, so a password left by an earlier test cannot
        // satisfy a read.
        ASSERT_TRUE(TProxyPasswordStore::Write(Reg(), QString(), &reason)) << reason.toStdString();
    }
    TOrskRegistryUnit &Reg() { return *PlixGlobal()->Reg(); }
    // A failed read is recorded as a non-fatal failure, and an empty string is returned.
    QString Stored()
    {
        QString password;
        QString reason;
        EXPECT_TRUE(TProxyPasswordStore::Read(Reg(), password, &reason)) << reason.toStdString();
        return password;
    }
};

} // namespace

TEST_F(KeychainTest, ThePasswordGoesToTheKeychainAndNeverToOptionsDat)
{
    QString reason;
    ASSERT_TRUE(TProxyPasswordStore::Write(Reg(), QStringLiteral("pässwörd-1"), &reason)) << reason.toStdString();
    // SessionOnly stays false when the keychain accepts the write.
    EXPECT_FALSE(TProxyPasswordStore::SessionOnly(Reg()));
    // The registry's own password key stays empty, so the secret lives only in the keychain.
    EXPECT_TRUE(Reg().GetString(TOrskRegistryUnit::ProxyPasswordKey()).isEmpty());
    EXPECT_EQ(Stored(), QStringLiteral("pässwörd-1"));
    // An empty password removes the entry.
    ASSERT_TRUE(TProxyPasswordStore::Write(Reg(), QString(), &reason)) << reason.toStdString();
    EXPECT_EQ(Stored(), QString());
    ASSERT_TRUE(TProxyPasswordStore::Write(Reg(), QStringLiteral("pw-2"), &reason));
    // Stop writes Options.dat, so the file read next is the one as saved.
    Stop();
    EXPECT_FALSE(ReadFile(TPlixGlobal::OptionsFilename()).contains("pw-2"));
    Start();
    EXPECT_EQ(Stored(), QStringLiteral("pw-2"));
}

TEST_F(KeychainTest, APasswordOfAnOldOptionsDatMovesIntoTheKeychain)
{
    // Stopped first so that the running program cannot overwrite the old-format file before Start
    // reads it.
    Stop();
    ASSERT_TRUE(WriteOldOptions(QStringLiteral("127.0.0.1"), 3128, QStringLiteral("anna"),
                                QStringLiteral("old-secret-1"), QString()));
    Start();
    EXPECT_FALSE(TProxyPasswordStore::SessionOnly(Reg()));
    EXPECT_EQ(Stored(), QStringLiteral("old-secret-1"));
    // The log file name is taken while started, because it is read after Stop.
    const QString log = TTavloLog::Filename();
    Stop();
    // The migrated password is gone from the rewritten options while the user name is kept.
    EXPECT_FALSE(ReadFile(TPlixGlobal::OptionsFilename()).contains("old-secret"));
    EXPECT_TRUE(ReadFile(TPlixGlobal::OptionsFilename()).contains("anna"));
    EXPECT_TRUE(ReadFile(log).contains("moved into the keychain"));
    EXPECT_FALSE(ReadFile(log).contains("old-secret"));
    Start();
    EXPECT_EQ(Stored(), QStringLiteral("old-secret-1"));
}

TEST_F(KeychainTest, TheProxyWindowShowsTheKeychainsPasswordMaskedAndStoresANewOne)
{
    ASSERT_TRUE(TProxyPasswordStore::Write(Reg(), QStringLiteral("pw-3")));
    Reg().SetString(QStringLiteral("ProxyAddress"), QStringLiteral("proxy.lan"));
    // The hook plays the user: it checks the stored values are shown, enters new ones and accepts.
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        auto *form = qobject_cast<TProxyForm *>(ADialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->AddressEdit()->text(), QStringLiteral("proxy.lan"));
        // No port was stored, yet the form shows 80.
        EXPECT_EQ(form->PortEdit()->value(), 80);
        EXPECT_EQ(form->PasswordEdit()->text(), QStringLiteral("pw-3"));
        EXPECT_EQ(form->PasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form->KeychainLabel()->isHidden());
        // The spaces around the address are trimmed on save, while the scheme and port typed
        // inside it are kept as they are.
        form->AddressEdit()->setText(QStringLiteral(" http://proxy.lan:8080 "));
        form->UserEdit()->setText(QStringLiteral("bert"));
        form->PortEdit()->setValue(0);
        form->PasswordEdit()->setText(QStringLiteral("pw-4"));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TProxyForm::ChangeProxySettings(nullptr));
    EXPECT_EQ(Reg().GetString(QStringLiteral("ProxyAddress")), QStringLiteral("http://proxy.lan:8080"));
    EXPECT_EQ(Reg().GetString(QStringLiteral("ProxyUser")), QStringLiteral("bert"));
    EXPECT_EQ(Reg().GetInteger(QStringLiteral("ProxyPort")), 0);
    EXPECT_EQ(Stored(), QStringLiteral("pw-4"));
    EXPECT_TRUE(FMessages.isEmpty());
    // Cancel stores nothing.
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        // The new password is typed but the dialog is rejected, so ChangeProxySettings returns
        // false and the keychain keeps its previous value.
        qobject_cast<TProxyForm *>(ADialog)->PasswordEdit()->setText(QStringLiteral("pw-5"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TProxyForm::ChangeProxySettings(nullptr));
    EXPECT_EQ(Stored(), QStringLiteral("pw-4"));
}

TEST_F(KeychainTest, TheWindowAndTheCommandLineToolGiveTheKeychainsPasswordToTheProxy)
{
    // The local proxy demands these credentials, so the update check succeeds only if the
    // keychain's password reaches it.
    TLocalHttpServer proxy(BasicProxy("anna", "pw-6"));
    Stop();
    // Nothing listens on port 1: only the proxy answers.
    ASSERT_TRUE(WriteOldOptions(QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("anna"),
                                QStringLiteral("pw-6"), QStringLiteral("http://127.0.0.1:1")));
    Start();
    EXPECT_EQ(Stored(), QStringLiteral("pw-6"));
    TPlixDialogs::SetExecHook([](QDialog *) { return int(QDialog::Accepted); });
    // A shorter timeout makes a failure end quickly; it is restored to the default afterwards for
    // later tests.
    TUpdateCheckForm::SetTimeout(5000);
    TUpdateCheckForm::CheckForUpdates(nullptr, false);
    TUpdateCheckForm::SetTimeout(TUpdateCheck::kDefaultTimeoutMs);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("No updates found.")});
    Stop();

    // The command-line tool runs after Stop as a separate process; it must also take the password
    // from the keychain and never print it.
    const TRun run = RunNimbal({QStringLiteral("check-update")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("No updates found.\n"));
    EXPECT_FALSE(run.Err.contains(QLatin1String("pw-6")));
    Start();
}
