#pragma once
// The fixture of the tests that run `nimbal` on real files of a format and
// read them back with other tools: a folder of its own for the files, the
// runs' settings, logs and working files; skipped when a tool is missing.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

class CliFilesTest : public ::testing::Test
{
protected:
    // Call from SetUp: skips the test when mutagen or one of ATools is missing.
    void SetUpWithTools(std::initializer_list<const char *> ATools)
    {
        ASSERT_TRUE(FDir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("xdg"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("xdg"))));
        QDir().mkpath(FDir.filePath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(FDir.filePath(QStringLiteral("tmp"))));
        if (!testsupport::haveMutagen())
            GTEST_SKIP() << "python3-mutagen is not installed";
        for (const char *tool : ATools)
            if (!testsupport::haveTool(QLatin1String(tool)))
                GTEST_SKIP() << tool << " is not installed";
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QString path(const QString &AName) const { return FDir.filePath(AName); }

    testsupport::ToolResult nimbal(const QStringList &AArgs) const
    {
        return testsupport::run(testsupport::binDir() + QStringLiteral("/nimbal"), AArgs);
    }

    QJsonObject info(const QString &AFile) const
    {
        const testsupport::ToolResult r = nimbal({QStringLiteral("info"), QStringLiteral("--json"), AFile});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }

    QTemporaryDir FDir;
};
