// The Musepack, Monkey's Audio, WavPack and AAC readers on headers built in
// memory: the fields each reads, the texts it makes of them, the bitrate over
// the bytes between the tags, damaged headers (no crash, no hang, no division
// by zero), and every file of these types in the shared corpus.
#include "audiofixtures.h"
#include "streamheaders.h"
#include "testsupport.h"

#include "audiofile/aac/vexaaacfile.h"
#include "audiofile/monkey/vexaaudiofilemonkeyfile.h"
#include "audiofile/mpc/vexaaudiofilempcfile.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/wavpack/vexaaudiofilewavepackfile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;
using namespace streamheaders;

namespace {

class StreamFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // Loads the bytes as a file of the extension; the reader that answered,
    // of type T, or null.
    template <typename T>
    T *load(TVexaAudioFile &AAudio, const QByteArray &ABytes, const char *AExt)
    {
        const QString file = FDir.filePath(QStringLiteral("built.") + QLatin1String(AExt));
        EXPECT_TRUE(writeFile(file, ABytes));
        EXPECT_TRUE(AAudio.LoadFromFile(file));
        return AAudio.IsUnknownFile() ? nullptr : dynamic_cast<T *>(AAudio.ActiveFileClass());
    }

    QTemporaryDir FDir;
};

quint32 kbps(double ABytes, double ASeconds)
{
    return quint32(std::lround(ABytes * 8 / ASeconds / 1000));
}

} // namespace

// SV7: version, rate, profile and encoder texts from the header; the bitrate
// from the bytes between the tags, whatever tags there are.
TEST_F(StreamFilesTest, MusepackSV7Header)
{
    const struct {
        int rateIndex;
        quint8 profile;
        quint8 encoder;
        quint32 rate;
        const char *profileText;
        const char *encoderText;
    } cases[] = {
        {0, 0xA0, 115, 44100, "Standard", "1.15 --Alpha--"},    {1, 0xB0, 116, 48000, "Xtreme", "1.16 Beta"},
        {2, 0xC0, 120, 37800, "Insane", "1.2 Release"},         {3, 0x90, 0, 32000, "Radio", ""},
        {0, 0x50, 117, 44100, "--quality 0", "1.17 --Alpha--"}, {0, 0x00, 130, 44100, "Unknown", "1.3 Release"},
    };
    const quint32 frames = 100;
    const QByteArray audio = filler(32000 - 32);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoderText);
        const QByteArray stream = sv7Header(frames, c.rateIndex, c.profile, c.encoder) + audio;
        const double seconds = frames * 1152.0 / c.rate;
        for (const QByteArray &file : {stream, id3v2Tag(1000) + stream + apeTag() + id3v1Tag()}) {
            TVexaAudioFile audioFile;
            const auto *mpc = load<TVexaAudioFileMPCFile>(audioFile, file, "mpc");
            ASSERT_NE(mpc, nullptr);
            EXPECT_EQ(mpc->FileType(), QStringLiteral("MPC"));
            EXPECT_EQ(mpc->Version(), QStringLiteral("MPC/MusePack SV7"));
            EXPECT_EQ(mpc->StreamVersion(), 7);
            EXPECT_FALSE(mpc->IsSV8());
            EXPECT_EQ(mpc->SampleRate(), c.rate);
            EXPECT_EQ(mpc->Channels(), 2);
            EXPECT_EQ(mpc->ProfileName(), QLatin1String(c.profileText));
            EXPECT_EQ(mpc->Encoder(), QLatin1String(c.encoderText));
            EXPECT_EQ(mpc->FrameCount(), frames);
            EXPECT_EQ(mpc->Duration(), quint32(std::lround(seconds)));
            EXPECT_EQ(mpc->Bitrate(), kbps(stream.size(), seconds));
            EXPECT_EQ(mpc->FileSize(), file.size());
        }
    }
}

