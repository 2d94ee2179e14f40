/*
 * Googletest registers this environment once through the inline variable below, before any test
 * runs. Its SetUp creates the root folder first, and TearDown removes it after the last test.
 * Tests reach the folder paths through static accessors, which go through Instance() to that
 * registered object. So every accessor needs SetUp to have run already, because each one
 * dereferences FRoot.
 */
#pragma once
// Points every per-user and system-wide folder the program asks for at a
// temporary folder for the whole test run, so that no test touches the real
// home or the machine's settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class IsolatedHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        FRoot = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(FRoot->isValid());
        const auto set = [this](const char *AName, const QString &ASub) {
            const QString path = FRoot->path() + QLatin1Char('/') + ASub;
            // Each folder is created before its variable is set, so code that reads the variable
            // finds an existing folder.
            QDir().mkpath(path);
            qputenv(AName, QFile::encodeName(path));
        };
        set("HOME", QStringLiteral("home"));
        set("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
        set("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
        set("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
        set("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
        set("XDG_DATA_DIRS", QStringLiteral("system/share"));
        set("XDG_CONFIG_DIRS", QStringLiteral("system/etc"));
        // System-scope INI settings resolve under system/etc, so a test that writes machine-wide
        // settings only touches the temporary root.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, SystemConfigDir());
    }
    void TearDown() override { FRoot.reset(); }

    static QString Root() { return Instance()->FRoot->path() + QLatin1Char('/'); }
    static QString DataHome() { return Root() + QStringLiteral("home/.local/share/"); }
    static QString SystemDataDir() { return Root() + QStringLiteral("system/share/"); }
    static QString SystemConfigDir() { return Root() + QStringLiteral("system/etc"); }
    static IsolatedHome *Instance();

private:
    std::unique_ptr<QTemporaryDir> FRoot;
};

// AddGlobalTestEnvironment takes ownership of the new object, and the cast keeps a typed pointer
// for Instance().
inline IsolatedHome *const g_isolatedHome =
    static_cast<IsolatedHome *>(::testing::AddGlobalTestEnvironment(new IsolatedHome));

inline IsolatedHome *IsolatedHome::Instance()
{
    return g_isolatedHome;
}
