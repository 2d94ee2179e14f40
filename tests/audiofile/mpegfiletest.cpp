// The MPEG properties reader: frame search, Xing/VBRI, encoder identification,
// bitrate and duration, on hand-made streams and on files made by lame.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/mpeg/vexaaudiofilempegfile.h"
#include "audiofile/vexaaudiofile.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

namespace {

// Loads the reader from a QBuffer over a copy of the bytes, since QBuffer needs a non-const array,
// with no file name and the search starting at offset. The buffer lives only for this call, so
// every result read afterwards must already be held by the reader.
void load(TVexaAudioFileMPEGFile &reader, const QByteArray &data, qint64 offset = 0)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    reader.LoadFromStream(buffer, QString(), offset);
}

// Concatenates count identical frames built from one layout; a count of 0 gives an empty array.
QByteArray frames(const FrameSpec &layout, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame(layout);
    return out;
}

} // namespace

TEST(MPEGFile, XingHeaderGivesFrameCountDurationAndVBR)
{
    const FrameSpec layout; // MPEG 1 Layer III, 44100 Hz, 128 kbit/s
    TVexaAudioFileMPEGFile reader;
    // The Xing frame claims 1000 frames and 1000 * 417 bytes, far more than the 21 frames really
    // there, so the duration and bitrate expected below can only come from the header's counts.
    load(reader, xingFrame(layout, 1000, 1000 * 417, "") + frames(layout, 20));
    ASSERT_TRUE(reader.Exists());
    EXPECT_EQ(reader.Duration(), 26u); // 1000 * 1152 / 44100 = 26.12
    EXPECT_TRUE(reader.IsVBR());
    EXPECT_EQ(reader.Bitrate(), 128u); // (417 - 0) * 44100 / 144 / 1000 = 127.7
    EXPECT_EQ(reader.Version(), QStringLiteral("MPEG 1 (Layer III)"));
    EXPECT_EQ(reader.SampleRate(), 44100u);
    EXPECT_EQ(reader.Channels(), 1); // the channel-mode index (joint stereo)
    EXPECT_EQ(reader.BitsPerSample(), 16u);
    EXPECT_EQ(reader.GetFileType(), QStringLiteral("MPEG"));
}

TEST(MPEGFile, ConstantBitrateDurationCountsFromTheTagToTheEnd)
{
    const FrameSpec layout;
    // With the tag taken as the 1000 bytes that the offset below skips, 2390 frames of 417 bytes
    // end at 997,630. Zeros pad the data to exactly 1,000,000 bytes, so the duration counts
    // 999,000 bytes at the header's 128 kbit/s.
    QByteArray data = id3v2Tag(1000) + frames(layout, 2390);
    data += QByteArray(1000000 - data.size(), '\0');
    TVexaAudioFileMPEGFile reader;
    load(reader, data, 1000);
    ASSERT_TRUE(reader.Exists());
    // Position 0 is expected for the first frame, which starts exactly at the offset passed to
    // load.
    EXPECT_EQ(reader.Frame().Position, 0);
    EXPECT_EQ(reader.Duration(), 62u); // 999,000 * 8 / 128 / 1000 = 62.4
    EXPECT_EQ(reader.Bitrate(), 128u);
    EXPECT_FALSE(reader.IsVBR());
    // FileSize is the whole buffer with the tag, while the duration above leaves the tag out.
    EXPECT_EQ(reader.FileSize(), 1000000);
}

TEST(MPEGFile, DurationRoundsHalvesToEven)
{
    // 62,500 bytes at 8 kbit/s (MPEG 2 Layer III, 22050 Hz) last exactly 62.5 s,
    // which rounds to the even 62.
    FrameSpec layout;
    // Version code 2 with bitrate index 1 selects MPEG 2 Layer III at 8 kbit/s, which the Bitrate
    // check below confirms.
    layout.version = 2;
    layout.bitrateIndex = 1;
    QByteArray data = frames(layout, 1);
    data += frames(layout, 1);
    data += QByteArray(62500 - data.size(), '\0');
    TVexaAudioFileMPEGFile reader;
    load(reader, data);
    ASSERT_TRUE(reader.Exists());
    EXPECT_EQ(reader.Bitrate(), 8u);
    EXPECT_EQ(reader.Duration(), 62u);
}

