// nimbal join --copy and nimbal repair, checked with independent readers:
// ffprobe for the frames (packets) and durations, ffmpeg for the decoded
// audio, mp3val for the stream, and our analyser's rating.
#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct Packet {
    qint64 pos = 0;
    qint64 size = 0;
};

// The audio frames as ffprobe's MP3 reader finds them (a Xing/Info frame is no packet).
QList<Packet> packets(const QString &APath)
{
    const ToolResult r = run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                                         "packet=pos,size", "-of", "csv=p=0", APath});
    QList<Packet> list;
    // ffprobe prints its packet fields in its own order: size, then pos.
    for (const QByteArray &line : r.out.split('\n')) {
        // A packet with side data ends its line with a comma.
        const QList<QByteArray> f = line.trimmed().split(',');
        if (f.size() >= 2 && !f[0].isEmpty() && !f[1].isEmpty())
            list << Packet{f[1].toLongLong(), f[0].toLongLong()};
    }
    return list;
}

QByteArray fileBytes(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of packets [AFirst, AFirst + ACount).
QByteArray frameBytes(const QByteArray &AFile, const QList<Packet> &APackets, qsizetype AFirst, qsizetype ACount)
{
    QByteArray out;
    for (qsizetype i = AFirst; i < AFirst + ACount && i < APackets.size(); ++i)
        out += AFile.mid(APackets[i].pos, APackets[i].size);
    return out;
}

QByteArray sha1(const QByteArray &AData)
{
    return QCryptographicHash::hash(AData, QCryptographicHash::Sha1).toHex();
}

class CliCopyJoinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        if (!haveTool("lame") || !haveTool("ffprobe"))
            GTEST_SKIP() << "lame and ffprobe are needed";
        // CBR 128, VBR V2 and CBR 128 again, all 44.1 kHz stereo.
        const struct {
            const char *name;
            double seconds;
            QStringList lame;
        } sources[] = {{"a.mp3", 3.1, {"-b", "128"}}, {"b.mp3", 2.3, {"-V", "2"}}, {"c.mp3", 2.7, {"-b", "128"}}};
        int seed = 1;
        for (const auto &s : sources) {
            const QString wav = path(QStringLiteral("%1.wav").arg(seed));
            ASSERT_TRUE(writeWav(wav, tonePcm(44100, 2, s.seconds, seed++), 44100, 2));
            ASSERT_EQ(run("lame", QStringList{"--quiet"} + s.lame + QStringList{wav, path(s.name)}).exitCode, 0);
        }
    }
    QString path(const QString &n) const { return dir.filePath(n); }
    ToolResult nimbal(const QStringList &args) const { return run(binDir() + "/nimbal", args, 120000, dir.path()); }
    // The analyser's verdict on a file as `nimbal analyse --json` gives it.
    QJsonObject analyse(const QString &AFile) const
    {
        const ToolResult r = nimbal({"analyse", "--json", AFile});
        return QJsonDocument::fromJson(r.out).object();
    }

    QTemporaryDir dir;
};

