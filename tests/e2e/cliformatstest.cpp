// Joins to every output format with the real encoders and reads the results
// back with independent tools.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Sets up a temporary folder holding three stereo 44.1 kHz tone WAVs of 0.9, 1.3 and 1.7 seconds,
// with XDG_DATA_HOME pointing into it, so settings that nimbal reads come from there. Each test
// runs nimbal in that folder with a five-minute timeout, usually joining the three sources in the
// order of `sources`. The results are then checked with outside readers: ffprobe for codec and bit
// rate, ffmpeg for the decoded PCM, and a Python mutagen script for tags. The test that needs a
// separate program copy passes its own path to `nimbal`.
class CliFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        for (int i = 0; i < 3; ++i) {
            // The length 0.9 + 0.4 × i and the seed i make each source distinct, so a wrong order
            // or a lost source changes the joined audio.
            pcm[i] = tonePcm(44100, 2, 0.9 + 0.4 * i, i);
            sources << path(QStringLiteral("t%1.wav").arg(i));
            ASSERT_TRUE(writeWav(sources.last(), pcm[i], 44100, 2));
        }
    }
    QString path(const QString &n) const { return dir.filePath(n); }
    // `program` defaults to the built binary, and a test may run a copy placed elsewhere instead.
    ToolResult nimbal(const QStringList &args, const QString &program = binDir() + "/nimbal") const
    {
        return run(program, args, 300000, dir.path());
    }
    // Tag keys and values as an independent reader sees them, one "key=value" per line.
    static QString mutagenTags(const QString &file)
    {
        // The script prints the container's own tags first, using an empty map when there are
        // none. It then prints any APEv2 tags, and ignores the error on files that have no APEv2
        // tag, so both kinds appear in one list.
        const ToolResult r =
            run(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, mutagen\n"
                                "f = mutagen.File(sys.argv[1])\n"
                                "tags = f.tags or {}\n"
                                "for k in tags.keys():\n"
                                "    print('%s=%s' % (k.lower(), tags[k]))\n"
                                "try:\n"
                                "    from mutagen.apev2 import APEv2\n"
                                "    for k, v in APEv2(sys.argv[1]).items(): print('%s=%s' % (k.lower(), v))\n"
                                "except Exception: pass\n"),
                 file});
        return QString::fromUtf8(r.out);
    }

    QTemporaryDir dir;
    QByteArray pcm[3];
    QStringList sources;
};

TEST_F(CliFormatsTest, EveryFormatHoldsTheJoinedAudio)
{
    // 176400 bytes is one second of 16-bit stereo at 44100 Hz (44100 × 2 channels × 2 bytes),
    // matching the `-s 1` gap between sources.
    const QByteArray silence(176400, '\0');
    const QByteArray joined = pcm[0] + silence + pcm[1] + silence + pcm[2];
    const struct {
        const char *ext;
        const char *codec;
        double tolerance; // seconds of priming and frame padding
    } cases[] = {
        {"aac", "aac", 0.1},  {"flac", "flac", 0},       {"m4a", "aac", 0.1},     {"mp3", "mp3", 0.1},
        {"mp4", "aac", 0.1},  {"mpc", "musepack8", 0.1}, {"ogg", "vorbis", 0.01}, {"wav", "pcm_s16le", 0},
        {"wv", "wavpack", 0}, {"wma", "wmav2", 0.05},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext);
        const QString out = path(QStringLiteral("joined.") + QLatin1String(c.ext));
        const ToolResult r = nimbal(QStringList{"join", "-s", "1", "-o", out} + sources);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ffprobeCodec(out), QLatin1String(c.codec));
        const QByteArray decoded = ffmpegDecode(out, 44100, 2);
        // flac, wav and wv must decode byte for byte. Lossy formats are compared by length in
        // seconds only: for example 0.9 + 1 + 1.3 + 1 + 1.7 = 5.9 s expected, so an aac result may
        // run from 5.8 to 6.0 s.
        if (c.tolerance == 0)
            EXPECT_TRUE(decoded == joined) << decoded.size() << " vs " << joined.size();
        else
            EXPECT_NEAR(decoded.size() / 176400.0, joined.size() / 176400.0, c.tolerance);
    }
}

TEST_F(CliFormatsTest, PresetsReachTheEncoder)
{
    // The test expects CBR preset 5 to come out as a 320000 bit/s stream in ffprobe's report.
    ToolResult r =
        nimbal(QStringList{"join", "--set", "MP3_EncodeInCBR=true", "--set", "MP3_CBRPreset=5", "-o", path("cbr.mp3")} +
               sources);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "stream=bit_rate", "-of", "default=nw=1:nk=1", path("cbr.mp3")});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("320000"));
}