TEST(MPEGFile, ZerosAfterTheTagAreSkipped)
{
    const FrameSpec layout;
    // The second run, 16384 * 9 + 100 = 147,556 zero bytes, is far longer than the first and no
    // multiple of 16384, so both a short and a long stretch of zeros must be passed over before
    // the frames.
    for (int zeros : {20000, 16384 * 9 + 100}) {
        TVexaAudioFileMPEGFile reader;
        load(reader, id3v2Tag(200) + QByteArray(zeros, '\0') + frames(layout, 12), 200);
        EXPECT_TRUE(reader.Exists()) << zeros;
        EXPECT_EQ(reader.Frame().Position, 0) << zeros;
    }
}

TEST(MPEGFile, HeaderWithoutFollowingFrameIsSkippedUnlessZerosFollowIt)
{
    const FrameSpec layout;
    // A lone header followed by 60 filler bytes, 64 bytes in all. No frame starts where its
    // 417-byte frame would end, so the search goes on and finds the real frames at 64.
    const QByteArray stray = frameHeader(layout) + QByteArray(60, 'x');
    TVexaAudioFileMPEGFile reader;
    load(reader, stray + frames(layout, 10));
    ASSERT_TRUE(reader.Exists());
    EXPECT_EQ(reader.Frame().Position, 64);

    // Six zero bytes right behind the same header make the reader take it as the first frame, at
    // 0, and flag it as Xing, although the next frame still does not start where its length says.
    const QByteArray zeroed = frameHeader(layout) + QByteArray(6, '\0') + QByteArray(60, 'x');
    load(reader, zeroed + frames(layout, 10));
    ASSERT_TRUE(reader.Exists());
    EXPECT_EQ(reader.Frame().Position, 0);
    EXPECT_TRUE(reader.Frame().Xing);
}

TEST(MPEGFile, HeadersThatAreNotRecognised)
{
    // Returns a default FrameSpec with one field changed by the given lambda, so each case below
    // differs from a valid layout in a single field.
    const auto with = [](auto change) {
        FrameSpec s;
        change(s);
        return s;
    };
    const struct {
        const char *name;
        FrameSpec layout;
    } cases[] = {
        {"free format", with([](FrameSpec &s) { s.bitrateIndex = 0; })},
        {"bad bitrate", with([](FrameSpec &s) { s.bitrateIndex = 15; })},
        {"reserved version", with([](FrameSpec &s) { s.version = 1; })},
        {"reserved layer", with([](FrameSpec &s) { s.layer = 0; })},
        {"reserved rate", with([](FrameSpec &s) { s.sampleRateIndex = 3; })},
    };
    for (const auto &c : cases) {
        QByteArray data;
        // Each 4-byte header plus 413 filler bytes is 417 bytes, the length of a default frame, so
        // every header sits where the one before would end. The reader must reject them for the
        // changed field alone.
        for (int i = 0; i < 20; ++i)
            data += frameHeader(c.layout) + QByteArray(413, 'U');
        TVexaAudioFileMPEGFile reader;
        load(reader, data);
        EXPECT_FALSE(reader.Exists()) << c.name;
        EXPECT_EQ(reader.Duration(), 0u) << c.name;
    }
}

