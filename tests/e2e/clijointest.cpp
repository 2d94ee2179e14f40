// Drives the nimbal tool as a user would.
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Each test gets a fresh scratch folder with two WAV inputs, t0.wav and t1.wav, and keeps their
// PCM in pcm so that joined results can be compared byte for byte.
class CliJoinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs, so no test ever writes outside a
        // valid scratch folder.
        ASSERT_TRUE(dir.isValid());
        // Settings and logs of the run stay in the test's own folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        // tonePcm gets the file's index as its last argument, and the index also names the file
        // (t0, t1).
        for (int i = 0; i < 2; ++i) {
            pcm[i] = tonePcm(44100, 2, 0.7, i);
            // 44100 Hz stereo; the tests treat 176400 bytes (44100 × 2 channels × 2 bytes) as one
            // second of this audio.
            ASSERT_TRUE(writeWav(path(QStringLiteral("t%1.wav").arg(i)), pcm[i], 44100, 2));
        }
    }
    // Relative names given to nimbal resolve to the same files, because run starts the tool with
    // the scratch folder as its working directory (see InputsAfterDoubleDashAreFiles).
    QString path(const QString &n) const { return dir.filePath(n); }
    // The tool is the one built beside the tests, found through binDir().
    ToolResult nimbal(const QStringList &args) const { return run(binDir() + "/nimbal", args, 120000, dir.path()); }

    QTemporaryDir dir;
    // The PCM written to t0.wav and t1.wav, the expected audio for the joins.
    QByteArray pcm[2];
};

TEST_F(CliJoinTest, ExitStatusTellsWhatWasWritten)
{
    // All inputs fine.
    ToolResult r = nimbal({"join", "-s", "1", "-o", path("all.wav"), path("t0.wav"), path("t1.wav")});
    // The error output is printed on failure to show why the join failed.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // -s 1 puts one second of silence between the sources: 176400 zero bytes between the two PCM
    // blocks.
    EXPECT_EQ(readWavPcm(path("all.wav")), pcm[0] + QByteArray(176400, '\0') + pcm[1]);

    // One input missing: written, the failure on standard error, status 1.
    r = nimbal({"join", "-f", "wav", "-o", path("some.out"), path("t0.wav"), path("gone.wav"), path("t1.wav")});
    // Exit status 1 means the result was written but at least one input failed.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(("Unable to create source stream. File: " + path("gone.wav")).toUtf8()));
    EXPECT_TRUE(r.err.contains("The file could not be opened."));
    // -f wav forces WAV despite the ".out" extension; without -s there is no gap, so the two
    // readable inputs lie back to back.
    EXPECT_EQ(readWavPcm(path("some.out")), pcm[0] + pcm[1]);

    // Nothing readable: nothing written, status 2.
    r = nimbal({"join", "-o", path("none.wma"), path("gone.wav"), path("gone2.mp3")});
    // Exit status 2 with no input readable, and the output file is not created at all.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(QFile::exists(path("none.wma")));
}

TEST_F(CliJoinTest, UsageErrorsWriteNothing)
{
    // Each case pairs the arguments with a fragment that the error message must contain.
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"join", path("t0.wav"), path("t1.wav")}, "-o"},
        {{"join", "-o", path("x.wav"), path("t0.wav")}, "two"},
        {{"join", "-o", path("x.xyz"), path("t0.wav"), path("t1.wav")}, "unknown output format"},
        {{"join", "-s", "many", "-o", path("x.wav"), path("t0.wav"), path("t1.wav")}, "-s"},
        {{"join", "-o", path("t0.wav"), path("t0.wav"), path("t1.wav")}, "is one of the files to join"},
        {{"join", "-o", path("no/such/folder/x.wav"), path("t0.wav"), path("t1.wav")}, "folder"},
        {{"frobnicate"}, "unknown command"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = nimbal(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // x.wav is checked after every case, including the ones whose output is x.xyz or lies in a
        // missing folder, so no case leaves a stray result.
        EXPECT_FALSE(QFile::exists(path("x.wav")));
    }
}