TEST_F(CliCopyJoinTest, CopiesEveryFrameBehindANewHeader)
{
    const QStringList names = {path("a.mp3"), path("b.mp3"), path("c.mp3")};
    const ToolResult r = nimbal(QStringList{"join", "--copy", "-s", "0", "-o", path("joined.mp3")} + names);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("joined without re-encoding")) << r.out.toStdString();

    // The result's frames are the sources' frames in order, byte for byte.
    const QByteArray joined = fileBytes(path("joined.mp3"));
    const QList<Packet> joinedPackets = packets(path("joined.mp3"));
    qsizetype at = 0;
    double sourceSeconds = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QList<Packet> own = packets(name);
        ASSERT_GT(own.size(), 50);
        EXPECT_EQ(sha1(frameBytes(joined, joinedPackets, at, own.size())),
                  sha1(frameBytes(fileBytes(name), own, 0, own.size())));
        at += own.size();
        sourceSeconds += ffprobeDuration(name);
    }
    EXPECT_EQ(at, joinedPackets.size());
    // The new header stands in front of the frames, behind the ID3v2 tag
    // (with the chapters) when there is one.
    const qsizetype start = leadingID3v2Size(joined);
    EXPECT_TRUE(joined.mid(start + 36, 4) == "Xing") << joined.mid(start + 36, 4).toStdString();
    EXPECT_EQ(joined.mid(start + 36 + 120, 4), QByteArray("LAME"));

    // Durations add up, within one frame per boundary.
    EXPECT_NEAR(ffprobeDuration(path("joined.mp3")), sourceSeconds, 2 * 1152.0 / 44100);

    const QJsonObject verdict = analyse(path("joined.mp3"));
    EXPECT_EQ(verdict.value("quality").toString(), QStringLiteral("good")) << QJsonDocument(verdict).toJson().data();
    EXPECT_EQ(verdict.value("syncErrors").toInt(-1), 0);

    if (haveTool("mp3val")) {
        const ToolResult check = run("mp3val", {path("joined.mp3")});
        // A file without tags is worth a warning to mp3val; the stream is what counts.
        for (const QByteArray &line : check.out.split('\n'))
            EXPECT_TRUE(!line.contains("WARNING") || line.contains("No supported tags")) << line.toStdString();
        EXPECT_FALSE(check.out.contains("PROBLEM")) << check.out.toStdString();
    }

    // Gapless: the start is the first source's, delay trimmed, and the end the
    // last source's, padding trimmed (the frames near the other sources differ
    // by the decoder's overlap, so a few frames are left out there).
    const QByteArray all = ffmpegDecode(path("joined.mp3"));
    const QByteArray first = ffmpegDecode(path("a.mp3"));
    const QByteArray last = ffmpegDecode(path("c.mp3"));
    const qsizetype margin = 4 * 1152 * 4; // four frames of 16-bit stereo
    ASSERT_GT(first.size(), margin);
    ASSERT_GT(last.size(), margin);
    EXPECT_TRUE(all.left(first.size() - margin) == first.left(first.size() - margin));
    EXPECT_TRUE(all.right(last.size() - margin) == last.right(last.size() - margin));
}

