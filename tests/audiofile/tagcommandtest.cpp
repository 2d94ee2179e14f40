// nimbal tag: the values written into MP3 files, read back by an independent
// reader and by nimbal info; the audio bytes and the APEv2 block stay.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/vexaaudiofile.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The tool's path beside the test binaries, as testsupport::binDir() reports it.
QString nimbal()
{
    return testsupport::binDir() + QStringLiteral("/nimbal");
}

// Runs nimbal with a private data folder, so the real home is never touched.
testsupport::ToolResult runNimbal(const QTemporaryDir &ADir, const QStringList &AArgs)
{
    // Both variables point at one "xdg" folder inside the test's temporary folder; qputenv changes
    // this test process's own environment, so the setting also holds for every later run in the
    // same process until another call sets it again.
    qputenv("XDG_DATA_HOME", ADir.filePath(QStringLiteral("xdg")).toUtf8());
    qputenv("XDG_CONFIG_HOME", ADir.filePath(QStringLiteral("xdg")).toUtf8());
    return testsupport::run(nimbal(), AArgs);
}

// Hashes only the bytes between the start and end positions TVexaAudioFile reports for the audio,
// so tag blocks in front of and behind it do not count; an equal hash before and after tagging
// means the audio frames were neither moved nor altered.
QByteArray audioHash(const QString &APath)
{
    qint64 start = 0, end = 0;
    TVexaAudioFile::GetAudioStartAndEndPositionFromFile(APath, start, end);
    return QCryptographicHash::hash(readFile(APath).mid(start, end - start), QCryptographicHash::Sha256);
}

// Parses the JSON that testsupport::mutagenId3View gives; output that is no JSON object yields an
// empty object, and every lookup below then reads as an empty string.
QJsonObject mutagenView(const QString &APath)
{
    return QJsonDocument::fromJson(testsupport::mutagenId3View(APath)).object();
}

} // namespace

TEST(TagCommand, WritesTheValuesAndKeepsTheAudio)
{
    // Both the encoder and the independent reader are needed; without either one the test is
    // skipped, not failed.
    if (!testsupport::haveTool(QStringLiteral("lame")) || !testsupport::haveMutagen())
        GTEST_SKIP() << "lame or python3-mutagen is not installed";
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.mp3"));
    ASSERT_TRUE(lameMp3(base, {QStringLiteral("-b"), QStringLiteral("128")}, 2.0));
    const QByteArray audio = readFile(base);
    // Kept as bytes so the rewritten file can later be searched for this very block.
    const QByteArray ape = apeTag(true, "Title", "Ape title");
    // Every tag block: ID3v2, audio, APEv2, Lyrics3v2, ID3v1.
    const QString path = dir.filePath(QStringLiteral("all.mp3"));
    // The ID3v2 and ID3v1 tags carry old titles the command has to replace; the APEv2 and
    // Lyrics3v2 blocks sit between the audio and the ID3v1 tag and must come through as they are.
    ASSERT_TRUE(writeFile(path, id3v2Tag(300, "Old title") + audio + ape + lyricsTag() + id3v1Tag("Old v1")));
    const QByteArray hashBefore = audioHash(path);

    // The title holds a non-ASCII letter, so reading it back checks that the text reaches both the
    // ID3v2 frame and the ID3v1 field unchanged.
    const auto r = runNimbal(dir, {QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("Neue Stücke"),
                                   QStringLiteral("--artist"), QStringLiteral("Artist"), QStringLiteral("--album"),
                                   QStringLiteral("Album"), QStringLiteral("--genre"), QStringLiteral("Jazz"),
                                   QStringLiteral("--year"), QStringLiteral("2001"), QStringLiteral("--track"),
                                   QStringLiteral("7"), QStringLiteral("--comment"), QStringLiteral("Said"), path});
    // The tool's stderr goes into the failure message.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    const QJsonObject m = mutagenView(path);
    EXPECT_EQ(m[QStringLiteral("TIT2")].toString(), QStringLiteral("Neue Stücke"));
    EXPECT_EQ(m[QStringLiteral("TPE1")].toString(), QStringLiteral("Artist"));
    EXPECT_EQ(m[QStringLiteral("TALB")].toString(), QStringLiteral("Album"));
    EXPECT_EQ(m[QStringLiteral("TCON")].toString(), QStringLiteral("Jazz"));
    EXPECT_EQ(m[QStringLiteral("TRCK")].toString(), QStringLiteral("7"));
    EXPECT_EQ(m[QStringLiteral("year")].toString(), QStringLiteral("2001"));
    // The comment comes back as a TXXX frame with the description "#Nimbal Comment", not as a COMM
    // frame.
    EXPECT_EQ(m[QStringLiteral("TXXX:#Nimbal Comment")].toString(), QStringLiteral("Said"));
    // The ID3v1 tag is rewritten from the same options: title, year and track read back there as
    // well.
    EXPECT_EQ(m[QStringLiteral("v1title")].toString(), QStringLiteral("Neue Stücke"));
    EXPECT_EQ(m[QStringLiteral("v1year")].toString(), QStringLiteral("2001"));
    EXPECT_EQ(m[QStringLiteral("v1track")].toString(), QStringLiteral("7"));

    // The tags around the audio may be rewritten, but the audio bytes between them must hash the
    // same.
    EXPECT_EQ(audioHash(path), hashBefore);
    // The APEv2 and Lyrics3v2 blocks stay as they were.
    EXPECT_TRUE(readFile(path).contains(ape));
    EXPECT_TRUE(readFile(path).contains(lyricsTag()));
    // Besides the byte search, the program's own reader must still recognise both blocks as tags.
    TVexaAudioFile file;
    ASSERT_TRUE(file.LoadFromFile(path));
    EXPECT_TRUE(file.GetTags().APEv2);
    EXPECT_TRUE(file.GetTags().Lyrics3v2);

    // A second run with the same private folder reads the file back; its JSON "properties" object
    // uses the program's own property names.
    const auto info = runNimbal(dir, {QStringLiteral("info"), QStringLiteral("--json"), path});
    ASSERT_EQ(info.exitCode, 0);
    const QJsonObject properties = QJsonDocument::fromJson(info.out).object()[QStringLiteral("properties")].toObject();
    EXPECT_EQ(properties[QStringLiteral("Title")].toString(), QStringLiteral("Neue Stücke"));
    EXPECT_EQ(properties[QStringLiteral("Comment")].toString(), QStringLiteral("Said"));
    // The track compares as a number, the other properties as texts.
    EXPECT_EQ(properties[QStringLiteral("CurrentTrack")].toInt(), 7);
    EXPECT_EQ(properties[QStringLiteral("RecordingDate")].toString(), QStringLiteral("2001"));
    EXPECT_EQ(properties[QStringLiteral("Genre")].toString(), QStringLiteral("Jazz"));
}

