/*
 * Tests TTavloLog, a static journal written to tavlo-log.log in the directory given to Open(). An
 * event logged before Open() is not written; a detailed event is written only while detailed
 * logging is on; each event becomes one line ending in its level name and text. A journal found
 * over-large at Open() is moved to tavlo-log.old.log. The state is global, so each test closes the
 * journal before it ends.
 */
#include <gtest/gtest.h>

#include "core/tavlolog.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
// Reads the journal back through Filename(); skipping empty parts means a trailing newline adds no
// line.
QStringList journalLines()
{
    QFile f(TTavloLog::Filename());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(TavloLog, WritesOneLinePerEventAndHonoursDetailedLogging)
{
    QTemporaryDir dir;
    TTavloLog::WriteLogEvent(QStringLiteral("before open is dropped"));
    ASSERT_TRUE(TTavloLog::Open(dir.path()));
    EXPECT_EQ(TTavloLog::Filename(), dir.filePath(QStringLiteral("tavlo-log.log")));

    TTavloLog::SetDetailedLogging(false);
    TTavloLog::WriteLogEvent(QStringLiteral("plain"));
    // The third argument marks the event as detailed; it is dropped because detailed logging is
    // off here.
    TTavloLog::WriteLogEvent(QStringLiteral("detail hidden"), TLogEventLevel::lelInformation, true);
    TTavloLog::SetDetailedLogging(true);
    TTavloLog::WriteLogEvent(QStringLiteral("detail shown"), TLogEventLevel::lelWarning, true);
    // Line breaks become spaces so that the event stays on one journal line, as the third expected
    // line shows.
    TTavloLog::WriteLogEvent(QStringLiteral("two\nlines\rhere"), TLogEventLevel::lelError);
    TTavloLog::SetDetailedLogging(false);

    // The lines are read before Close(), while Filename() still names the journal.
    const QStringList lines = journalLines();
    TTavloLog::Close();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" INFO plain")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" WARNING detail shown")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" ERROR two lines here")));
    EXPECT_FALSE(TTavloLog::IsOpen());
}

TEST(TavloLog, MovesALargeJournalAside)
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("tavlo-log.log")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A file of 1 MiB plus one byte is enough for Open() to move it aside; its size is then
    // checked unchanged under the old name.
    big.write(QByteArray(1024 * 1024 + 1, 'x'));
    big.close();
    ASSERT_TRUE(TTavloLog::Open(dir.path()));
    TTavloLog::WriteLogEvent(QStringLiteral("fresh"));
    // The new journal holds only the event written after Open().
    EXPECT_EQ(journalLines().size(), 1);
    TTavloLog::Close();
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("tavlo-log.old.log"))).size(), 1024 * 1024 + 1);
}