TEST_F(CliCopyJoinTest, SourceAtAnotherRateIsRefused)
{
    ASSERT_TRUE(writeWav(path("48.wav"), tonePcm(48000, 2, 1.0, 9), 48000, 2));
    ASSERT_EQ(run("lame", {"--quiet", "-b", "128", path("48.wav"), path("48.mp3")}).exitCode, 0);
    const ToolResult r = nimbal({"join", "--copy", "-o", path("x.mp3"), path("a.mp3"), path("48.mp3")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("48.mp3\" is 48,000 Hz, the first source 44,100 Hz")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.mp3")));

    // --copy is for MP3 output only.
    const ToolResult wav = nimbal({"join", "--copy", "-o", path("x.wav"), path("a.mp3"), path("b.mp3")});
    EXPECT_EQ(wav.exitCode, 2);
    EXPECT_FALSE(QFile::exists(path("x.wav")));
}

TEST_F(CliCopyJoinTest, SilenceIsWholeSilentFrames)
{
    const ToolResult r =
        nimbal({"join", "--copy", "-s", "1", "--cue", "-o", path("s.mp3"), path("a.mp3"), path("c.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One second is 38.28 frames of 1152 samples: 38 silent frames.
    EXPECT_EQ(packets(path("s.mp3")).size(), packets(path("a.mp3")).size() + 38 + packets(path("c.mp3")).size());
    const QJsonObject verdict = analyse(path("s.mp3"));
    EXPECT_EQ(verdict.value("quality").toString(), QStringLiteral("good"));
    // The silent frames decode to digital silence: a stretch of zero samples
    // as long as they are, less the decoder's overlap on either side.
    const QByteArray all = ffmpegDecode(path("s.mp3"));
    const qsizetype start = (packets(path("a.mp3")).size() * 1152 - 576 - 529 + 1152) * 4;
    const QByteArray zeros(36 * 1152 * 4, '\0');
    EXPECT_TRUE(all.mid(start, zeros.size()) == zeros);
    EXPECT_TRUE(QFile::exists(path("s.cue")));
}

TEST_F(CliCopyJoinTest, TagsAndChaptersGoIntoTheRoomTheJoinKept)
{
    const ToolResult r = nimbal({"join", "--copy", "-s", "0", "--title", "Whole", "--artist", "The Players", "-o",
                                 path("t.mp3"), path("a.mp3"), path("b.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Tags written") && r.out.contains("Chapters written")) << r.out.toStdString();
    const QByteArray tags = ffprobeTags(path("t.mp3"));
    EXPECT_TRUE(tags.contains("\"title\":\"Whole\"") && tags.contains("\"artist\":\"The Players\""))
        << tags.toStdString();
    EXPECT_EQ(ffprobeChapters(path("t.mp3")).size(), 2);
    // Both went into the room the join kept at the head, so the tag ends in
    // the rest of that room (a rewrite makes a tag of its frames alone).
    const QByteArray joined = fileBytes(path("t.mp3"));
    const qsizetype tag = leadingID3v2Size(joined);
    ASSERT_GT(tag, 4096);
    EXPECT_TRUE(joined.mid(tag - 4096, 4096) == QByteArray(4096, '\0'));
    EXPECT_EQ(analyse(path("t.mp3")).value("quality").toString(), QStringLiteral("good"));
}

TEST_F(CliCopyJoinTest, RepairKeepsTheGoodFramesOnly)
{
    // A VBR file with a Xing header that claims twice its frames, 3 KB of
    // garbage, a Layer II frame and a 48 kHz frame in the middle, and a
    // truncated last frame.
    const QByteArray source = fileBytes(path("b.mp3"));
    const QList<Packet> own = packets(path("b.mp3"));
    ASSERT_GT(own.size(), 50);
    QByteArray head = source.left(own[0].pos); // the Xing frame
    const qsizetype xing = head.indexOf("Xing");
    ASSERT_GE(xing, 0);
    const quint32 claimed = 2 * static_cast<quint32>(own.size());
    for (int i = 0; i < 4; ++i)
        head[xing + 8 + i] = char(claimed >> (24 - 8 * i));

    ASSERT_TRUE(writeWav(path("48.wav"), tonePcm(48000, 2, 0.5, 9), 48000, 2));
    ASSERT_EQ(run("lame", {"--quiet", "-b", "128", path("48.wav"), path("48.mp3")}).exitCode, 0);
    const QList<Packet> other = packets(path("48.mp3"));
    ASSERT_TRUE(ffmpegEncode(tonePcm(44100, 2, 0.5, 3), 44100, 2, path("l2.mp2"), {"-c:a", "mp2"}));
    const QList<Packet> layer2 = packets(path("l2.mp2"));
    ASSERT_FALSE(other.isEmpty());
    ASSERT_FALSE(layer2.isEmpty());

    QByteArray garbage(3072, '\0');
    QRandomGenerator random(42);
    for (char &c : garbage)
        c = char(random.bounded(0xFF)); // no 0xFF: no accidental frame sync
    const qsizetype half = own.size() / 2;
    QByteArray damaged = head + frameBytes(source, own, 0, half) + garbage +
                         frameBytes(fileBytes(path("l2.mp2")), layer2, 2, 1) + frameBytes(source, own, half, 10) +
                         frameBytes(fileBytes(path("48.mp3")), other, 2, 1) +
                         frameBytes(source, own, half + 10, own.size() - half - 11);
    const QByteArray lastFrame = frameBytes(source, own, own.size() - 1, 1);
    damaged += lastFrame.left(lastFrame.size() / 2);
    {
        QFile f(path("damaged.mp3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    EXPECT_NE(analyse(path("damaged.mp3")).value("quality").toString(), QStringLiteral("good"));

    const ToolResult r = nimbal({"repair", path("damaged.mp3"), "-o", path("repaired.mp3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Garbage skipped: 3072 bytes")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Foreign frames dropped: 2")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Truncated frames dropped: 1")) << r.out.toStdString();
    EXPECT_EQ(fileBytes(path("damaged.mp3")), damaged); // the original is only read

    const QJsonObject verdict = analyse(path("repaired.mp3"));
    EXPECT_EQ(verdict.value("quality").toString(), QStringLiteral("good")) << QJsonDocument(verdict).toJson().data();
    EXPECT_EQ(verdict.value("syncErrors").toInt(-1), 0);
    EXPECT_TRUE(verdict.value("completeFile").toBool());
    // Every good frame, byte for byte and in order.
    const QList<Packet> repaired = packets(path("repaired.mp3"));
    EXPECT_EQ(repaired.size(), own.size() - 1);
    EXPECT_EQ(sha1(frameBytes(fileBytes(path("repaired.mp3")), repaired, 0, repaired.size())),
              sha1(frameBytes(source, own, 0, own.size() - 1)));

    // The output never replaces the input.
    const ToolResult same = nimbal({"repair", path("damaged.mp3"), "-o", path("damaged.mp3")});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_EQ(fileBytes(path("damaged.mp3")), damaged);
}

} // namespace
