// Chapters inside joined files, as players and other readers see them.
#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;

namespace {

// Start and end are in milliseconds.
struct Chapter {
    qint64 start;
    qint64 end;
    QString title;
};

// Each test gets a fresh temporary directory with three sources: two FLAC files with title tags
// and a WAV file named only by its file name.
class CliChaptersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The program's data and config go into the test directory.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        // Three sources of different lengths: two with titles, one named only by its file.
        const double seconds[3] = {1.3, 2.1, 0.8};
        // Source lengths in samples: 1.3 s gives 57330, 2.1 s gives 92610 and 0.8 s gives 35280.
        for (int i = 0; i < 3; ++i)
            samples[i] = qint64(std::llround(seconds[i] * 44100));
        ASSERT_TRUE(ffmpegEncode(tonePcm(44100, 2, seconds[0], 1), 44100, 2, path("a.flac"),
                                 {"-metadata", QStringLiteral("title=Einführung – Teil 1")}));
        ASSERT_TRUE(
            ffmpegEncode(tonePcm(44100, 2, seconds[1], 2), 44100, 2, path("b.flac"), {"-metadata", "title=Second"}));
        ASSERT_TRUE(writeWav(path("Closing words.wav"), tonePcm(44100, 2, seconds[2], 3), 44100, 2));
    }
    QString path(const QString &n) const { return dir.filePath(n); }
    // The program runs inside the test directory, so join() can pass bare relative source and
    // output names.
    ToolResult nimbal(const QStringList &args) const { return run(binDir() + "/nimbal", args, 240000, dir.path()); }
    ToolResult join(const QString &output, const QStringList &options = {}) const
    {
        // The sources are joined in the order a, b, Closing words; truth() assumes 1 s of silence
        // between them.
        return nimbal(QStringList{"join", "-s", "1", "-o", output} + options +
                      QStringList{"a.flac", "b.flac", "Closing words.wav"});
    }
    // Where each source really starts and ends in the joined PCM, 1 s of silence after all but the last.
    QList<Chapter> truth() const
    {
        const QString titles[3] = {QStringLiteral("Einführung – Teil 1"), QStringLiteral("Second"),
                                   QStringLiteral("Closing words")};
        QList<Chapter> chapters;
        qint64 at = 0;
        for (int i = 0; i < 3; ++i) {
            // With the lengths above, chapter 0 runs from 0 to 101430 samples (0 to 2300 ms),
            // chapter 1 to 238140 (5400 ms) and chapter 2 to 273420 (6200 ms).
            const qint64 next = at + samples[i] + (i < 2 ? 44100 : 0);
            chapters << Chapter{std::llround(at * 1000.0 / 44100), std::llround(next * 1000.0 / 44100), titles[i]};
            at = next;
        }
        return chapters;
    }
    QJsonObject info(const QString &file) const
    {
        // Asks the program's own reader for JSON; output that cannot be parsed gives an empty
        // object and so no chapters.
        const ToolResult r = nimbal({"info", "--json", file});
        return QJsonDocument::fromJson(r.out).object();
    }
    QList<Chapter> ourChapters(const QString &file) const
    {
        QList<Chapter> chapters;
        for (const QJsonValue v : info(file).value("chapters").toArray()) {
            const QJsonObject c = v.toObject();
            chapters << Chapter{c.value("start").toInteger(), c.value("end").toInteger(), c.value("title").toString()};
        }
        return chapters;
    }
    // The audio bytes of a file: MP3 between its tags, FLAC behind its metadata blocks.
    QByteArray audioHash(const QString &file) const
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        qint64 start = 0;
        qint64 end = bytes.size();
        // For MP3 the audio bounds come from the program's info, so differing ID3 tags do not
        // change the hash.
        if (file.endsWith(".mp3")) {
            const QJsonObject i = info(file);
            start = i.value("audioStart").toInteger();
            end = i.value("audioEnd").toInteger();
        } else {
            // "fLaC", then blocks of a 4-byte header (the last one flagged) and their data.
            start = 4;
            bool last = false;
            // The walk stops after the block flagged as last, or when a header would run past the
            // bytes read.
            while (!last && start + 4 <= bytes.size()) {
                const auto header = reinterpret_cast<const uchar *>(bytes.constData() + start);
                // The top bit of the first header byte marks the last metadata block.
                last = header[0] & 0x80;
                // The next three bytes are a big-endian 24-bit length. For example, a 34-byte
                // block moves start on by 38.
                start += 4 + ((header[1] << 16) | (header[2] << 8) | header[3]);
            }
        }
        return QCryptographicHash::hash(bytes.mid(start, end - start), QCryptographicHash::Sha1).toHex();
    }

    QTemporaryDir dir;
    // Filled in SetUp() and read by truth().
    qint64 samples[3] = {};
};