// After "--" every argument is an input, even one that looks like an option.
TEST_F(CliJoinTest, InputsAfterDoubleDashAreFiles)
{
    // A copy of t1.wav whose file name is literally "-s".
    ASSERT_TRUE(QFile::copy(path("t1.wav"), path("-s")));
    // Without "--" the trailing "-s" would be taken as the silence option, which wants a value.
    const ToolResult r = nimbal({"join", "-o", "dash.wav", "--", "t0.wav", "-s"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // No -s was given, so there is no gap and the second part is t1's audio.
    EXPECT_EQ(readWavPcm(path("dash.wav")), pcm[0] + pcm[1]);
}

} // namespace

namespace {

// The CUE sheet's start times match the true sample boundaries of the joined
// file, as an independent CUE reader sees them.
TEST_F(CliJoinTest, CueSheetMarksTheTrueBoundaries)
{
    // cuebreakpoints prints the start of each track after the first, one per line.
    if (!haveTool("cuebreakpoints"))
        GTEST_SKIP() << "cuebreakpoints (cuetools) is not installed";
    // This third source has a different rate and channel count from the first two.
    const QByteArray third = tonePcm(22050, 1, 1.234, 5); // converted to the first source's format
    ASSERT_TRUE(writeWav(path("t2.wav"), third, 22050, 1));
    // --cue writes the sheet beside the output with the .cue extension; -s 2 puts two seconds
    // between each pair of sources.
    const ToolResult r = nimbal({"join", "--cue", "-s", "2", "-o", "cue.wav", "t0.wav", "t1.wav", "t2.wav"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("CUE sheet: " + path("cue.cue").toUtf8()));
    const ToolResult points = run("cuebreakpoints", {path("cue.cue")});
    const QStringList lines = QString::fromUtf8(points.out).split('\n', Qt::SkipEmptyParts);
    // Three tracks give two break points.
    ASSERT_EQ(lines.size(), 2) << points.out.toStdString() << points.err.toStdString();
    // Bytes per second of the first source's format, 44100 × 2 × 2.
    const double bps = 176400.0;
    // Track 2 starts after the first source plus one 2 s gap; track 3 starts after both sources
    // plus two gaps (4 s). For example, a 123480-byte first source gives 0.7 + 2 = 2.7 s.
    const double truth[2] = {pcm[0].size() / bps + 2, (pcm[0].size() + pcm[1].size()) / bps + 4};
    for (int i = 0; i < 2; ++i) {
        // m:ss.ff with 75 frames per second
        const QStringList parts = lines[i].split(QRegularExpression("[:.]"));
        ASSERT_EQ(parts.size(), 3);
        // For example, "0:02.53" gives 0 × 60 + 2 + 53 / 75 ≈ 2.707 s.
        const double at = parts[0].toInt() * 60 + parts[1].toInt() + parts[2].toInt() / 75.0;
        // The tolerance is one CD frame, the resolution of the sheet.
        EXPECT_NEAR(at, truth[i], 1 / 75.0) << lines[i].toStdString();
    }
}

} // namespace

namespace {

// The joined file carries the tag options, with album, genre and year
// prefilled from the sources where not given; the CUE sheet takes the
// sources' titles.
TEST_F(CliJoinTest, TagsOfTheResult)
{
    if (!haveTool("lame") || !haveMutagen())
        GTEST_SKIP() << "lame or python3-mutagen is not installed";
    // The first two sources share album "Live" and year 2001; the third differs. The result is
    // expected to carry "Live" and "2001".
    const char *albums[] = {"Live", "Live", "Other"};
    const char *years[] = {"2001", "2001", "1999"};
    // ffmpeg writes ID3v2.3 tags with a title, album, genre and date into each of the three MP3
    // sources.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ffmpegEncode(tonePcm(44100, 2, 1.0, i), 44100, 2, path(QStringLiteral("s%1.mp3").arg(i)),
                                 {"-c:a", "libmp3lame", "-id3v2_version", "3", "-metadata",
                                  QStringLiteral("title=Song %1").arg(i), "-metadata", QString("album=") + albums[i],
                                  "-metadata", "genre=Rock", "-metadata", QString("date=") + years[i]}));
    // --capitalize is expected to turn "the beatles" into "The Beatles" and "acdc live" into "ACDC
    // Live" in both the tags and the sheet.
    const ToolResult r = nimbal({"join", "--cue", "--capitalize", "--title", "the beatles", "--artist", "acdc live",
                                 "--track", "3", "--comment", "Joined", "-o", "out.mp3", "s0.mp3", "s1.mp3", "s2.mp3"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Joined 3 of 3 files")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Tags written"));

    // The view is text from mutagen; has() looks for the JSON-style pair "key": "value" in it.
    const QByteArray view = mutagenId3View(path("out.mp3"));
    const auto has = [&view](const char *AKey, const char *AValue) {
        return view.contains(QByteArray("\"") + AKey + "\": \"" + AValue + "\"");
    };
    EXPECT_TRUE(has("TIT2", "The Beatles")) << view.toStdString();
    EXPECT_TRUE(has("TPE1", "ACDC Live")) << view.toStdString();
    EXPECT_TRUE(has("TALB", "Live")) << view.toStdString();
    // "year", "v1title" and "v1year" are checked alongside the frames, so the ID3v1 tag must carry
    // the title and year too.
    EXPECT_TRUE(has("year", "2001")) << view.toStdString();
    EXPECT_TRUE(has("TRCK", "3")) << view.toStdString();
    // The comment is stored as a user text frame described as "#Nimbal Comment".
    EXPECT_TRUE(has("TXXX:#Nimbal Comment", "Joined")) << view.toStdString();
    EXPECT_TRUE(has("v1title", "The Beatles")) << view.toStdString();
    EXPECT_TRUE(has("v1year", "2001")) << view.toStdString();
    // The genre goes to the CUE sheet, not into the tags.
    EXPECT_FALSE(view.contains("TCON")) << view.toStdString();

    QFile cue(path("out.cue"));
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QByteArray sheet = cue.readAll();
    // The sheet's lines end in CRLF; the indented TITLE is the track entry of the second source,
    // "Song 1".
    for (const char *line : {"REM GENRE = \"Rock\"\r\n", "REM DATE \"2001\"\r\n", "PERFORMER \"ACDC Live\"\r\n",
                             "TITLE \"The Beatles\"\r\n", "    TITLE \"Song 1\"\r\n"})
        EXPECT_TRUE(sheet.contains(line)) << line << "\n" << sheet.toStdString();
}

// Results whose tags are APEv2: the tag options read back in independent
// readers, the gain tool's items stay beside them, and the audio stays whole.
TEST_F(CliJoinTest, ApeTagsOfTheResult)
{
    if (!haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    // Non-ASCII title, so the UTF-8 round trip through each tag format is checked.
    const QString title = QStringLiteral("Grüße – 日本");
    const QByteArray joined = pcm[0] + QByteArray(176400, '\0') + pcm[1];
    for (const char *ext : {"aac", "mpc", "wv"}) {
        SCOPED_TRACE(ext);
        const QString out = path(QStringLiteral("out.") + QLatin1String(ext));
        // WavPack is lossless, so only it is compared byte for byte below.
        const bool wv = QLatin1String(ext) == QLatin1String("wv");
        QStringList args = {"join", "-s", "1", "--title", title, "--artist", "Sigur Rós", "--year", "2001"};
        args += QStringList{"--track", "3", "--comment", "Joined", "-o", out, "t0.wav", "t1.wav"};
        // Turns on the WavPack gain settings so a replaygain item is written beside the tag
        // options.
        if (wv)
            args += QStringList{"--set", "WAVPACK_UseVolumeGain=1", "--set", "WAVPACK_UseTrackGain=1"};
        const ToolResult r = nimbal(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Tags written")) << r.out.toStdString();

        // Reads the APEv2 items through mutagen as a JSON object keyed by item name.
        const QJsonObject items = QJsonDocument::fromJson(mutagenApeView(out)).object();
        const QJsonObject expected{
            {"Title", title}, {"Artist", "Sigur Rós"}, {"Year", "2001"}, {"Track", "3"}, {"Comment", "Joined"}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(items[it.key()], it.value()) << it.key().toStdString();
        if (wv) {
            EXPECT_TRUE(items["replaygain_track_gain"].toString().endsWith(" dB"))
                << items.keys().join(' ').toStdString();
        }

        // ffprobe reads the ID3v1 tag at the end instead: the APEv2 tag alone is probed.
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An ID3v1 tag is the last 128 bytes of the file and begins with "TAG".
        ASSERT_TRUE(bytes.right(128).startsWith("TAG"));
        const QString withoutV1 = path(QStringLiteral("without-v1.") + QLatin1String(ext));
        QFile copy(withoutV1);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        // The copy is the file minus its ID3v1 tag, so ffprobe can only find the APEv2 values.
        ASSERT_EQ(copy.write(bytes.chopped(128)), bytes.size() - 128);
        copy.close();
        const QJsonObject probed = QJsonDocument::fromJson(ffprobeTags(withoutV1)).object();
        EXPECT_EQ(probed["title"].toString(), title);
        EXPECT_EQ(probed["artist"].toString(), QStringLiteral("Sigur Rós"));

        const QByteArray decoded = ffmpegDecode(out, 44100, 2);
        // Lossy AAC and MPC results are checked only for length, within 0.1 s of the joined audio.
        if (wv)
            EXPECT_TRUE(decoded == joined) << decoded.size() << " vs " << joined.size();
        else
            EXPECT_NEAR(decoded.size() / 176400.0, joined.size() / 176400.0, 0.1);
    }
}

// FLAC and Ogg Vorbis results: the tag options read back in metaflac or
// vorbiscomment, mutagen and ffprobe, once each, beside the gain tool's
// comments and under the encoder's vendor; the streams test clean and hold
// the audio.
TEST_F(CliJoinTest, VorbisCommentsOfTheResult)
{
    // The test is skipped if any one of these tools is missing.
    for (const char *tool : {"flac", "metaflac", "oggenc", "vorbiscomment", "vorbisgain", "ogginfo", "ffprobe"})
        if (!haveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    if (!haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    const QString title = QStringLiteral("Grüße – 日本");
    const QByteArray joined = pcm[0] + QByteArray(176400, '\0') + pcm[1];
    // Per format: the settings that turn on its gain tool, the expected vendor prefix, a tool to
    // list comments, and a tool to check the stream.
    const struct {
        const char *ext;
        QStringList gain;
        const char *vendor;
        const char *lister;
        QStringList listArgs;
        const char *tester;
        QStringList testArgs;
    } cases[] = {
        {"flac",
         {"--set", "FLAC_UseFLACGain=1"},
         "reference libFLAC",
         "metaflac",
         {"--no-utf8-convert", "--export-tags-to=-"},
         "flac",
         {"-t", "-s"}},
        {"ogg",
         {"--set", "OGG_UseVorbisGain=1", "--set", "OGG_UseTrackGain=1"},
         "Xiph.Org libVorbis",
         "vorbiscomment",
         {"-l", "-R"},
         "ogginfo",
         {"-q"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext);
        const QString out = path(QStringLiteral("out.") + QLatin1String(c.ext));
        QStringList args = {"join", "-s", "1", "--title", title, "--artist", "Sigur Rós", "--album", "Live"};
        args += QStringList{"--year", "2001", "--track", "3", "--comment", "Joined", "-o", out, "t0.wav", "t1.wav"};
        const ToolResult r = nimbal(args + c.gain);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Tags written")) << r.out.toStdString();

        // One comment per line, NAME=value.
        const QStringList listed = QString::fromUtf8(run(QLatin1String(c.lister), c.listArgs + QStringList{out}).out)
                                       .split('\n', Qt::SkipEmptyParts);
        // count() == 1 catches both missing and duplicated comments.
        for (const QString &comment :
             {"TITLE=" + title, QStringLiteral("ARTIST=Sigur Rós"), QStringLiteral("ALBUM=Live"),
              QStringLiteral("DATE=2001"), QStringLiteral("TRACKNUMBER=3"), QStringLiteral("COMMENT=Joined")})
            EXPECT_EQ(listed.count(comment), 1) << comment.toStdString() << "\n" << listed.join('\n').toStdString();
        // The gain value is a signed decimal number followed by " dB".
        EXPECT_EQ(listed.filter(QRegularExpression("^REPLAYGAIN_TRACK_GAIN=-?[0-9.]+ dB$")).size(), 1)
            << listed.join('\n').toStdString();

        const QJsonObject view = QJsonDocument::fromJson(mutagenVorbisView(out)).object();
        QStringList viewed;
        for (const QJsonValue &pair : view["comments"].toArray())
            viewed << pair[0].toString() + '=' + pair[1].toString();
        // mutagen must see the same comments in the same order as the format's own tool.
        EXPECT_EQ(viewed, listed);
        EXPECT_TRUE(view["vendor"].toString().startsWith(QLatin1String(c.vendor)))
            << view["vendor"].toString().toStdString();

        const QJsonObject probed = QJsonDocument::fromJson(ffprobeTags(out, true)).object();
        EXPECT_EQ(probed["title"].toString(), title);
        EXPECT_EQ(probed["artist"].toString(), QStringLiteral("Sigur Rós"));
        EXPECT_EQ(probed["track"].toString(), QStringLiteral("3"));
        EXPECT_TRUE(probed["replaygain_track_gain"].toString().endsWith(" dB"));

        // flac -t or ogginfo -q exits 0 only when the stream decodes without errors.
        const ToolResult tested = run(QLatin1String(c.tester), c.testArgs + QStringList{out});
        EXPECT_EQ(tested.exitCode, 0) << tested.out.toStdString() << tested.err.toStdString();
        const QByteArray decoded = ffmpegDecode(out, 44100, 2);
        // FLAC is lossless and must decode to exactly the joined audio; Vorbis is only checked for
        // length.
        if (QLatin1String(c.ext) == QLatin1String("flac"))
            EXPECT_TRUE(decoded == joined) << decoded.size() << " vs " << joined.size();
        else
            EXPECT_NEAR(decoded.size() / 176400.0, joined.size() / 176400.0, 0.1);
    }
}

// MP4 results: the tag options read back in mutagen, AtomicParsley and
// ffprobe, once each; they take the room our encoder leaves for them, so the
// result keeps the size and the audio of an untagged join.
TEST_F(CliJoinTest, M4ATagsOfTheResult)
{
    // These containers need the faac built into the Encoders folder beside the tool.
    if (!QFileInfo(binDir() + "/Encoders/faac").isExecutable())
        GTEST_SKIP() << "our faac is not built";
    for (const char *tool : {"AtomicParsley", "ffprobe", "ffmpeg"})
        if (!haveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    if (!haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    const QString title = QStringLiteral("Grüße – 日本");
    for (const char *ext : {"m4a", "mp4"}) {
        SCOPED_TRACE(ext);
        const QString out = path(QStringLiteral("out.") + QLatin1String(ext));
        const QString plain = path(QStringLiteral("plain.") + QLatin1String(ext));
        // An untagged join of the same inputs serves as the reference for size and audio.
        ToolResult r = nimbal({"join", "-s", "1", "-o", plain, "t0.wav", "t1.wav"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList args = {"join", "-s", "1", "--title", title, "--artist", "Sigur Rós", "--album", "Live"};
        args += QStringList{"--year", "2001", "--track", "3", "--comment", "Joined", "-o", out, "t0.wav", "t1.wav"};
        r = nimbal(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Tags written")) << r.out.toStdString();

        const QJsonObject tags = QJsonDocument::fromJson(mutagenMp4View(out)).object()["tags"].toObject();
        // mutagen shows each atom as a list; the track atom is the pair [track, total] with total
        // 0, and tmpo is 0.
        const QJsonObject expected{{"©nam", QJsonArray{title}},    {"©ART", QJsonArray{"Sigur Rós"}},
                                   {"©alb", QJsonArray{"Live"}},   {"©day", QJsonArray{"2001"}},
                                   {"©cmt", QJsonArray{"Joined"}}, {"trkn", QJsonArray{QJsonArray{3, 0}}},
                                   {"tmpo", QJsonArray{0}}};
        // Comparing whole objects fails on any extra or missing atom.
        EXPECT_EQ(tags, expected) << QJsonDocument(tags).toJson().toStdString();
        const QJsonObject listed = QJsonDocument::fromJson(atomicParsleyView(out)).object();
        const QJsonObject expectedListed{{"©nam", title},    {"©ART", "Sigur Rós"}, {"©alb", "Live"}, {"©day", "2001"},
                                         {"©cmt", "Joined"}, {"trkn", "3"},         {"tmpo", "0"}};
        EXPECT_EQ(listed, expectedListed) << QJsonDocument(listed).toJson().toStdString();
        const QJsonObject probed = QJsonDocument::fromJson(ffprobeTags(out)).object();
        EXPECT_EQ(probed["title"].toString(), title);
        EXPECT_EQ(probed["artist"].toString(), QStringLiteral("Sigur Rós"));
        EXPECT_EQ(probed["track"].toString(), QStringLiteral("3"));
        EXPECT_EQ(probed["date"].toString(), QStringLiteral("2001"));

        // An equal size shows the tags fit in the room the encoder left, with nothing appended.
        EXPECT_EQ(QFileInfo(out).size(), QFileInfo(plain).size());
        const QByteArray decoded = ffmpegDecode(out, 44100, 2);
        EXPECT_TRUE(decoded == ffmpegDecode(plain, 44100, 2));
        EXPECT_NEAR(decoded.size() / 176400.0, (pcm[0].size() + 176400 + pcm[1].size()) / 176400.0, 0.1);
    }
}

// Tags asked for are written into the joined WAV file and read back; sources
// without tags and no tag options: nothing to write, nothing to say.
TEST_F(CliJoinTest, TagsAreWrittenOnlyWhenAskedFor)
{
    // Tag options on a WAV output, with no -s, so no gap.
    ToolResult r = nimbal({"join", "--title", "T", "--artist", "A", "--year", "2001", "--track", "3", "-o",
                           "titled.wav", "t0.wav", "t1.wav"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Tags written")) << r.out.toStdString();
    // No tag message may appear on standard error, so tag writing raised no warning.
    EXPECT_FALSE(r.err.contains("Tags")) << r.err.toStdString();
    // The audio is the sources', the values read back.
    EXPECT_EQ(readWavPcm(path("titled.wav")), pcm[0] + pcm[1]);
    // nimbal's own reader reports the tags under its property names.
    const ToolResult info = nimbal({"info", "--json", "titled.wav"});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject properties = QJsonDocument::fromJson(info.out).object()["properties"].toObject();
    EXPECT_EQ(properties["Title"].toString(), QStringLiteral("T"));
    EXPECT_EQ(properties["Artist"].toString(), QStringLiteral("A"));
    // The year is read back as ReleaseDate and the track as the number 3.
    EXPECT_EQ(properties["ReleaseDate"].toString(), QStringLiteral("2001"));
    EXPECT_EQ(properties["CurrentTrack"].toInt(), 3);
    // ffprobe is optional here; the check is skipped without it.
    if (haveTool("ffprobe")) {
        const QJsonObject tags = QJsonDocument::fromJson(ffprobeTags(path("titled.wav"))).object();
        EXPECT_EQ(tags["title"].toString(), QStringLiteral("T"));
        EXPECT_EQ(tags["artist"].toString(), QStringLiteral("A"));
    }

    // With no tag options and untagged sources, neither output stream may mention tags.
    r = nimbal({"join", "-o", "out.wav", "t0.wav", "t1.wav"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Tags")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Tags")) << r.out.toStdString();
    QFile plain(path("out.wav"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // INAM is the RIFF INFO title chunk; its absence shows no INFO tags were written.
    EXPECT_FALSE(plain.readAll().contains("INAM"));
}

} // namespace
