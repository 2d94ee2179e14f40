// The AAC encoder in Encoders/: command lines, WAV input forms, outputs read back
// by independent tools, quality, and what a failure leaves behind.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace testsupport;

// Test tables name only the fields of WavLayout that differ from its defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Full path of the encoder under test, inside the Encoders folder below binDir(); SetUp asserts
// that it is executable, so every test fails at once when it is missing.
QString faac()
{
    return binDir() + QStringLiteral("/Encoders/faac");
}

// How a test WAV header is laid out.
struct WavLayout {
    // Bits per sample; makeWav derives the block alignment and byte rate from it, so 24 or 32
    // still yields a consistent header that the encoder must refuse.
    int bits = 16;
    // Goes into the plain header's format tag, or into the subformat tag when channelMask is set;
    // the failure cases pair 3 with 32 bits for float samples.
    quint16 formatTag = 1;
    // makeWav writes the mask unchanged, so its bit count can differ from the channel count, as
    // one input case needs.
    std::optional<quint32> channelMask; // set: WAVE_FORMAT_EXTENSIBLE with this mask
    // Written without any check against the PCM actually appended, so a case can declare more
    // bytes, fewer bytes, or a partial frame.
    std::optional<quint32> dataSize;    // unset: 0xFFFFFFFF, as a stream of unknown length
    QByteArray chunkBeforeData;         // a whole extra chunk between "fmt " and "data"
    QByteArray afterData;               // bytes appended after the sample data
};

// Builds one RIFF chunk: the four-byte id, the body size as little-endian 32 bits, the body, then
// one zero pad byte when the size is odd, which the size field does not count. For a "LIST" body
// of 301 bytes the size field says 301 and the chunk takes 8 + 301 + 1 = 310 bytes.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray c(id, 4);
    // Grows the id to the eight-byte chunk header; the four new bytes are then overwritten with
    // the size.
    c.resize(8);
    qToLittleEndian<quint32>(static_cast<quint32>(body.size()), c.data() + 4);
    c += body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

// Assembles a WAV image around raw PCM: RIFF header, "fmt " chunk, the optional extra chunk, the
// "data" header and the PCM, then any trailing bytes. Nothing is checked against the PCM, which
// lets the failure and size cases build headers that disagree with their content.
QByteArray makeWav(const QByteArray &pcm, int rate, int channels, const WavLayout &l = {})
{
    // Bytes per sample frame: for 16-bit stereo, 2 * 16 / 8 = 4, so the byte rate at 44.1 kHz is
    // 44100 * 4 = 176400.
    const int blockAlign = channels * l.bits / 8;
    // 16 bytes for the basic format body; 40 when a channel mask is set, adding the 2-byte
    // extension size and the 22 bytes it announces.
    QByteArray fmt(l.channelMask ? 40 : 16, '\0');
    auto *f = reinterpret_cast<uchar *>(fmt.data());
    // 0xFFFE marks the extensible form, in which the real tag moves into the subformat written
    // below.
    qToLittleEndian<quint16>(l.channelMask ? 0xFFFE : l.formatTag, f);
    qToLittleEndian<quint16>(static_cast<quint16>(channels), f + 2);
    qToLittleEndian<quint32>(static_cast<quint32>(rate), f + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(rate * blockAlign), f + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(blockAlign), f + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(l.bits), f + 14);
    // Extension block: size 22, valid bits equal to the container bits, the channel mask, then the
    // subformat, whose first two bytes carry formatTag.
    if (l.channelMask) {
        static const uchar guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        qToLittleEndian<quint16>(22, f + 16);
        qToLittleEndian<quint16>(static_cast<quint16>(l.bits), f + 18);
        qToLittleEndian<quint32>(*l.channelMask, f + 20);
        qToLittleEndian<quint16>(l.formatTag, f + 24);
        // Fills bytes 26 to 39 with the rest of the subformat, copied unchanged.
        memcpy(f + 26, guidTail, sizeof guidTail);
    }
    QByteArray data("data\0\0\0\0", 8);
    // Without a dataSize the field holds 0xFFFFFFFF; every test that leaves it unset still expects
    // the full PCM length back.
    qToLittleEndian<quint32>(l.dataSize.value_or(0xFFFFFFFFu), data.data() + 4);
    // The RIFF size is always 0xFFFFFFFF here, whatever follows; the cases vary only the data
    // chunk's size.
    QByteArray wav("RIFF\xFF\xFF\xFF\xFFWAVE", 12);
    // On-disk order: header, "fmt ", any extra chunk, "data" header, PCM, trailing bytes;
    // chunkBeforeData must already be a whole chunk, such as chunk() returns.
    wav += chunk("fmt ", fmt) + l.chunkBeforeData + data + pcm + l.afterData;
    return wav;
}