TEST_F(CliChaptersTest, EverySourceBecomesAChapterPlayersRead)
{
    const struct {
        const char *file;
        // For example, 1152 / 44.1 ≈ 26.1 ms for MP3 and 4608 / 44.1 ≈ 104.5 ms for FLAC.
        double frameMs; // the longest frame of the format: how far its end may lie from the decoded length
    } formats[] = {
        {"out.mp3", 1152 / 44.1}, {"out.m4a", 2048 / 44.1}, {"out.flac", 4608 / 44.1}, {"out.ogg", 2048 / 44.1}};
    const QList<Chapter> expected = truth();
    for (const auto &f : formats) {
        SCOPED_TRACE(f.file);
        // The same three sources are joined once per format, each time overwriting nothing but its
        // own output name.
        const ToolResult r = join(f.file, {"--cue", "--chapters"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Chapters written")) << r.out.toStdString();

        const QList<ProbedChapter> probed = ffprobeChapters(path(f.file));
        ASSERT_EQ(probed.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(probed[i].title, expected[i].title);
            // Starts may differ from the sample-exact truth by up to 1 ms of rounding.
            EXPECT_NEAR(probed[i].start, expected[i].start, 1.0) << i;
        }
        // The end of the audio as a decoder gives it (encoder delay and padding trimmed).
        EXPECT_NEAR(probed[2].end, ffmpegDecode(path(f.file)).size() / (44100 * 4 / 1000.0), f.frameMs);

        // Our own reader gives back what was written, to the millisecond.
        const QList<Chapter> ours = ourChapters(path(f.file));
        ASSERT_EQ(ours.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ours[i].title, expected[i].title);
            EXPECT_NEAR(double(ours[i].start), double(expected[i].start), 1.0) << i;
            // Chapters must touch exactly: each end equals the next start, with no gap or overlap.
            if (i < 2) {
                EXPECT_EQ(ours[i].end, ours[i + 1].start);
            }
        }
    }
}

TEST_F(CliChaptersTest, MutagenReadsTheChapterFramesOfMP3Files)
{
    if (!haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    ASSERT_EQ(join("out.mp3", {"--chapters"}).exitCode, 0);
    // Prints the table of contents, then each chapter's id, start, end, start offset in hex and
    // title.
    const char *script = R"(
import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
for toc in tag.getall('CTOC'):
    print('CTOC', toc.element_id, int(toc.flags), ' '.join(toc.child_element_ids))
for chap in tag.getall('CHAP'):
    title = chap.sub_frames.get('TIT2')
    print('CHAP', chap.element_id, chap.start_time, chap.end_time, hex(chap.start_offset), title.text[0] if title else '')
)";
    const ToolResult r = run("/usr/bin/python3", {"-c", script, path("out.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // One CTOC line and one CHAP line per source.
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    // Top level (2) and ordered (1).
    EXPECT_EQ(lines[0], "CTOC toc 3 ch0 ch1 ch2");
    const QList<Chapter> expected = truth();
    for (int i = 0; i < 3; ++i) {
        // A title may contain spaces, so fields 5 onward are joined back into the title.
        const QStringList p = lines[i + 1].split(' ');
        ASSERT_GE(p.size(), 6) << lines[i + 1].toStdString();
        EXPECT_EQ(p[1], QStringLiteral("ch%1").arg(i));
        EXPECT_NEAR(p[2].toDouble(), double(expected[i].start), 1.0);
        // The all-ones start offset is the value ID3 chapter frames use when no byte offset is
        // given.
        EXPECT_EQ(p[4], "0xffffffff");
        EXPECT_EQ(p.mid(5).join(' '), expected[i].title);
    }
}

TEST_F(CliChaptersTest, NoChaptersOnRequestOrWhereTheFormatHasNone)
{
    // Off: none written, and the audio is the same as with them.
    for (const char *file : {"with.mp3", "with.flac"}) {
        SCOPED_TRACE(file);
        // The output without chapters is named by swapping "with" for "without".
        const QString without = QString(file).replace("with", "without");
        ASSERT_EQ(join(file, {"--chapters"}).exitCode, 0);
        const ToolResult r = join(without, {"--no-chapters"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Chapters"));
        EXPECT_TRUE(ffprobeChapters(path(without)).isEmpty());
        // MP3 and FLAC are compared on their audio bytes alone, so chapters may change only the
        // metadata.
        EXPECT_EQ(audioHash(path(file)), audioHash(path(without)));
        // Keeps two failed reads, which both hash to empty, from counting as equal.
        EXPECT_FALSE(audioHash(path(file)).isEmpty());
    }
    // Ogg and M4A are compared on their decoded PCM instead of their bytes.
    for (const char *file : {"with.ogg", "with.m4a"}) {
        SCOPED_TRACE(file);
        const QString without = QString(file).replace("with", "without");
        ASSERT_EQ(join(file, {"--chapters"}).exitCode, 0);
        ASSERT_EQ(join(without, {"--no-chapters"}).exitCode, 0);
        EXPECT_EQ(ffmpegDecode(path(file)), ffmpegDecode(path(without)));
    }

    // Wave keeps no chapters: said, and the join still succeeds.
    const ToolResult wave = join("out.wav", {"--chapters"});
    // WAV output still succeeds with exit code 0; the skipped chapters are reported on stderr.
    EXPECT_EQ(wave.exitCode, 0) << wave.err.toStdString();
    EXPECT_TRUE(wave.err.contains("Chapters not written: WAV")) << wave.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("out.wav")));
}

// Chapters written by another program are read the way it wrote them.
TEST_F(CliChaptersTest, ReadsChaptersWrittenByFfmpeg)
{
    // An FFMETADATA file with three millisecond-timebase chapters and a non-ASCII title.
    QFile meta(path("meta.txt"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write(";FFMETADATA1\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1250\ntitle=Opening\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1250\nEND=2500\ntitle=Ünterwegs\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=4000\ntitle=End\n");
    meta.close();
    // The 4 s tone matches the last chapter's end at 4000 ms.
    ASSERT_TRUE(writeWav(path("tone.wav"), tonePcm(44100, 2, 4.0, 7), 44100, 2));
    // The cases cover ffmpeg's default ID3v2 version, ID3v2.3 and an AAC file in M4A.
    const struct {
        const char *file;
        QStringList args;
    } cases[] = {
        {"v24.mp3", {"-c:a", "libmp3lame"}},
        {"v23.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"}},
        {"tagged.m4a", {"-c:a", "aac"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Audio comes from input 0 and the chapters from input 1.
        const ToolResult made = run("ffmpeg", QStringList{"-v", "error", "-y", "-i", path("tone.wav"), "-i",
                                                          path("meta.txt"), "-map", "0", "-map_chapters", "1"} +
                                                  c.args + QStringList{path(c.file)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QList<ProbedChapter> probed = ffprobeChapters(path(c.file));
        const QList<Chapter> ours = ourChapters(path(c.file));
        ASSERT_EQ(probed.size(), 3);
        ASSERT_EQ(ours.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Compared with ffprobe's reading of the file, not with the metadata text, so any
            // rounding ffmpeg applied is allowed for.
            EXPECT_EQ(ours[i].title, probed[i].title);
            EXPECT_NEAR(double(ours[i].start), probed[i].start, 1.0);
            EXPECT_NEAR(double(ours[i].end), probed[i].end, 1.0);
        }
    }
}

} // namespace