TEST(MPEGFile, EncoderIdentification)
{
    const FrameSpec layout;
    const struct {
        QByteArray stream;
        const char *profile;
    } cases[] = {
        {xingFrame(layout, 100, 41700, "LAME3.98") + frames(layout, 5), "LAME 3.98"},
        {xingFrame(layout, 100, 41700, "LAME3.100") + frames(layout, 5), "LAME 3.100"},
        {xingFrame(layout, 100, 41700, "LAME3.99r") + frames(layout, 5), "LAME 3.99"},
        {xingFrame(layout, 100, 41700, "LAME") + frames(layout, 5), "LAME"},
        {xingFrame(layout, 100, 41700, "GOGO") + frames(layout, 5), "GoGo"},
        {xingFrame(layout, 100, 41700, "") + frames(layout, 5), "Xing"},
        {vbriFrame(layout, 100, 41700) + frames(layout, 5), "FhG"},
        // Constant bitrate with the encoder's mark near the end of the file.
        {frames(layout, 10) + "LAME3.99.5" + QByteArray(200, 'U'), "LAME 3.99"},
        {frames(layout, 10) + "LAME3.100" + QByteArray(200, 'U'), "LAME 3.100"},
        {frames(layout, 10) + "GOGO" + QByteArray(200, 'U'), "GoGo"},
    };
    // The Xing cases show how the encoder string is shortened. The minor version is kept with up
    // to three digits, and a trailing letter or a further dotted part is dropped. A bare "LAME"
    // stays as it is, an empty string names Xing itself and a VBRI header names FhG. In the last
    // three cases the mark sits in plain data behind constant-bitrate frames.
    for (const auto &c : cases) {
        TVexaAudioFileMPEGFile reader;
        load(reader, c.stream);
        ASSERT_TRUE(reader.Exists()) << c.profile;
        EXPECT_EQ(reader.ProfileName(), QString::fromLatin1(c.profile));
    }

    // A VBRI header counts as VBR with its own frame count.
    TVexaAudioFileMPEGFile reader;
    // 1000 frames in the VBRI header give the same 1000 * 1152 / 44100 = 26.12 s as the Xing case
    // at the top, whatever the five real frames behind it hold.
    load(reader, vbriFrame(layout, 1000, 417000) + frames(layout, 5));
    EXPECT_TRUE(reader.IsVBR());
    EXPECT_EQ(reader.Duration(), 26u);
}

TEST(MPEGFile, OtherVersionsAndLayers)
{
    const struct {
        FrameSpec layout;
        const char *version;
        quint32 rate;
        quint32 bitrate;
    } cases[] = {
        {{2, 1, 8, 0}, "MPEG 2 (Layer III)", 22050, 64},
        {{0, 1, 8, 2}, "MPEG 2.5 (Layer III)", 8000, 64},
        {{3, 2, 10, 1}, "MPEG 1 (Layer II)", 48000, 192},
        {{3, 3, 4, 2}, "MPEG 1 (Layer I)", 32000, 128},
    };
    // Each layout holds the raw header codes for version, layer, bitrate index and sample-rate
    // index. For instance {3, 2, 10, 1} is MPEG 1, Layer II, bitrate index 10 (192 kbit/s) and
    // rate index 1 (48000 Hz) in the MPEG audio tables.
    for (const auto &c : cases) {
        TVexaAudioFileMPEGFile reader;
        load(reader, frames(c.layout, 8));
        ASSERT_TRUE(reader.Exists()) << c.version;
        EXPECT_EQ(reader.Version(), QString::fromLatin1(c.version));
        EXPECT_EQ(reader.SampleRate(), c.rate);
        EXPECT_EQ(reader.Bitrate(), c.bitrate);
    }
}

