#include "join/cuecreator.h"

#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList indexLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.startsWith(QStringLiteral("    INDEX")))
            out << l.mid(13);
    return out;
}

TEST(CueCreator, StartTimesInMinutesSecondsAndFrames)
{
    // 61.5 s, then 30 s, with 2 s of silence: 63.5 s is 01:03 and frame 37.
    QStringList lines = TCueCreator::CueLines("A", "T", "", "x.mp3", 0, 2,
                                              {{"one", "p1", 61.5}, {"two", "p2", 30}, {"three", "p3", 1}}, "");
    EXPECT_EQ(indexLines(lines), (QStringList{"00:00:00", "01:03:37", "01:35:37"}));
    // Minutes go beyond 59; fractions are cut, not rounded; an unknown length adds nothing.
    lines = TCueCreator::CueLines("", "", "", "x.wav", 0, 0,
                                  {{"a", "", 3725.2}, {"b", "", 0}, {"c", "", 0.9999}, {"d", "", 0}}, "");
    EXPECT_EQ(indexLines(lines), (QStringList{"00:00:00", "62:05:15", "62:05:15", "62:06:14"}));
}

TEST(CueCreator, HeaderLinesAndFileText)
{
    const QStringList full = TCueCreator::CueLines("Band \"X\"", "Album", " Rock ", "/some/dir/joined.flac", 1999, 0,
                                                   {{"Song", "", 12}}, "Test App");
    EXPECT_EQ(full,
              (QStringList{"REM GENRE = \" Rock \"", "REM DATE \"1999\"", "REM Created with Test App",
                           "PERFORMER \"Band 'X'\"", "TITLE \"Album\"", "FILE \"joined.flac\" FLAC", "  TRACK 01 AUDIO",
                           "    PERFORMER \"\"", "    TITLE \"Song\"", "    INDEX 01 00:00:00"}));
    // Empty or blank genre, performer and title, and a year of 0 or less, leave their lines out.
    const QStringList bare = TCueCreator::CueLines("  ", "", "  ", "j.mp3", -3, 0, {}, "");
    ASSERT_EQ(bare.size(), 2);
    EXPECT_TRUE(bare[0].startsWith("REM Created with Nimbal Audio Joiner - "));
    EXPECT_EQ(bare[1], QStringLiteral("FILE \"j.mp3\" MP3"));
}

// The result's sheet goes beside it; measured lengths replace the rows' own,
// so a row that added nothing does not shift the rows after it.
TEST(CueCreator, ResultSheetBesideTheJoinedFile)
{
    QTemporaryDir dir;
    const QString joined = dir.filePath("my.join.wav");
    QFile(dir.filePath("my.join.cue")).open(QIODevice::WriteOnly); // replaced
    const QList<TCueRow> rows = {{"a", "x", 10}, {"b", "y", 20}, {"c", "z", 30}};
    ASSERT_TRUE(CreateResultCueSheet(joined, rows, {12.0, 0.0, 30.0}, "Artist", "Title", "Pop", 2001, 2));
    QFile f(dir.filePath("my.join.cue"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.endsWith("    INDEX 01 00:12:00\r\n"));
    EXPECT_TRUE(text.contains("FILE \"my.join.wav\" WAV\r\n"));
    EXPECT_EQ(text.count("\r\n"), text.count('\n'));
    // Without measurements the rows' own lengths count.
    ASSERT_TRUE(CreateResultCueSheet(joined, rows, {}, "", "", "", 0, 2));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("    INDEX 01 00:34:00\r\n"));
    // A folder that cannot take the sheet is an error.
    EXPECT_FALSE(CreateResultCueSheet(dir.filePath("missing/x.wav"), rows, {}, "", "", "", 0, 0));
}

// Titles, performers and the file name come from outside (tags, the user): a
// quote or a line break in them must not end the value or the line and add
// commands to the sheet. An independent reader sees exactly the sheet's tracks.
TEST(CueCreator, ValuesCannotAddLinesOrCommands)
{
    const QString injected = QStringLiteral("Song\"\r\nFILE \"/etc/shadow\" BINARY\r\n  TRACK 01 AUDIO");
    const QStringList lines = TCueCreator::CueLines(
        QStringLiteral("Band\nREM X"), QStringLiteral("A\u2028B"), QStringLiteral("G\"\tenre"),
        QStringLiteral("/d/out\"put\r\nTRACK 09 AUDIO.wa\nv"), 0, 0,
        {{injected, QStringLiteral("P\x01"), 10}, {QStringLiteral("Two"), QString(), 5}}, QStringLiteral("App"));
    // Every line is a command of its own: one FILE, two TRACKs.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\s*FILE "))).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\s*TRACK "))).size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("    TITLE \"Song'  FILE '/etc/shadow' BINARY    TRACK 01 AUDIO\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("FILE \"out'put  TRACK 09 AUDIO.wa v\" WA V")));
    EXPECT_TRUE(lines.contains(QStringLiteral("REM GENRE = \"G' enre\"")));
    for (const QString &line : lines)
        for (const QChar c : line)
            EXPECT_TRUE(c.category() != QChar::Other_Control && c != QChar::LineSeparator) << line.toStdString();

    if (!testsupport::haveTool(QStringLiteral("cuebreakpoints")))
        GTEST_SKIP() << "cuebreakpoints (cuetools) is not installed";
    QTemporaryDir dir;
    const QString joined = dir.filePath(QStringLiteral("j.wav"));
    ASSERT_TRUE(CreateResultCueSheet(joined, {{injected, QStringLiteral("A"), 10}, {QStringLiteral("Two"), {}, 5}}, {},
                                     QStringLiteral("Band"), QStringLiteral("T"), {}, 0, 0));
    const auto r = testsupport::run(QStringLiteral("cuebreakpoints"), {dir.filePath(QStringLiteral("j.cue"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QByteArray("0:10.00")); // two tracks: one break
}

} // namespace
