// Syncing a file behind its writer: the file comes out whole, and a sync that
// fails is still known when the writer finishes.
#include "core/fileguards.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SyncBehind, TheFileComesOutWholeWhileSyncsRunBehind)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray expected;
    {
        FileGuards::TSyncBehind sync(file);
        for (int i = 0; i < 64; ++i) {
            const QByteArray block(256 * 1024, char('a' + i % 26));
            ASSERT_EQ(file.write(block), block.size());
            expected += block;
            sync.Step();
        }
        QString reason;
        EXPECT_TRUE(sync.Finish(&reason)) << reason.toStdString();
        // A second step after the finish, and the owner going while it may run.
        sync.Step();
    }
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == expected);
}

#ifdef Q_OS_LINUX
TEST(SyncBehind, AFailedSyncIsToldAtTheFinish)
{
    // Writes to the null device succeed; it cannot be synced.
    QFile null(QStringLiteral("/dev/null"));
    ASSERT_TRUE(null.open(QIODevice::WriteOnly));
    FileGuards::TSyncBehind sync(null);
    ASSERT_EQ(null.write(QByteArray(4096, 'x')), 4096);
    sync.Step();
    QString reason;
    EXPECT_FALSE(sync.Finish(&reason));
    EXPECT_FALSE(reason.isEmpty());
    // Once failed, failed: later syncs do not wipe it out.
    sync.Step();
    EXPECT_FALSE(sync.Finish());
}
#endif
