// nimbal analyse on folders: the MP3/MP2/FLAC files of a tree, each once, also
// when links lead back up the tree or twice to one folder.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(CliAnalyseFolder, ATreeWithLinkLoopsGivesEachFileOnce)
{
    // The MP3 inputs are encoded from a WAV with lame, so the test cannot run without it.
    if (!haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Pointing the XDG data and config homes into the temporary directory keeps the program away
    // from the user's settings.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    const QString root = dir.filePath(QStringLiteral("tree"));
    QDir().mkpath(root + QStringLiteral("/a/b"));
    QDir().mkpath(root + QStringLiteral("/.hidden"));
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeWav(wav, tonePcm(44100, 2, 1), 44100, 2));
    // The second file has an upper-case extension, which must still be found.
    const QStringList mp3s{root + QStringLiteral("/one.mp3"), root + QStringLiteral("/a/b/two.MP3")};
    for (const QString &mp3 : mp3s)
        ASSERT_EQ(run(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3}).exitCode, 0);
    // The copy inside .hidden is absent from the expected names, so hidden folders are not
    // entered.
    ASSERT_TRUE(QFile::copy(mp3s.first(), root + QStringLiteral("/.hidden/three.mp3")));
    // An empty text file and an empty .mp3 are created; neither may appear in the result.
    QFile(root + QStringLiteral("/a/notes.txt")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("/a/empty.mp3")).open(QIODevice::WriteOnly);
    // A link back to the top and two links to one folder.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/a/b/loop")));
    // Two links to one folder, plus the loop link to the top, must still give two.MP3 only once.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/again1")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/again2")));

    const ToolResult r =
        run(binDir() + QStringLiteral("/nimbal"), {QStringLiteral("analyse"), QStringLiteral("--json"), root});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray all = QJsonDocument::fromJson(r.out).array();
    QStringList names;
    // Each entry must also carry a good quality rating and a non-empty bitrate distribution.
    for (const QJsonValue v : all) {
        names << QFileInfo(v[QStringLiteral("file")].toString()).fileName();
        EXPECT_EQ(v[QStringLiteral("quality")].toString(), QStringLiteral("good"));
        EXPECT_FALSE(v[QStringLiteral("bitrateDistribution")].toArray().isEmpty());
    }
    // Names are sorted because the test does not depend on the order of the output.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.MP3")})) << r.out.toStdString();

    // A folder without any of them is a usage error.
    QDir().mkpath(dir.filePath(QStringLiteral("nothing")));
    // Exit code 2 is the usage error for a folder with no files to analyse.
    EXPECT_EQ(
        run(binDir() + QStringLiteral("/nimbal"), {QStringLiteral("analyse"), dir.filePath(QStringLiteral("nothing"))})
            .exitCode,
        2);
}
