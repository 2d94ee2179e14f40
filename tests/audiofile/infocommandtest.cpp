// nimbal info: the command-line report against an independent reader and the
// known layout of the files.
#include "audiofixtures.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

namespace {

// Path of the built command-line program in the test binaries' folder; each test skips itself when
// nothing exists at that path.
QString nimbal()
{
    return testsupport::binDir() + QStringLiteral("/nimbal");
}

// ffprobe's format bit rate in kbit/s, or -1.
double ffprobeBitrate(const QString &path)
{
    // Asks ffprobe for the stream bit rate only, printed without section wrappers or key names, so
    // a single-stream file yields one bare number in bit/s.
    const auto r =
        testsupport::run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                     QStringLiteral("-show_entries"), QStringLiteral("stream=bit_rate"),
                                                     QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    bool ok = false;
    // Empty output, or more than one line, fails to parse and leaves ok false, giving -1;
    // otherwise bit/s are turned into kbit/s, e.g. 160000 becomes 160.
    const double v = QString::fromUtf8(r.out).trimmed().toDouble(&ok);
    return ok ? v / 1000 : -1;
}

} // namespace

// Two lame encodings, constant 160 kbit/s and variable quality 4, are each wrapped in all 16
// combinations of ID3v2, APEv2, Lyrics3v2 and ID3v1 blocks. For each of the 32 files the JSON
// report must place the audio exactly between the leading and trailing tags, list exactly the
// blocks written, and agree with ffprobe on duration and bit rate.
TEST(InfoCommand, ReportsPropertiesAndTagBlocksOfLameFiles)
{
    // Skips rather than fails when the program or either outside tool is unavailable.
    if (!QFileInfo::exists(nimbal()) || !testsupport::haveTool(QStringLiteral("lame")) ||
        !testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "nimbal, lame or ffprobe is missing";
    const QString lame = lameVersion();
    // The version must be known, because the reported profile is compared with it further down.
    ASSERT_FALSE(lame.isEmpty());
    QTemporaryDir dir;
    // The lame flags of one encoding, and whether nimbal must report it as variable bit rate.
    const struct {
        QStringList args;
        bool vbr;
    } encodings[] = {{{QStringLiteral("-b"), QStringLiteral("160")}, false},
                     {{QStringLiteral("-V"), QStringLiteral("4")}, true}};
    for (const auto &e : encodings) {
        // Every pass reuses the same two names in one temporary folder, overwriting the files of
        // the previous encoding.
        const QString plain = dir.filePath(QStringLiteral("plain.mp3"));
        ASSERT_TRUE(lameMp3(plain, e.args, 9.6));
        // These untagged bytes are the exact audio span the report has to locate in every tagged
        // copy.
        const QByteArray audio = readFile(plain);
        // ffprobe measures the untagged file once, and its numbers serve as the reference for all
        // 16 tagged copies of this encoding.
        const double probedDuration = testsupport::ffprobeDuration(plain);
        const double probedBitrate = ffprobeBitrate(plain);

        // 0 writes no ID3v2 block; for 2048 the checks below expect audioStart to be 2048, so they
        // take the fixture's block to be exactly that many bytes.
        for (int id3v2 : {0, 2048})
            for (bool ape : {false, true})
                for (bool lyrics : {false, true})
                    for (bool id3v1 : {false, true}) {
                        // Leading ID3v2, then audio, then APEv2, Lyrics3v2 and ID3v1 from the
                        // inside out, with ID3v1 always last in the file.
                        const QByteArray data =
                            (id3v2 ? id3v2Tag(id3v2) : QByteArray()) + audio + (ape ? apeTag() : QByteArray()) +
                            (lyrics ? lyricsTag() : QByteArray()) + (id3v1 ? id3v1Tag("Info v1", 9, 17) : QByteArray());
                        const QString file = dir.filePath(QStringLiteral("tagged.mp3"));
                        ASSERT_TRUE(writeFile(file, data));
                        // With --json and a single file the output is one object, not an array as
                        // in the tests with several names.
                        const auto r =
                            testsupport::run(nimbal(), {QStringLiteral("info"), QStringLiteral("--json"), file});
                        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
                        const QJsonObject info = QJsonDocument::fromJson(r.out).object();
                        // A label of the current combination, attached to every expectation so
                        // that a failure names which of the 32 files broke.
                        const std::string what = QStringLiteral("vbr=%1 id3v2=%2 ape=%3 lyrics=%4 id3v1=%5")
                                                     .arg(e.vbr)
                                                     .arg(id3v2)
                                                     .arg(ape)
                                                     .arg(lyrics)
                                                     .arg(id3v1)
                                                     .toStdString();
                        EXPECT_EQ(info[QStringLiteral("fileType")].toString(), QStringLiteral("MPEG")) << what;
                        EXPECT_TRUE(info[QStringLiteral("exists")].toBool()) << what;
                        EXPECT_EQ(info[QStringLiteral("isVBR")].toBool(), e.vbr) << what;
                        EXPECT_EQ(info[QStringLiteral("sampleRate")].toInt(), 44100) << what;
                        // With a 2048-byte ID3v2 block and N bytes of audio, audioStart is 2048
                        // and audioEnd 2048 + N; the trailing blocks show only in fileSize.
                        EXPECT_EQ(info[QStringLiteral("audioStart")].toInteger(), id3v2) << what;
                        EXPECT_EQ(info[QStringLiteral("audioEnd")].toInteger(), id3v2 + audio.size()) << what;
                        EXPECT_EQ(info[QStringLiteral("audioSize")].toInteger(), audio.size()) << what;
                        EXPECT_EQ(info[QStringLiteral("fileSize")].toInteger(), data.size()) << what;
                        // Whole seconds, rounded; a constant-bitrate duration counts the
                        // trailing tags as audio, so allow for those bytes.
                        const double tagSeconds = e.vbr ? 0.0 : double(data.size() - audio.size()) * 8 / 160000;
                        // Example: ID3v2 plus ID3v1 add 2176 bytes, so a constant-bitrate file may
                        // drift 2176 * 8 / 160000 = 0.1088 s on top of the 0.51 s that rounding to
                        // whole seconds allows; a variable-bitrate file gets no such allowance.
                        EXPECT_LE(std::fabs(info[QStringLiteral("duration")].toDouble() - probedDuration),
                                  0.51 + tagSeconds)
                            << what;
                        // The tolerance is 0.5 kbit/s for the constant and 2 kbit/s for the
                        // variable encoding.
                        EXPECT_NEAR(info[QStringLiteral("bitrate")].toDouble(), probedBitrate, e.vbr ? 2.0 : 0.5)
                            << what;
                        // The encoder with its whole version (3.100 has three digits).
                        EXPECT_EQ(info[QStringLiteral("profile")].toString(), QStringLiteral("LAME ") + lame) << what;

                        const QJsonObject tags = info[QStringLiteral("tags")].toObject();
                        // Each block must appear in the report exactly when it was written, so no
                        // block is missed and none is made up from the bytes next to it.
                        EXPECT_EQ(tags.contains(QStringLiteral("ID3v2")), id3v2 > 0) << what;
                        EXPECT_EQ(tags.contains(QStringLiteral("APEv2")), ape) << what;
                        EXPECT_EQ(tags.contains(QStringLiteral("Lyrics3v2")), lyrics) << what;
                        EXPECT_EQ(tags.contains(QStringLiteral("ID3v1")), id3v1) << what;
                        if (id3v1) {
                            const QJsonObject v1 = tags[QStringLiteral("ID3v1")].toObject();
                            // ID3v1 always fills the last 128 bytes, so its offset is fileSize -
                            // 128 whatever blocks come before it.
                            EXPECT_EQ(v1[QStringLiteral("offset")].toInteger(), data.size() - 128) << what;
                            EXPECT_EQ(v1[QStringLiteral("version")].toString(), QStringLiteral("1.1"));
                            const QJsonArray frames = v1[QStringLiteral("frames")].toArray();
                            // Seven frames are expected; index 0 holds the title, index 5 the 9
                            // given to the fixture, and index 6 the genre number 17 by its name in
                            // the standard ID3v1 genre list.
                            ASSERT_EQ(frames.size(), 7);
                            EXPECT_EQ(frames[0].toObject()[QStringLiteral("text")].toString(),
                                      QStringLiteral("Info v1"));
                            EXPECT_EQ(frames[5].toObject()[QStringLiteral("text")].toString(), QStringLiteral("9"));
                            EXPECT_EQ(frames[6].toObject()[QStringLiteral("text")].toString(), QStringLiteral("Rock"));
                        }
                    }
    }
}

// Exit status 1 when some of several names fail, 2 when the only name is missing or no name is
// given, and 0 on success.
TEST(InfoCommand, ExitStatusAndErrors)
{
    if (!QFileInfo::exists(nimbal()))
        GTEST_SKIP() << "nimbal is not built";
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("g.mp3"));
    // 100 bytes of 'x' form a readable file with no audio the program recognises; it is still a
    // success, reported with exists false and no error.
    ASSERT_TRUE(writeFile(good, QByteArray(100, 'x')));
    const QString missing = dir.filePath(QStringLiteral("missing.mp3"));

    auto r = testsupport::run(nimbal(), {QStringLiteral("info"), QStringLiteral("--json"), good, missing});
    EXPECT_EQ(r.exitCode, 1);
    // With two names the JSON output is an array holding one entry per name, in the order given.
    const QJsonArray all = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].toObject()[QStringLiteral("fileType")].toString(), QStringLiteral("DB"));
    EXPECT_FALSE(all[0].toObject()[QStringLiteral("exists")].toBool());
    // The missing file gets an error entry in its slot in place of a report, and the same message
    // also goes to stderr.
    EXPECT_EQ(all[1].toObject()[QStringLiteral("error")].toString(),
              QStringLiteral("File not found (%1)").arg(missing));
    EXPECT_TRUE(r.err.contains("File not found"));

    // One missing name alone, and no name at all, both end with 2.
    r = testsupport::run(nimbal(), {QStringLiteral("info"), missing});
    EXPECT_EQ(r.exitCode, 2);
    r = testsupport::run(nimbal(), {QStringLiteral("info")});
    EXPECT_EQ(r.exitCode, 2);
    // Without --json the report is plain text made of labelled lines.
    r = testsupport::run(nimbal(), {QStringLiteral("info"), good});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("File type:"));
}