// SV4 to SV6: the version from the first word, the bitrate SV4 and SV5 hold
// there, and the rate of every such stream, 44.1 kHz (these headers have no
// rate field: the bytes behind the frame count are audio).
TEST_F(StreamFilesTest, MusepackSV4ToSV6Headers)
{
    for (int version : {4, 5, 6}) {
        SCOPED_TRACE(version);
        TVexaAudioFile audio;
        const auto *mpc = load<TVexaAudioFileMPCFile>(audio, sv456Header(version, 1000, 128) + filler(3000), "mpc");
        ASSERT_NE(mpc, nullptr);
        EXPECT_EQ(mpc->Version(), QStringLiteral("MPC/MusePack SV%1").arg(version));
        EXPECT_EQ(mpc->FrameCount(), 1000u);
        // SV6 counts its bitrate over the bytes, as SV7 does.
        if (version < 6) {
            EXPECT_EQ(mpc->Bitrate(), 128u);
        }
        EXPECT_EQ(mpc->SampleRate(), 44100u);
        EXPECT_EQ(mpc->Duration(), quint32(std::lround(1000 * 1152 / 44100.0)));
    }
}

// SV8: rate and channels from the stream header's last two bytes, the length
// from its sample count, the bitrate from the audio packets over that length.
TEST_F(StreamFilesTest, MusepackSV8Packets)
{
    const struct {
        int rateIndex;
        int channels;
        quint64 samples;
        quint32 rate;
    } cases[] = {
        {0, 2, 44100 * 3, 44100},
        {1, 1, 48000 * 3, 48000},
        {3, 2, 32000 * 3, 32000},
        // 2.4 s: the bitrate counts the true length, not the rounded one.
        {0, 2, 105840, 44100},
    };
    const int packets = 30;
    const int packetSize = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        const QByteArray stream = sv8Stream(c.samples, c.rateIndex, c.channels, packets, packetSize);
        ASSERT_EQ(stream.count("AP"), packets);
        for (const QByteArray &file : {stream, id3v2Tag(700) + stream + apeTag() + id3v1Tag()}) {
            TVexaAudioFile audio;
            const auto *mpc = load<TVexaAudioFileMPCFile>(audio, file, "mpc");
            ASSERT_NE(mpc, nullptr);
            EXPECT_TRUE(mpc->IsSV8());
            EXPECT_EQ(mpc->Version(), QStringLiteral("MPC/MusePack SV8"));
            EXPECT_EQ(mpc->SampleRate(), c.rate);
            EXPECT_EQ(mpc->Channels(), c.channels);
            EXPECT_EQ(mpc->FrameCount(), c.samples);
            const double seconds = double(c.samples) / c.rate;
            EXPECT_EQ(mpc->Duration(), quint32(std::lround(seconds)));
            EXPECT_EQ(mpc->Bitrate(), kbps(packets * packetSize, seconds));
        }
    }
}

