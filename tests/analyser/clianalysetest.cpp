// nimbal analyse and nimbal join --analyse, as a user runs them.
#include "analysertestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace analysertest;

namespace {

// Runs the built nimbal binary in a temporary folder, with its settings and data kept inside that
// folder.
class CliAnalyseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The XDG variables point the child's settings and data into the temporary folder; the
        // child inherits them from this process.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    }
    QString path(const QString &AName) const { return dir.filePath(AName); }
    testsupport::ToolResult nimbal(const QStringList &AArgs) const
    {
        // A 120 second limit, and the temporary folder as the working directory, so relative names
        // resolve there.
        return testsupport::run(testsupport::binDir() + "/nimbal", AArgs, 120000, dir.path());
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CliAnalyseTest, JsonReportsAndExitStatus)
{
    QByteArray broken = Frames(80);
    // Breaks the header of frame 40, which starts at 40 * 417 = 16680.
    BreakHeader(broken, 40 * 417);
    ASSERT_TRUE(fixtures::writeFile(path("clean.mp3"), Frames(80)));
    ASSERT_TRUE(fixtures::writeFile(path("broken.mp3"), broken));
    QDir(dir.path()).mkdir(QStringLiteral("reports"));

    // Three files: one clean, one with a sync error and one that does not exist.
    testsupport::ToolResult r = nimbal(
        {"analyse", "--json", "--report", path("reports"), path("clean.mp3"), path("broken.mp3"), path("gone.mp3")});
    // Exit status 1 when some file does not pass; both the medium rating and the missing file
    // count.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QJsonArray all = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(all.size(), 3) << r.out.toStdString();
    const QJsonObject clean = all.at(0).toObject();
    EXPECT_EQ(clean["quality"].toString(), QStringLiteral("good"));
    EXPECT_EQ(clean["syncErrors"].toInt(), 0);
    // 80 frames of bitrate index 9 give 128 kbit/s.
    EXPECT_EQ(clean["calculatedBitrate"].toInt(), 128);
    EXPECT_TRUE(clean["completeFile"].toBool());
    // Every frame at 128 kbit/s: one bar of the chart.
    EXPECT_EQ(clean["bitrateDistribution"].toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("bitrate"), 128}, {QStringLiteral("frames"), 80}}}));
    const QJsonObject bad = all.at(1).toObject();
    EXPECT_EQ(bad["quality"].toString(), QStringLiteral("medium"));
    EXPECT_EQ(bad["syncErrors"].toInt(), 1);
    const QString report = bad["report"].toString();
    EXPECT_EQ(report, path("reports/broken.html"));
    // The HTML report has to mention 40 * 417 + 4 = 16684, four bytes past the start of the broken
    // header.
    EXPECT_TRUE(fixtures::readFile(report).contains(QByteArray::number(40 * 417 + 4)));
    const QJsonObject gone = all.at(2).toObject();
    EXPECT_EQ(gone["quality"].toString(), QStringLiteral("notScanned"));
    // A file that was never scanned has no analysis fields in its JSON object.
    EXPECT_FALSE(gone.contains("syncErrors"));
    EXPECT_TRUE(r.err.contains("gone.mp3"));

    // Text output, and nothing to analyse at all.
    r = nimbal({"analyse", path("clean.mp3")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Sync errors:"));
    // Status 2 when nothing can be analysed: only a missing file, no files at all, or a report
    // folder that does not exist.
    EXPECT_EQ(nimbal({"analyse", path("gone.mp3")}).exitCode, 2);
    EXPECT_EQ(nimbal({"analyse"}).exitCode, 2);
    EXPECT_EQ(nimbal({"analyse", "--report", path("no-such-folder"), path("clean.mp3")}).exitCode, 2);
}

// Run from the file's own folder with a relative name, the report still names
// that folder (the "Folder" row), as an absolute path.
TEST_F(CliAnalyseTest, ReportOfARelativeNameShowsTheAbsoluteFolder)
{
    ASSERT_TRUE(fixtures::writeFile(path("clean.mp3"), Frames(40)));
    QDir(dir.path()).mkdir(QStringLiteral("reports"));
    // Relative names for both the folder and the file, resolved against the working directory set
    // in nimbal().
    const testsupport::ToolResult r = nimbal({"analyse", "--report", "reports", "clean.mp3"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString html = QString::fromUtf8(fixtures::readFile(path("reports/clean.html")));
    const QRegularExpressionMatch folder =
        QRegularExpression(QStringLiteral("Folder</td>\\s*<td[^>]*>([^<]*)</td>")).match(html);
    ASSERT_TRUE(folder.hasMatch()) << html.toStdString();
    // The folder is compared by its canonical path with a trailing slash, so symbolic links in the
    // temporary path cannot cause a mismatch.
    EXPECT_EQ(folder.captured(1), QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/'));
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("File name</td>\\s*<td[^>]*>([^<]*)</td>")).match(html);
    ASSERT_TRUE(name.hasMatch()) << html.toStdString();
    EXPECT_EQ(name.captured(1), QStringLiteral("clean.mp3"));
}

TEST_F(CliAnalyseTest, JoinWithAnalyse)
{
    // The join writes MP3 with lame; without it, the test is skipped.
    if (!testsupport::haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "lame is not installed";
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(testsupport::writeWav(path(QStringLiteral("t%1.wav").arg(i)),
                                          testsupport::tonePcm(44100, 2, 1.0, i), 44100, 2));
    testsupport::ToolResult r = nimbal({"join", "--analyse", "-o", path("out.mp3"), path("t0.wav"), path("t1.wav")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("analysis of")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("passed")) << r.err.toStdString();

    // A WAV output is joined without analysis and still exits with 0.
    r = nimbal({"join", "--analyse", "-o", path("out.wav"), path("t0.wav"), path("t1.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("no analysis")) << r.err.toStdString();
}