// Many files are read by several threads; the reports still come out in the
// order of the names, each as a run for its file alone gives it.
TEST(InfoCommand, ManyFilesComeOutInTheOrderGiven)
{
    if (!QFileInfo::exists(nimbal()) || !testsupport::haveTool(QStringLiteral("lame")))
        GTEST_SKIP() << "nimbal or lame is missing";
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    // One real MP3 at constant 128 kbit/s supplies the audio of every even-numbered file.
    ASSERT_TRUE(lameMp3(mp3, {QStringLiteral("-b"), QStringLiteral("128")}, 2.0));
    const QByteArray audio = readFile(mp3);
    // Files of very different sizes, and missing ones between them.
    QStringList files;
    QStringList missing;
    // Of the 40 names, those with i % 5 == 3 (3, 8, 13 and so on, 8 in all) are never written; the
    // other even ones get i * 4096 zero bytes ahead of the audio, up to 36 * 4096, and the other
    // odd ones get 100 bytes of 'x'.
    for (int i = 0; i < 40; ++i) {
        const QString name = dir.filePath(QStringLiteral("f%1.mp3").arg(i));
        if (i % 5 == 3)
            missing << name;
        else if (i % 2 == 0)
            ASSERT_TRUE(writeFile(name, QByteArray(i * 4096, '\0') + audio));
        else
            ASSERT_TRUE(writeFile(name, QByteArray(100, 'x')));
        // Every name, missing or not, goes into the argument list in loop order.
        files << name;
    }

    const auto r = testsupport::run(nimbal(), QStringList{QStringLiteral("info"), QStringLiteral("--json")} + files);
    // 1 because some of the names are missing.
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray all = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(all.size(), files.size());
    // The entries match the names by index, and only the missing names carry an error.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject o = all[i].toObject();
        EXPECT_EQ(o[QStringLiteral("file")].toString(), files[i]);
        EXPECT_EQ(o.contains(QStringLiteral("error")), missing.contains(files[i])) << files[i].toStdString();
    }
    // files[2] holds the audio behind 8192 zero bytes; its entry in the batch must equal the
    // report of a run on that file alone.
    const auto alone = testsupport::run(nimbal(), {QStringLiteral("info"), QStringLiteral("--json"), files[2]});
    EXPECT_EQ(QJsonDocument::fromJson(alone.out).object(), all[2].toObject());
    // The problems in the order of the files too.
    const QStringList problems = QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One stderr line for each missing name and no others.
    ASSERT_EQ(problems.size(), missing.size());
    // Each line ends with the name in parentheses, as in the "File not found (name)" message
    // above; comparing index by index checks the order.
    for (qsizetype i = 0; i < missing.size(); ++i)
        EXPECT_TRUE(problems[i].endsWith(missing[i] + QLatin1Char(')'))) << problems[i].toStdString();

    // In text mode each present file's name followed by a newline must turn up later in the output
    // than the name before it.
    const auto text = testsupport::run(nimbal(), QStringList{QStringLiteral("info")} + files);
    qsizetype at = 0;
    for (const QString &file : files) {
        // Missing names are not looked for in the text output.
        if (missing.contains(file))
            continue;
        const qsizetype found = text.out.indexOf((file + QLatin1Char('\n')).toUtf8(), at);
        // indexOf gives -1 when the name is absent, which fails against the non-negative start
        // position.
        ASSERT_GE(found, at) << file.toStdString();
        // Searching on from one past the match means the next name has to come later in the
        // output.
        at = found + 1;
    }
}