// Files without audio of their type, and names of no type we know, are left alone.
TEST(TagCommand, OtherTypesAreRefused)
{
    // Each name gets the same four bytes "fLaC" and nothing more, so even names of formats nimbal
    // knows hold no audio of their type; only ".oga" is refused for its name alone.
    QTemporaryDir dir;
    const struct {
        const char *name;
        const char *says;
    } cases[] = {{"a.wav", "no audio of its type"},
                 {"a.mpc", "no audio of its type"},
                 {"a.wv", "no audio of its type"},
                 {"a.ape", "no audio of its type"},
                 {"a.aac", "no audio of its type"},
                 {"a.wma", "no audio of its type"},
                 {"a.flac", "no audio of its type"},
                 {"a.ogg", "no audio of its type"},
                 {"a.oga", "not a file type whose tags nimbal writes"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeFile(path, QByteArray("fLaC")));
        const auto r = runNimbal(dir, {QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), path});
        // Exit code 2 is the refusal; the file must then still hold just its four bytes.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("fLaC"));
    }
}

// Options that cannot be carried out are usage errors; no file is touched.
TEST(TagCommand, BadCoverOrOptionsAreUsageErrors)
{
    // The MP3 is 4000 bytes of 'x'; every case must fail on its options, so these bytes are
    // checked to stay exactly that.
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    ASSERT_TRUE(writeFile(mp3, QByteArray(4000, 'x')));
    const QString text = dir.filePath(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(writeFile(text, QByteArray(500, 't')));
    const QString tiny = dir.filePath(QStringLiteral("tiny.png"));
    // The 8-byte PNG signature followed by 20 zero bytes: 28 bytes in all, named and marked as a
    // PNG but too small for a picture.
    ASSERT_TRUE(writeFile(tiny, QByteArray("\x89PNG\r\n\x1A\n") + QByteArray(20, '\0')));
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--cover"), text}, "no JPEG or PNG picture"},
        {{QStringLiteral("--cover"), tiny}, "too small for a picture"},
        {{QStringLiteral("--cover"), dir.filePath(QStringLiteral("missing.png"))}, "Cannot read"},
        {{QStringLiteral("--ape"), QStringLiteral("--lyrics3")}, "cannot be used together"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        // The options come between "tag" and the file, as on a command line.
        const auto r = runNimbal(dir, QStringList{QStringLiteral("tag")} + c.args + QStringList{mp3});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(readFile(mp3), QByteArray(4000, 'x'));
    }
}