// With a gain setting on, the result carries the gain tool's tags, in track
// or album mode.
TEST_F(CliFormatsTest, GainToolsTagTheResult)
{
    const struct {
        const char *ext;
        const char *use;
        const char *track; // empty: always track mode
        const char *trackTag;
        const char *albumTag;
    } cases[] = {
        {"mp3", "MP3_UseMP3Gain", "MP3_UseTrackGain", "mp3gain_minmax", "mp3gain_album_minmax"},
        {"flac", "FLAC_UseFLACGain", "", "replaygain_track_gain", "replaygain_track_gain"},
        {"ogg", "OGG_UseVorbisGain", "OGG_UseTrackGain", "replaygain_track_gain", "replaygain_album_gain"},
        {"wv", "WAVPACK_UseVolumeGain", "WAVPACK_UseTrackGain", "replaygain_track_gain", "replaygain_album_gain"},
    };
    for (const auto &c : cases) {
        for (bool track : {true, false}) {
            // An empty `track` key means the format has only one mode, so the album pass is
            // skipped. That is why flac's album tag repeats its track tag.
            if (!track && !*c.track)
                continue;
            SCOPED_TRACE(std::string(c.ext) + (track ? " track" : " album"));
            // `arg(track)` gives gain1 for track mode and gain0 for album mode, so the second pass
            // does not overwrite the first file.
            const QString out = path(QStringLiteral("gain%1.%2").arg(track).arg(QLatin1String(c.ext)));
            QStringList args = {"join", "--set", QLatin1String(c.use) + "=1"};
            if (*c.track)
                args << "--set" << QLatin1String(c.track) + (track ? "=1" : "=0");
            const ToolResult r = nimbal(args + QStringList{"-o", out} + sources);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QString tags = mutagenTags(out);
            // Adding "=" makes the match end at the key's last character, so mp3gain_minmax does
            // not match inside mp3gain_album_minmax=.
            EXPECT_TRUE(tags.contains(QLatin1String(track ? c.trackTag : c.albumTag) + QLatin1Char('=')))
                << tags.toStdString();
        }
    }
}

// Without the encoder every source fails, and nothing is written.
TEST_F(CliFormatsTest, MissingEncoderFailsEverySource)
{
    // The copy sits in its own folder with an empty Encoders folder. Only Languages and the
    // decoder module are linked in, so no bundled encoder can be found beside it.
    const QString bin = path("bin");
    ASSERT_TRUE(QDir().mkpath(bin + "/Encoders"));
    ASSERT_TRUE(QFile::copy(binDir() + "/nimbal", bin + "/nimbal"));
    ASSERT_TRUE(QFile::link(binDir() + "/Languages", bin + "/Languages"));
    // The decoders come with the program, in the module beside it.
    ASSERT_TRUE(QFile::link(binDir() + "/libnimbal_ffmpeg.so", bin + "/libnimbal_ffmpeg.so"));
    const QByteArray oldPath = qgetenv("PATH");
    // With PATH pointing at a folder that does not exist, no encoder can be found on the search
    // path either. PATH is restored right after the run, so later tests still find their tools.
    qputenv("PATH", QFile::encodeName(path("empty")));
    const ToolResult r = nimbal(QStringList{"join", "-o", path("none.mp3")} + sources, bin + "/nimbal");
    qputenv("PATH", oldPath);
    EXPECT_EQ(r.exitCode, 2);
    // The test expects one "Could not start encoder" per source, three in all.
    EXPECT_EQ(r.err.count("Could not start encoder"), 3) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("none.mp3")));
}

// The description texts come from the active language.
TEST_F(CliFormatsTest, DescriptionsFollowTheLanguage)
{
    const QString language = path("test-language.xml");
    QFile lang(language);
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    // The file translates only the two strings the expected lines below show in German.
    lang.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<translation><metadata><name>T</name><author>A</author>"
               "<language>Testish</language><modified>x</modified></metadata><forms/><categories>"
               "<category name=\"MiscStrings\"><string index=\"57\">Feste Bitrate</string>"
               "<string index=\"62\">Kan\xc3\xa4le</string></category></categories></translation>\n");
    lang.close();
    // The folder lies under XDG_DATA_HOME, which SetUp set, and Options.dat names the language
    // file as the active language.
    const QString folder = path("data/Corvantis Software/Nimbal Audio Joiner");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile options(folder + "/Options.dat");
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write(("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<items>\r\n<item name=\"ActiveLanguage\" "
                   "type=\"1\">" +
                   language + "</item>\r\n</items>\r\n")
                      .toUtf8());
    options.close();
    const ToolResult r = nimbal({"formats"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains(QStringLiteral("mp3: Feste Bitrate, 320 kbps\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("wma: Feste Bitrate, 128 kbps, 44100 Hz, 2 Kanäle\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("ogg: Variable bitrate, 128-160 kbps\n"))); // from the native file
}

} // namespace