TEST(MPEGFile, GarbageNeverCrashes)
{
    // A fixed seed makes every run feed the same random inputs, so a failure can be repeated.
    QRandomGenerator random(7);
    QList<QByteArray> inputs = {QByteArray(), QByteArray(3, char(0xFF)), frameHeader(FrameSpec()),
                                QByteArray(100000, char(0xFF)), QByteArray(200000, '\0')};
    for (int i = 0; i < 30; ++i) {
        QByteArray b(int(random.bounded(1, 9000)), '\0');
        for (char &c : b)
            c = char(random.bounded(256));
        // Every third random buffer gets a valid header every 50 to 499 bytes. The bound b.size()
        // - 4 keeps each 4-byte replacement inside the buffer and leaves buffers of four bytes or
        // fewer untouched.
        if (i % 3 == 0) // sprinkle plausible headers
            for (int k = 0; k < b.size() - 4; k += int(random.bounded(50, 500)))
                b.replace(k, 4, frameHeader(FrameSpec()));
        inputs << b;
    }
    // A Xing header cut off at the end of the data, and a huge frame count.
    inputs << xingFrame(FrameSpec(), 1000, 100, "LAME3.99").left(60)
           << xingFrame(FrameSpec(), 0x7FFFFFFF, 1, "LAME3.99") + frames(FrameSpec(), 3)
           << xingFrame(FrameSpec(), 1, -5, "") + frames(FrameSpec(), 3);
    // Each input is read from its start, from byte 10, from its end and from 100 bytes past its
    // end. Only a reader that finds nothing has its duration checked, and that duration must then
    // be 0.
    for (const QByteArray &input : inputs)
        for (qint64 offset : {qint64(0), qint64(10), qint64(input.size()), qint64(input.size()) + 100}) {
            TVexaAudioFileMPEGFile reader;
            load(reader, input, offset);
            if (!reader.Exists()) {
                EXPECT_EQ(reader.Duration(), 0u);
            }
        }
}

// Files made by lame: the same duration as ffprobe within the rounding of whole
// seconds, the bitrate the encoder was asked for.
TEST(MPEGFile, LameFilesAgreeWithAnIndependentReader)
{
    if (!testsupport::haveTool(QStringLiteral("lame")) || !testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "lame or ffprobe is not installed";
    QTemporaryDir dir;
    const struct {
        QStringList args;
        int rate;
        int channels;
        double seconds;
        bool vbr;
        int bitrate; // 0: not checked exactly
    } cases[] = {
        {{QStringLiteral("-b"), QStringLiteral("128")}, 44100, 2, 7.3, false, 128},
        {{QStringLiteral("-b"), QStringLiteral("64"), QStringLiteral("-m"), QStringLiteral("m")},
         22050,
         1,
         5.6,
         false,
         64},
        {{QStringLiteral("-b"), QStringLiteral("32")}, 8000, 1, 4.2, false, 32},
        {{QStringLiteral("-V"), QStringLiteral("2")}, 44100, 2, 6.4, true, 0},
        {{QStringLiteral("--abr"), QStringLiteral("96"), QStringLiteral("--resample"), QStringLiteral("48")},
         48000,
         2,
         3.5,
         true,
         0},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("t%1.mp3").arg(n++));
        // lame encodes the tone with the case's arguments, rate and channels into its own numbered
        // file in the temporary folder.
        ASSERT_TRUE(lameMp3(path, c.args, c.seconds, c.rate, c.channels));
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(path));
        // The MPEG reader checked here is the one the general audio file made while loading the
        // path, not a separate load.
        const TVexaAudioFileMPEGFile *mpeg = audio.MPEGObject();
        ASSERT_TRUE(mpeg->Exists()) << path.toStdString();
        const double probed = testsupport::ffprobeDuration(path);
        // Duration is in whole seconds, so rounding alone can put it up to 0.5 away from ffprobe's
        // exact value; 0.6 leaves a little room on top.
        EXPECT_LE(std::fabs(mpeg->Duration() - probed), 0.6) << path.toStdString() << " " << probed;
        EXPECT_EQ(mpeg->IsVBR(), c.vbr);
        EXPECT_EQ(mpeg->SampleRate(), quint32(c.rate));
        EXPECT_TRUE(mpeg->ProfileName().startsWith(QStringLiteral("LAME"))) << mpeg->ProfileName().toStdString();
        // Without an exact rate the expected value is the file's mean, size * 8 / seconds / 1000
        // kbit/s, allowed to differ by 8 kbit/s.
        if (c.bitrate)
            EXPECT_EQ(mpeg->Bitrate(), quint32(c.bitrate));
        else // the mean rate from the Xing header against the file's own mean
            EXPECT_NEAR(mpeg->Bitrate(), QFileInfo(path).size() * 8 / probed / 1000, 8);
    }
}