// Deterministic white noise, independent per channel: a signal that needs the
// bits a quality setting allows (a pure tone would not).
QByteArray noisePcm(int rate, int channels, double seconds)
{
    // Total samples over all channels: 8 s of stereo at 44100 Hz gives 352800 * 2 = 705600
    // samples, so 1411200 bytes.
    const qint64 samples = std::llround(rate * seconds) * channels;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    quint32 state = 12345;
    for (qint64 i = 0; i < samples; ++i) {
        // A linear congruential step from the fixed seed 12345, so every run produces the same
        // bytes and the bitrate bounds stay repeatable.
        state = state * 1664525u + 1013904223u;
        // The top 16 bits (0 to 65535) divided by 4 give 0 to 16383, and subtracting 8192 gives
        // -8192 to 8191, a quarter of full scale, so no sample clips. Channels are interleaved,
        // each sample taking the next value of the one sequence.
        qToLittleEndian<qint16>(static_cast<qint16>(static_cast<int>(state >> 16) / 4 - 8192), pcm.data() + 2 * i);
    }
    return pcm;
}

// Runs the encoder with args, feeds input on standard input and collects both output streams. When
// the process does not start or outlives timeoutMs, the ToolResult comes back default-constructed
// with no output captured; a timed-out process is killed first.
ToolResult runFaac(const QStringList &args, const QByteArray &input = {}, int timeoutMs = 120000)
{
    ToolResult r;
    QProcess p;
    p.start(faac(), args);
    if (!p.waitForStarted())
        return r;
    // The whole input is queued before waiting, and closing the write channel gives the encoder
    // end of file; without it an encoder reading standard input would wait until the timeout.
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits again after kill so the process has ended before the QProcess is destroyed.
        p.waitForFinished();
        return r;
    }
    // A crash or death by signal is reported as -1, apart from the 0, 1 and 2 the tests expect of
    // a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString probe(const QString &path, const QString &entries)
{
    const ToolResult r = run(QStringLiteral("ffprobe"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                              QStringLiteral("a:0"), QStringLiteral("-show_entries"), entries, QStringLiteral("-of"),
                              QStringLiteral("default=nw=1:nk=1"), path});
    return QString::fromUtf8(r.out).trimmed();
}

// Seconds of audio a decoder gets out of the file (an ADTS stream carries no
// length, so ffprobe can only estimate it; decoding counts).
double decodedSeconds(const QString &path, int rate, int channels)
{
    // Counts decoded bytes as 16-bit samples: 3 s of 44.1 kHz stereo decodes to 529200 bytes, and
    // 529200 / (2 * 2 * 44100) = 3.0.
    return static_cast<double>(ffmpegDecode(path).size()) / (2.0 * channels * rate);
}

bool isMp4(const QString &path)
{
    QFile f(path);
    // An MP4 file starts with a box whose type, bytes 4 to 7, is "ftyp"; an ADTS stream does not,
    // and a file that cannot be opened counts as not MP4.
    return f.open(QIODevice::ReadOnly) && f.read(8).mid(4) == "ftyp";
}