// The Monkey's Audio header in both forms: samples from frames, blocks per
// frame (by version and level in the old form) and the final frame; the
// version and level texts; the bitrate over the bytes between the tags.
TEST_F(StreamFilesTest, MonkeysAudioHeaders)
{
    const auto header = [](quint16 AVersion, quint16 ALevel, quint16 AFlags, quint32 AFrames, quint32 AFinal) {
        MonkeyHeader h;
        h.version = AVersion;
        h.level = ALevel;
        h.flags = AFlags;
        h.channels = 1;
        h.rate = 22050;
        h.frames = AFrames;
        h.finalBlocks = AFinal;
        h.blocksPerFrame = 73728;
        return h;
    };
    const struct {
        const char *name;
        MonkeyHeader header;
        qint64 samples;
        quint32 bits;
        const char *version;
        const char *profile;
    } cases[] = {
        {"3.99", MonkeyHeader{}, 44100, 16, "Monkey Audio (v. 3.99)", "Normal"},
        {"3.99 with level 2500",
         [] {
             MonkeyHeader h;
             h.level = 2500;
             h.bits = 24;
             h.frames = 3;
             return h;
         }(),
         2 * 73728 * 4 + 44100, 24, "Monkey Audio (v. 3.99)", "2500"},
        {"3.97", header(3970, 3000, 0, 2, 1000), 73728 * 4 + 1000, 16, "Monkey Audio (v. 3.97)", "High"},
        {"3.90", header(3900, 1000, 1, 2, 1000), 73728 + 1000, 8, "Monkey Audio (v. 3.90)", "Fast"},
        {"3.80 extra high", header(3800, 4000, 8, 2, 1000), 73728 + 1000, 24, "Monkey Audio (v. 3.80)", "Extra High"},
        {"3.80", header(3800, 3000, 0, 2, 1000), 9216 + 1000, 16, "Monkey Audio (v. 3.80)", "High"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = c.header.bytes() + filler(5000);
        for (const QByteArray &file : {stream, id3v2Tag(600) + stream + apeTag() + id3v1Tag()}) {
            TVexaAudioFile audio;
            const auto *ape = load<TVexaAudioFileMonkeyFile>(audio, file, "ape");
            ASSERT_NE(ape, nullptr);
            EXPECT_EQ(ape->FileType(), QStringLiteral("APE"));
            EXPECT_EQ(ape->Version(), QLatin1String(c.version));
            EXPECT_EQ(ape->ProfileName(), QLatin1String(c.profile));
            EXPECT_EQ(ape->TotalSamples(), c.samples);
            EXPECT_EQ(ape->BitsPerSample(), c.bits);
            EXPECT_EQ(ape->Channels(), c.header.channels);
            EXPECT_EQ(ape->SampleRate(), c.header.rate);
            const double seconds = double(c.samples) / c.header.rate;
            EXPECT_EQ(ape->Duration(), quint32(std::lround(seconds)));
            EXPECT_EQ(ape->Bitrate(), kbps(stream.size(), seconds));
        }
    }
    // Sample counts past 32 bits.
    MonkeyHeader big;
    big.frames = 200000;
    TVexaAudioFile audio;
    const auto *ape = load<TVexaAudioFileMonkeyFile>(audio, big.bytes(), "ape");
    ASSERT_NE(ape, nullptr);
    EXPECT_EQ(ape->TotalSamples(), qint64(199999) * 73728 * 4 + 44100);
}

// The bitrate of Musepack and Monkey's Audio counts the bytes between the
// tags: a leading ID3v2 tag, an APEv2 tag with its header and footer and an
// ID3v1 tag change nothing. (A short stream, so a few bytes show.)
TEST_F(StreamFilesTest, TheBitrateCountsOnlyTheBytesBetweenTheTags)
{
    MonkeyHeader monkey;
    monkey.finalBlocks = 441; // 0.01 s
    const QByteArray ape = monkey.bytes() + filler(1000 - 76);
    const QByteArray mpc = sv7Header(1, 0, 0xA0, 116) + filler(1000 - 32); // 1152 samples
    const struct {
        const char *ext;
        QByteArray stream;
        quint32 bitrate;
    } cases[] = {{"ape", ape, 800}, {"mpc", mpc, kbps(1000, 1152 / 44100.0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext);
        for (const QByteArray &file : {c.stream, id3v2Tag(500) + c.stream + apeTag(true) + id3v1Tag(),
                                       c.stream + apeTag(false), c.stream + apeTag(true)}) {
            TVexaAudioFile audio;
            ASSERT_TRUE(audio.LoadFromFile([&] {
                const QString name = FDir.filePath(QStringLiteral("rate.") + QLatin1String(c.ext));
                EXPECT_TRUE(writeFile(name, file));
                return name;
            }()));
            ASSERT_FALSE(audio.IsUnknownFile());
            EXPECT_EQ(audio.ActiveFileClass()->Bitrate(), c.bitrate) << file.size() - c.stream.size();
        }
    }
}

// WavPack without a stored RIFF header: rate, bits and channels from the
// block header, a custom rate from its sub-block, the channel count from the
// channel info; an unknown length gives 0 s.
TEST_F(StreamFilesTest, WavPackBlockHeader)
{
    const struct {
        const char *name;
        QByteArray file;
        quint32 rate;
        quint8 channels;
        quint32 bits;
        quint32 duration;
    } cases[] = {
        {"stereo 44.1 kHz", wvBlock(44100 * 3, wvFlags(2, false, 9), {}), 44100, 2, 16, 3},
        {"mono 48 kHz 24-bit", wvBlock(48000 * 2, wvFlags(3, true, 10), {}), 48000, 1, 24, 2},
        {"custom rate", wvBlock(1000 * 4, wvFlags(2, false, 15), wvSubBlock(0x27, LE32(1000).left(3))), 1000, 2, 16, 4},
        {"four channels", wvBlock(44100 * 2, wvFlags(2, false, 9), wvSubBlock(0x0D, QByteArray("\x04\x33", 2))), 44100,
         4, 16, 2},
        {"unknown length", wvBlock(0xFFFFFFFF, wvFlags(2, false, 9), {}), 44100, 2, 16, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAudioFile audio;
        const auto *wv = load<TVexaAudioFileWavePackFile>(audio, c.file, "wv");
        ASSERT_NE(wv, nullptr);
        EXPECT_EQ(wv->FileType(), QStringLiteral("WV"));
        EXPECT_EQ(wv->Version(), QStringLiteral("WavePack (v. 4)"));
        EXPECT_EQ(wv->ProfileName(), QStringLiteral("1040"));
        EXPECT_FALSE(wv->HasRIFFHeader());
        EXPECT_EQ(wv->SampleRate(), c.rate);
        EXPECT_EQ(wv->Channels(), c.channels);
        EXPECT_EQ(wv->BitsPerSample(), c.bits);
        EXPECT_EQ(wv->Duration(), c.duration);
    }
}

// ADTS: version by the ID bit, profile, rate and channels from the first
// frame; the frame length at bit 30, or at bit 32 where only that reaches
// the next frame; up to 1000 frames of a VBR stream, the first of a CBR one.
// ADIF: the header's fields. A leading ID3v2 tag is skipped.
TEST_F(StreamFilesTest, AACHeaders)
{
    AdtsFrame mpeg4;
    AdtsFrame mpeg2;
    mpeg2.mpeg2 = true;
    mpeg2.profile = 0;
    mpeg2.rateIndex = 3;
    mpeg2.channels = 1;
    AdtsFrame old;
    old.lengthAt32 = true;
    AdtsFrame cbr;
    cbr.fullness = 0x100;
    const double frameSeconds = 1024.0 / 44100;
    const struct {
        const char *name;
        QByteArray file;
        qint64 start;
        const char *version;
        const char *profile;
        quint32 rate;
        quint8 channels;
        int frames;
        bool vbr;
        quint32 bitrate;
    } cases[] = {
        {"MPEG-4", adtsStream(mpeg4, 20), 0, "MPEG-4", "AAC LC", 44100, 2, 20, true, kbps(400, frameSeconds)},
        {"MPEG-2", adtsStream(mpeg2, 20), 0, "MPEG-2", "AAC Main", 48000, 1, 20, true, kbps(400, 1024.0 / 48000)},
        {"behind an ID3v2 tag", id3v2Tag(2000) + adtsStream(mpeg4, 20), 2000, "MPEG-4", "AAC LC", 44100, 2, 20, true,
         kbps(400, frameSeconds)},
        {"length at bit 32", adtsStream(old, 20), 0, "MPEG-4", "AAC LC", 44100, 2, 20, true, kbps(400, frameSeconds)},
        {"CBR", adtsStream(cbr, 20), 0, "MPEG-4", "AAC LC", 44100, 2, 1, false, kbps(400, frameSeconds)},
        {"more than 1000 frames", adtsStream(mpeg4, 1200), 0, "MPEG-4", "AAC LC", 44100, 2, 1000, true,
         kbps(400, frameSeconds)},
        {"ADIF", adifHeader(true, 96000, 1, 4, 2) + filler(12000), 0, "MPEG-4", "AAC LC", 44100, 2, 0, true, 96},
        {"ADIF CBR", adifHeader(false, 64000, 0, 3, 1) + filler(8000), 0, "MPEG-4", "AAC Main", 48000, 1, 0, false, 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAudioFile audio;
        const auto *aac = load<TVexaAACFile>(audio, c.file, "aac");
        ASSERT_NE(aac, nullptr);
        EXPECT_EQ(aac->FileType(), QStringLiteral("AAC"));
        EXPECT_EQ(aac->HeaderTypeText(), QLatin1String(c.file.mid(c.start, 4) == "ADIF" ? "ADIF" : "ADTS"));
        EXPECT_EQ(aac->Version(), QLatin1String(c.version));
        EXPECT_EQ(aac->ProfileName(), QLatin1String(c.profile));
        EXPECT_EQ(aac->SampleRate(), c.rate);
        EXPECT_EQ(aac->Channels(), c.channels);
        EXPECT_EQ(aac->TotalFrames(), c.frames);
        EXPECT_EQ(aac->IsVBR(), c.vbr);
        EXPECT_EQ(aac->Bitrate(), c.bitrate);
        EXPECT_EQ(aac->Duration(), quint32(std::lround((c.file.size() - c.start) * 8.0 / (c.bitrate * 1000.0))));
    }
}

// Damaged headers: no crash, no hang, no division by zero; a reader that
// answers reports no length without a rate.
TEST_F(StreamFilesTest, DamagedHeadersAreSurvived)
{
    MonkeyHeader noRate;
    noRate.rate = 0;
    MonkeyHeader noChannels;
    noChannels.channels = 0;
    MonkeyHeader noFrames;
    noFrames.frames = 0;
    MonkeyHeader oldNoRate;
    oldNoRate.version = 3900;
    oldNoRate.rate = 0;
    AdtsFrame zeroLength;
    zeroLength.length = 0;
    AdtsFrame rate15;
    rate15.rateIndex = 15;
    MonkeyHeader hugeHeader;
    hugeHeader.blocksPerFrame = 0xDCDCDCDC;
    hugeHeader.frames = 0xDCDCDCDC;
    const QByteArray hugeCounts = hugeHeader.bytes();
    QByteArray farDescriptor = MonkeyHeader{}.bytes();
    farDescriptor.replace(8, 4, LE32(0x7FFFFFF0));
    const QByteArray sh = QByteArray(4, '\0') + char(8) + sv8Number(44100) + sv8Number(0) + char(0) + char(0x10);
    const struct {
        const char *name;
        const char *ext;
        QByteArray bytes;
    } cases[] = {
        // Too short for the magic, long enough for the version behind it.
        {"three bytes", "ape", QByteArray("MAC")},
        {"samples past 64 bits", "ape", hugeCounts},
        {"SV7 without frames", "mpc", sv7Header(0, 0, 0xA0, 116)},
        {"SV7 cut short", "mpc", sv7Header(100, 0, 0xA0, 116).left(20)},
        {"SV8 packet size below its header", "mpc", "MPCK" + QByteArray("SH\x01", 3) + QByteArray(40, '\0')},
        {"SV8 packet size 0", "mpc", "MPCK" + QByteArray("SH\x00", 3) + QByteArray(40, '\0')},
        {"SV8 packet past the end", "mpc", "MPCK" + QByteArray("SH\x7F", 3) + sh},
        {"SV8 stream header cut short", "mpc", "MPCK" + sv8Packet("SH", sh.left(6))},
        {"SV8 size of ten bytes", "mpc", "MPCK" + QByteArray("SH") + QByteArray(10, '\xFF') + QByteArray(40, '\0')},
        {"SV8 rate index 7", "mpc", "MPCK" + sv8Packet("SH", sh.left(sh.size() - 2) + char(0xE0) + char(0x10))},
        {"SV8 without samples", "mpc", sv8Stream(0, 0, 2, 3, 200)},
        {"SV8 of empty packets", "mpc", "MPCK" + sv8Packet("SH", sh) + QByteArray(30000, '\0')},
        {"APE without rate", "ape", noRate.bytes()},
        {"APE without channels", "ape", noChannels.bytes()},
        {"APE without frames", "ape", noFrames.bytes()},
        {"old APE without rate", "ape", oldNoRate.bytes()},
        {"APE descriptor too small", "ape", MonkeyHeader{}.bytes(20)},
        {"APE descriptor past the end", "ape", farDescriptor},
        {"APE header cut short", "ape", MonkeyHeader{}.bytes().left(60)},
        {"old APE header cut short", "ape", oldNoRate.bytes().left(20)},
        {"WV block smaller than its header", "wv", "wvpk" + LE32(4) + QByteArray(40, '\0')},
        {"WV block cut short", "wv", wvBlock(44100, wvFlags(2, false, 9), {}).left(20)},
        {"WV custom rate missing", "wv", wvBlock(44100, wvFlags(2, false, 15), {})},
        {"WV sub-block past the block", "wv", wvBlock(44100, wvFlags(2, false, 9), QByteArray("\x8D\xFF\xFF\x7F", 4))},
        {"WV stored RIFF header cut short", "wv",
         wvBlock(44100, wvFlags(2, false, 9), wvSubBlock(0x21, "RIFF" + LE32(100) + "WAVEfmt " + LE32(16)))},
        {"WV zero channels in the channel info", "wv",
         wvBlock(44100, wvFlags(2, false, 9), wvSubBlock(0x0D, QByteArray(2, '\0')))},
        {"ADTS length 0", "aac", adtsStream(zeroLength, 3)},
        {"ADTS rate index 15", "aac", adtsStream(rate15, 3)},
        {"ADTS header cut short", "aac", AdtsFrame{}.bytes().left(5)},
        {"ADIF bits past the end", "aac", QByteArray("ADIF\x80", 5)},
        {"ADIF bitrate 0", "aac", adifHeader(true, 0, 1, 4, 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = FDir.filePath(QStringLiteral("damaged.") + QLatin1String(c.ext));
        ASSERT_TRUE(writeFile(file, c.bytes));
        QElapsedTimer timer;
        timer.start();
        for (bool quick : {false, true}) {
            TVexaAudioFile audio;
            ASSERT_TRUE(quick ? audio.LoadFilePropertiesFromFile(file) : audio.LoadFromFile(file));
            const TVexaAbstractFile *reader = audio.ActiveFileClass();
            if (!audio.IsUnknownFile() && reader->SampleRate() == 0) {
                EXPECT_EQ(reader->Duration(), 0u);
                EXPECT_EQ(reader->Bitrate(), 0u);
            }
            EXPECT_LE(audio.AudioEndPosition(), c.bytes.size());
        }
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

namespace {

QStringList corpusFiles()
{
    if (testsupport::corpusDir().isEmpty())
        return {};
    return testsupport::realWorldFiles({QStringLiteral("*.wav"), QStringLiteral("*.mpc"), QStringLiteral("*.wv"),
                                        QStringLiteral("*.ape"), QStringLiteral("*.aac")});
}

} // namespace

// Every file of these types in the corpus loads, fully and quickly, in time
// and without an exception.
TEST(StreamCorpusFiles, LoadWithoutCrash)
{
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus (../shared/corpus) is not there";
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QElapsedTimer timer;
        timer.start();
        for (bool quick : {false, true}) {
            TVexaAudioFile audio;
            EXPECT_NO_THROW(EXPECT_TRUE(quick ? audio.LoadFilePropertiesFromFile(file) : audio.LoadFromFile(file)));
            EXPECT_LE(audio.AudioStartPosition(), audio.AudioEndPosition());
            EXPECT_LE(audio.AudioEndPosition(), QFileInfo(file).size());
        }
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// What a reader reports for a corpus file is plausible: a rate a recording
// can have, at least one channel, at most 64 bits a sample, less than a day.
TEST(StreamCorpusFiles, ReportPlausibleProperties)
{
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus (../shared/corpus) is not there";
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        const TVexaAbstractFile *reader = audio.ActiveFileClass();
        if (audio.IsUnknownFile() || !reader->Exists())
            continue;
        EXPECT_LE(reader->SampleRate(), 768000u);
        EXPECT_LE(reader->BitsPerSample(), 64u);
        EXPECT_LE(reader->Duration(), 86400u);
        if (reader->SampleRate() > 0) {
            EXPECT_GE(reader->Channels(), 1);
        }
    }
}
