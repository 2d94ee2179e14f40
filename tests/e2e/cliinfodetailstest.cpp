// nimbal info --details: the rows of the properties window's tag tree, as
// JSON (one object, or an array for several files) and as text.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// A scratch home in ADir and "song.mp3" there, a second of tone encoded by
// lame with AOptions; empty when that fails.
QString songInScratchHome(const QTemporaryDir &ADir, const QStringList &AOptions)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(ADir.filePath(QStringLiteral("data"))));
    const QString wav = ADir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = ADir.filePath(QStringLiteral("song.mp3"));
    if (!writeWav(wav, tonePcm(44100, 2, 1.0), 44100, 2) ||
        run(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + AOptions + QStringList{wav, mp3})
                .exitCode != 0)
        return {};
    return mp3;
}

} // namespace

TEST(CliInfoDetails, SectionsAsJsonAndText)
{
    if (!haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mp3 =
        songInScratchHome(dir, {QStringLiteral("--id3v2-only"), QStringLiteral("--tt"), QStringLiteral("Détails")});
    ASSERT_FALSE(mp3.isEmpty());
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString missing = dir.filePath(QStringLiteral("missing.mp3"));
    const QString nimbal = binDir() + QStringLiteral("/nimbal");

    ToolResult r = run(nimbal, {QStringLiteral("info"), QStringLiteral("--details"), QStringLiteral("--json"), mp3});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject one = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(one.keys(), (QStringList{QStringLiteral("file"), QStringLiteral("sections")}));
    EXPECT_EQ(one[QStringLiteral("file")].toString(), mp3);
    const QJsonArray sections = one[QStringLiteral("sections")].toArray();
    ASSERT_EQ(sections.size(), 2) << r.out.toStdString();
    EXPECT_EQ(sections[0][QStringLiteral("caption")].toString(), QStringLiteral("File Information"));
    EXPECT_TRUE(sections[1][QStringLiteral("caption")].toString().startsWith(QStringLiteral("ID3v2.")));
    bool title = false;
    for (const QJsonValue section : sections) {
        EXPECT_EQ(section.toObject().keys(), (QStringList{QStringLiteral("caption"), QStringLiteral("rows")}));
        for (const QJsonValue row : section[QStringLiteral("rows")].toArray()) {
            EXPECT_EQ(row.toObject().keys(),
                      (QStringList{QStringLiteral("content"), QStringLiteral("extended"), QStringLiteral("name")}));
            title |= row[QStringLiteral("name")] == QStringLiteral("TIT2") &&
                     row[QStringLiteral("content")] == QStringLiteral("Détails");
        }
    }
    EXPECT_TRUE(title) << r.out.toStdString();

    // Several files give an array; one that is missing fails as in the plain report.
    r = run(nimbal, {QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("--details"), mp3, wav, missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nimbal info: File not found (" + QFile::encodeName(missing) + ")"))
        << r.err.toStdString();
    const QJsonArray all = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(all.size(), 3) << r.out.toStdString();
    EXPECT_EQ(all[0].toObject(), one);
    // A WAV file always has its INFO section, empty when the file has no list.
    const QJsonArray wavSections = all[1][QStringLiteral("sections")].toArray();
    ASSERT_EQ(wavSections.size(), 2);
    EXPECT_EQ(wavSections[1][QStringLiteral("caption")].toString(), QStringLiteral("WAVE/RIFF"));
    EXPECT_TRUE(wavSections[1][QStringLiteral("rows")].toArray().isEmpty());
    EXPECT_EQ(all[2].toObject().keys(), (QStringList{QStringLiteral("error"), QStringLiteral("file")}));

    r = run(nimbal, {QStringLiteral("info"), QStringLiteral("--details"), mp3});
    EXPECT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.startsWith(mp3 + QStringLiteral("\n  File Information\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n    Sample rate: 44100 Hz\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n    TIT2: Détails\n"))) << text.toStdString();

    EXPECT_EQ(run(nimbal, {QStringLiteral("info"), QStringLiteral("--details"), missing}).exitCode, 2);
}

// nimbal info parses the language files only when it shows their texts: with
// a broken native file, --json still answers, --details fails as any command
// does with it at start (exit 2, the file named).
TEST(CliInfoDetails, TheLanguageFileIsParsedOnlyForTexts)
{
    if (!haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mp3 = songInScratchHome(dir, {});
    ASSERT_FALSE(mp3.isEmpty());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/Languages")));
    const QString nimbal = bin + QStringLiteral("/nimbal");
    ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("/nimbal"), nimbal));
    const QString native = bin + QStringLiteral("/Languages/native.xml");
    QFile broken(native);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<translation>");
    broken.close();

    ToolResult r = run(nimbal, {QStringLiteral("info"), QStringLiteral("--json"), mp3});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object()[QStringLiteral("fileType")].toString(), QStringLiteral("MPEG"));
    for (const QStringList &args : {QStringList{QStringLiteral("info"), QStringLiteral("--details"), mp3},
                                    QStringList{QStringLiteral("formats")}}) {
        r = run(nimbal, args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(native.toUtf8())) << r.err.toStdString();
    }
}