// The channel count of the file's "mp4a" sample entry, which MP4 readers show.
int sampleEntryChannels(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    const qsizetype mp4a = all.indexOf("mp4a");
    // From the start of "mp4a" the sample entry holds 4 type bytes, 6 reserved, 2 of data
    // reference index and 8 more reserved, so the big-endian channel count sits at offset 20.
    // Returns -1 when the file cannot be read, no "mp4a" is found, or the two-byte field would run
    // past the end.
    return mp4a < 0 || mp4a + 22 > all.size() ? -1 : qFromBigEndian<quint16>(all.constData() + mp4a + 20);
}

QStringList filesIn(const QString &dir)
{
    // Hidden files are listed too, so a dot-named temporary still shows up in the leftover checks;
    // names are sorted to match the sorted expected lists.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A python3 that has mutagen, or empty.
QString pythonWithMutagen()
{
    // The python3 found on the PATH is tried first, then the system one; the probe is an import of
    // mutagen.mp4, so an interpreter without that module is passed over.
    for (const QString &py : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        if (run(py, {QStringLiteral("-c"), QStringLiteral("import mutagen.mp4")}).exitCode == 0)
            return py;
    }
    return {};
}

class Faac : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An assertion in SetUp ends the test before its body, so a missing encoder, ffprobe or
        // temporary folder shows as one clear failure.
        ASSERT_TRUE(QFileInfo(faac()).isExecutable()) << faac().toStdString();
        ASSERT_TRUE(haveTool(QStringLiteral("ffprobe")));
        ASSERT_TRUE(dir.isValid());
    }
    // Each test gets its own QTemporaryDir, removed with the fixture, so file names can repeat
    // across tests and the leftover checks see only this test's files.
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(Faac, CommandLinesOfTheJoinAndCustomForms)
{
    const int rate = 44100;
    const double seconds = 3.0;
    // The same tone reaches the encoder two ways, as a WAV stream on standard input and as in.wav
    // for the cases that name IN; the stream is sent in every case.
    const QByteArray stream = makeWav(tonePcm(rate, 2, seconds), rate, 2);
    ASSERT_TRUE(writeWav(path(QStringLiteral("in.wav")), tonePcm(rate, 2, seconds), rate, 2));

    struct Case {
        QString dest;
        QStringList args; // DEST stands for the destination, IN for the WAV file
        bool mp4;
    };
    // Expected form per destination: .aac gives ADTS unless -w is given; .mp4, .m4a and .m4b give
    // MP4. Quality comes as "-q 100", as "-q150" joined, or not at all.
    const QList<Case> cases = {
        {QStringLiteral("a.aac"),
         {QStringLiteral("-q"), QStringLiteral("100"), QStringLiteral("-o"), QStringLiteral("DEST"),
          QStringLiteral("-")},
         false},
        {QStringLiteral("b.mp4"),
         {QStringLiteral("-q"), QStringLiteral("100"), QStringLiteral("-w"), QStringLiteral("-o"),
          QStringLiteral("DEST"), QStringLiteral("-")},
         true},
        {QStringLiteral("c.m4a"),
         {QStringLiteral("-q"), QStringLiteral("100"), QStringLiteral("-w"), QStringLiteral("-o"),
          QStringLiteral("DEST"), QStringLiteral("-")},
         true},
        // custom text first, then the destination without -o
        {QStringLiteral("d e.aac"),
         {QStringLiteral("-q"), QStringLiteral("150"), QStringLiteral("DEST"), QStringLiteral("-")},
         false},
        {QStringLiteral("f.m4a"), {QStringLiteral("-q150"), QStringLiteral("DEST"), QStringLiteral("-")}, true},
        {QStringLiteral("g.m4b"), {QStringLiteral("DEST"), QStringLiteral("-")}, true},
        // -w wraps whatever the name; a WAV file instead of standard input
        {QStringLiteral("h.aac"),
         {QStringLiteral("-w"), QStringLiteral("-o"), QStringLiteral("DEST"), QStringLiteral("IN")},
         true},
        {QStringLiteral("x:y.aac"), {QStringLiteral("--"), QStringLiteral("DEST"), QStringLiteral("IN")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString() + " -> " + c.dest.toStdString());
        const QString dest = path(c.dest);
        QStringList args = c.args;
        // DEST is replaced before IN, each as a substring anywhere within every argument.
        args.replaceInStrings(QStringLiteral("DEST"), dest)
            .replaceInStrings(QStringLiteral("IN"), path(QStringLiteral("in.wav")));
        const ToolResult r = runFaac(args, stream);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ffprobeCodec(dest), QStringLiteral("aac"));
        EXPECT_EQ(isMp4(dest), c.mp4);
        // Decoding counts what a player gets, so both forms must come within 0.1 s of 3 s.
        EXPECT_NEAR(decodedSeconds(dest, rate, 2), seconds, 0.1);
        if (c.mp4) // the container knows the exact length, priming removed
            EXPECT_NEAR(ffprobeDuration(dest), seconds, 0.01);
        else
            EXPECT_NEAR(ffprobeDuration(dest), seconds, 0.25); // estimated from the bitrate
    }
    // Every destination plus in.wav and nothing else, sorted to match the order filesIn returns.
    QStringList expected = {QStringLiteral("in.wav")};
    for (const Case &c : cases)
        expected << c.dest;
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected); // no temporary files left
}

TEST_F(Faac, WithoutADestinationTheInputNameIsUsed)
{
    ASSERT_TRUE(writeWav(path(QStringLiteral("song.wav")), tonePcm(44100, 2, 1.0), 44100, 2));
    // Only an input file is named: the output takes its base name, .aac for ADTS, and .m4a when -w
    // asks for MP4.
    ASSERT_EQ(runFaac({path(QStringLiteral("song.wav"))}).exitCode, 0);
    ASSERT_EQ(runFaac({QStringLiteral("-w"), path(QStringLiteral("song.wav"))}).exitCode, 0);
    EXPECT_EQ(ffprobeCodec(path(QStringLiteral("song.aac"))), QStringLiteral("aac"));
    EXPECT_TRUE(isMp4(path(QStringLiteral("song.m4a"))));
}

TEST_F(Faac, InputFormats)
{
    struct Case {
        const char *name;
        int rate;
        int channels;
        WavLayout layout;
    };
    // Each row encodes 2 s of tone to out.m4a, which every row overwrites; the output's rate,
    // stream channel count and sample-entry channel count must equal the input's.
    const QList<Case> cases = {
        {"mono 44.1 kHz", 44100, 1, {}},
        {"stereo 48 kHz", 48000, 2, {}},
        {"mono 8 kHz", 8000, 1, {}},
        {"5.1 extensible", 48000, 6, {.channelMask = 0x3F}},
        {"extensible mask of another count", 44100, 2, {.channelMask = 0x3F}},
        {"8 channels", 44100, 8, {}},
        {"unknown chunk before the data", 22050, 2, {.chunkBeforeData = chunk("LIST", QByteArray(301, 'x'))}},
        {"RIFF and data sizes 0", 32000, 2, {.dataSize = 0u}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = 2.0;
        const QString dest = path(QStringLiteral("out.m4a"));
        const ToolResult r = runFaac({QStringLiteral("-o"), dest, QStringLiteral("-")},
                                     makeWav(tonePcm(c.rate, c.channels, seconds), c.rate, c.channels, c.layout));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ffprobeCodec(dest), QStringLiteral("aac"));
        EXPECT_EQ(probe(dest, QStringLiteral("stream=sample_rate")).toInt(), c.rate);
        EXPECT_EQ(probe(dest, QStringLiteral("stream=channels")).toInt(), c.channels);
        EXPECT_EQ(sampleEntryChannels(dest), c.channels);
        // The MP4 container records the exact length, hence the tight 0.01 s bound.
        EXPECT_NEAR(ffprobeDuration(dest), seconds, 0.01);
    }
}

TEST_F(Faac, ARealDataSizeBoundsTheData)
{
    const int rate = 44100;
    // 2 s of 16-bit stereo at 44100 Hz: 44100 * 2 * 2 * 2 = 352800 bytes.
    const QByteArray pcm = tonePcm(rate, 2, 2.0);
    struct Case {
        const char *name;
        WavLayout layout;
        double seconds;
    };
    // With 352800 bytes of PCM: the trailing chunk holds 176400 bytes, exactly 1 s, so reading it
    // as samples would give 3 s; the short case declares twice the real size yet only 2 s arrive;
    // 176401 bytes are 44100 whole 4-byte frames plus one byte, so 1.0 s is expected.
    const QList<Case> cases = {
        // a file with a chunk after the data: that chunk is not audio
        {"trailing chunk",
         {.dataSize = static_cast<quint32>(pcm.size()), .afterData = chunk("LIST", QByteArray(rate * 4, 'z'))},
         2.0},
        // a file cut short: what is there is encoded
        {"short data", {.dataSize = static_cast<quint32>(pcm.size() * 2)}, 2.0},
        // a size in the middle of a frame: the partial frame is dropped
        {"half of the data", {.dataSize = static_cast<quint32>(pcm.size() / 2 + 1)}, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = path(QStringLiteral("out.mp4"));
        const ToolResult r =
            runFaac({QStringLiteral("-o"), dest, QStringLiteral("-")}, makeWav(pcm, rate, 2, c.layout));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Each case overwrites out.mp4; the container's duration is held to 0.01 s.
        EXPECT_NEAR(ffprobeDuration(dest), c.seconds, 0.01);
    }
}

TEST_F(Faac, QualityAndBitrateSetTheAverageBitrate)
{
    // Stereo noise; the expected ranges are the ones the settings dialog shows.
    const QByteArray wav = makeWav(noisePcm(44100, 2, 8.0), 44100, 2);
    struct Case {
        QStringList option;
        int minKbps;
        int maxKbps;
    };
    // Bounds in kbps per setting: quality values from 10 to 500, then one -b case; eight seconds
    // of noise give enough frames for a steady average.
    const QList<Case> cases = {
        {{QStringLiteral("-q"), QStringLiteral("10")}, 25, 35},
        {{QStringLiteral("-q"), QStringLiteral("50")}, 65, 75},
        {{QStringLiteral("-q"), QStringLiteral("100")}, 120, 145},
        {{QStringLiteral("-q"), QStringLiteral("150")}, 175, 205},
        {{QStringLiteral("-q"), QStringLiteral("200")}, 200, 230},
        {{QStringLiteral("-q"), QStringLiteral("300")}, 235, 270},
        {{QStringLiteral("-q"), QStringLiteral("500")}, 285, 320},
        {{QStringLiteral("-b"), QStringLiteral("48")}, 86, 106},
    };
    // Starts at 0 so the first quality case only needs a positive rate; each later -q case must
    // exceed the one before.
    double previous = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option.join(QLatin1Char(' ')).toStdString());
        const QString dest = path(QStringLiteral("q.mp4"));
        const ToolResult r = runFaac(c.option + QStringList{QStringLiteral("-o"), dest, QStringLiteral("-")}, wav);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // ffprobe reports bits per second; dividing by 1000 gives kbps, and empty output becomes
        // 0, which fails the lower bound.
        const double kbps = probe(dest, QStringLiteral("stream=bit_rate")).toDouble() / 1000.0;
        EXPECT_GE(kbps, c.minKbps);
        EXPECT_LE(kbps, c.maxKbps);
        // Only -q cases take part in the ordering; the -b 48 case is checked against its range
        // alone.
        if (c.option.first() == QStringLiteral("-q")) {
            EXPECT_GT(kbps, previous);
            previous = kbps;
        }
    }
}

TEST_F(Faac, BadInputLeavesTheDestinationAlone)
{
    // One second of valid stereo, used to cut headers from and for the missing-folder case.
    const QByteArray good = makeWav(tonePcm(44100, 2, 1.0), 44100, 2);
    struct Case {
        const char *name;
        QByteArray input;
    };
    // good.left(30) stops inside the 24-byte "fmt " chunk that ends at 12 + 24 = 36, and
    // good.left(36) ends exactly where "data" would begin. 3000 bytes of 24-bit stereo are 500
    // frames of 6 bytes. 9 channels is one more than the 8 that InputFormats encodes.
    const QList<Case> cases = {
        {"empty", {}},
        {"not a WAV", QByteArray("ID3\x03\x00 this is no wave file at all, just text").repeated(20)},
        {"truncated header", good.left(30)},
        {"header without data chunk", good.left(36)},
        {"24-bit", makeWav(QByteArray(3000, '\0'), 44100, 2, {.bits = 24})},
        {"float samples", makeWav(QByteArray(4000, '\0'), 44100, 2, {.bits = 32, .formatTag = 3})},
        {"extensible float",
         makeWav(QByteArray(4000, '\0'), 44100, 2, {.bits = 32, .formatTag = 3, .channelMask = 3u})},
        {"unsupported rate", makeWav(tonePcm(44000, 2, 1.0), 44000, 2)},
        {"9 channels", makeWav(tonePcm(44100, 9, 0.2), 44100, 9)},
        {"data before fmt", QByteArray("RIFF\xFF\xFF\xFF\xFFWAVEdata\xFF\xFF\xFF\xFF", 20) + QByteArray(1000, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad input is tried against an existing ADTS name and an existing MP4 name, so both
        // output paths must leave an old file untouched.
        for (const QString &name : {QStringLiteral("old.aac"), QStringLiteral("old.m4a")}) {
            const QString dest = path(name);
            QFile f(dest);
            // Eight bytes of earlier content that a failed run must neither truncate nor replace.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("previous") == 8);
            f.close();
            const ToolResult r = runFaac({QStringLiteral("-o"), dest, QStringLiteral("-")}, c.input);
            // Exit code 2 for bad input, apart from 1 for bad arguments in
            // BadArgumentsShowTheUsage.
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_FALSE(r.err.isEmpty());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("previous"));
            // Only the old file may remain, so any temporary the encoder made has to be gone.
            EXPECT_EQ(filesIn(dir.path()), QStringList{name});
            // Removed so the next name and case start from an empty folder.
            f.remove();
        }
    }
    // An input file that is not there, a destination folder that is not there.
    EXPECT_EQ(
        runFaac({QStringLiteral("-o"), path(QStringLiteral("x.aac")), path(QStringLiteral("missing.wav"))}).exitCode,
        2);
    // A destination inside a missing folder fails even with good input, and neither failure may
    // create a file.
    EXPECT_EQ(runFaac({QStringLiteral("-o"), path(QStringLiteral("no/x.aac")), QStringLiteral("-")}, good).exitCode, 2);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST_F(Faac, BadArgumentsShowTheUsage)
{
    const QString dest = path(QStringLiteral("x.aac"));
    // Rejected in order: no arguments, only "-", an unknown option, quality 5 and 501 (10 and 500
    // pass in the bitrate test), a quality that is not a number, -q with nothing after it, a
    // second destination, and "-" as destination.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("-")},
        {QStringLiteral("-x"), QStringLiteral("-o"), dest, QStringLiteral("-")},
        {QStringLiteral("-q"), QStringLiteral("5"), QStringLiteral("-o"), dest, QStringLiteral("-")},
        {QStringLiteral("-q"), QStringLiteral("501"), QStringLiteral("-o"), dest, QStringLiteral("-")},
        {QStringLiteral("-q"), QStringLiteral("high"), QStringLiteral("-o"), dest, QStringLiteral("-")},
        {QStringLiteral("-o"), dest, QStringLiteral("-q")},
        {QStringLiteral("-o"), dest, path(QStringLiteral("y.aac")), QStringLiteral("-")},
        {QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolResult r = runFaac(args, makeWav(tonePcm(44100, 2, 0.5), 44100, 2));
        // Exit code 1 with the usage text on standard error for each; no case may create x.aac or
        // any other file.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Usage: faac")) << r.err.toStdString();
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    // --help prints the usage on standard output and succeeds, unlike the error path.
    const ToolResult help = runFaac({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: faac"));
}

TEST_F(Faac, StoppedBySignalLeavesNoFile)
{
    const QString dest = path(QStringLiteral("x.m4a"));
    QProcess p;
    p.start(faac(), {QStringLiteral("-o"), dest, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForStarted());
    p.write(makeWav(noisePcm(44100, 2, 2.0), 44100, 2));
    // Waits until the whole 2 s WAV has been handed to the process, so the encoder has a header
    // and samples before the polling starts.
    ASSERT_TRUE(p.waitForBytesWritten(10000));
    // Standard input stays open: the encoder waits for more.
    for (int i = 0; i < 100 && filesIn(dir.path()).isEmpty(); ++i)
        QThread::msleep(20);
    // The loop above polls at most 100 times 20 ms, 2 s in all, for that file to appear.
    EXPECT_FALSE(filesIn(dir.path()).isEmpty()); // the temporary file
    // QProcess::terminate sends SIGTERM on Unix; the crash exit expected next means the process
    // ended by the signal rather than returning.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    // The temporary is gone after the signal, and no destination was made.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST_F(Faac, Mp4KeepsRoomForTagsAndOtherReadersAgree)
{
    const QString dest = path(QStringLiteral("t.m4a"));
    ASSERT_EQ(runFaac({QStringLiteral("-q"), QStringLiteral("100"), QStringLiteral("-w"), QStringLiteral("-o"), dest,
                       QStringLiteral("-")},
                      makeWav(tonePcm(48000, 1, 4.0), 48000, 1))
                  .exitCode,
              0);
    // The movie atom comes last and ends in udta > free of 2048 bytes.
    QFile f(dest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The four bytes before the last "moov" are that box's big-endian size; when it equals the
    // bytes left in the file, moov is the last box.
    const qsizetype moov = all.lastIndexOf("moov") - 4;
    ASSERT_GT(moov, 0);
    EXPECT_EQ(qFromBigEndian<quint32>(all.constData() + moov), all.size() - moov);
    // 0x808 = 2056 is a "udta" box holding a "free" box of 0x800 = 2048 bytes: 8 of header and the
    // 2040 zeros checked next.
    EXPECT_EQ(all.right(2056).left(16), QByteArray("\x00\x00\x08\x08udta\x00\x00\x08\x00"
                                                   "free",
                                                   16));
    EXPECT_EQ(all.right(2040), QByteArray(2040, '\0'));
    // The encoder writes no metadata list, so the title read later can only come from mutagen.
    EXPECT_EQ(all.indexOf("ilst"), -1); // no tags of our own

    // The rest needs mutagen; without it the test is skipped after the layout checks have already
    // run.
    const QString py = pythonWithMutagen();
    if (py.isEmpty())
        GTEST_SKIP() << "python3 with mutagen is not installed";
    // The script prints codec, channels, rate and length rounded to 0.1 s, then sets the MP4 title
    // item ("\xa9nam" once Python reads the escaped C++ text) and saves the file in place.
    const ToolResult r =
        run(py, {QStringLiteral("-c"),
                 QStringLiteral("import sys, mutagen.mp4 as m\n"
                                "f = m.MP4(sys.argv[1])\n"
                                "print(f.info.codec, f.info.channels, f.info.sample_rate, round(f.info.length, 1))\n"
                                "f['\\xa9nam'] = ['Joined']\n"
                                "f.save()\n"),
                 dest});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QByteArray("mp4a.40.2 1 48000 4.0"));
    // ffprobe reading the title mutagen wrote, and the same 4.0 s duration, shows the two tools
    // agree on the edited file.
    EXPECT_EQ(probe(dest, QStringLiteral("format_tags=title")), QStringLiteral("Joined"));
    EXPECT_NEAR(ffprobeDuration(dest), 4.0, 0.01);
}

} // namespace
