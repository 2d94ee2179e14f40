/*
 * Tests the output side of the audio layer. A WAV file encoder follows one stream after another
 * and fixes its header at the end. A process encoder pipes a WAV header and PCM into a child
 * program and reports how that program failed. The WMA writer's rate lists and writing are tested
 * too. SetUp writes a one-second stereo tone as src.wav for every test to decode. Reading a stream
 * is what feeds an encoder attached to it, so drain stands in for playback.
 */
#include "platform/decodestream.h"
#include "platform/processencoder.h"
#include "platform/wavfileencoder.h"
#include "platform/wmawriter.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class EncoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AudioLibrary::Init());
        ASSERT_TRUE(dir.isValid());
        // One second of 44100 Hz stereo with seed 3, which is 176400 bytes.
        pcm = tonePcm(44100, 2, 1.0, 3);
        ASSERT_TRUE(writeWav(path("src.wav"), pcm, 44100, 2));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Reads and throws away every block. The encoder attached to the stream is fed as a side
    // effect.
    static void drain(DecodeStream &s)
    {
        QByteArray buffer(20000, Qt::Uninitialized);
        while (s.IsActive())
            s.Read(buffer.data(), buffer.size());
    }

    QTemporaryDir dir;
    QByteArray pcm;
};

// One WAV encoder across two streams, with PCM of its own between them; the
// sizes in the header are right once it stops.
TEST_F(EncoderTest, WavEncoderFollowsStreamsAndFixesSizes)
{
    // Trace of the expected output: 176400 bytes of the first stream, 1000 bytes written while
    // paused, then 176400 bytes of the second. That is 353800 bytes, or about 2.00567 s, in a
    // header that must state the same.
    auto first = DecodeStream::Open(path("src.wav"));
    ASSERT_TRUE(first);
    auto enc = WavFileEncoder::Start(first.get(), path("out.wav"));
    ASSERT_TRUE(enc);
    drain(*first);
    enc->SetPaused(true);
    const QByteArray gap(1000, '\0');
    ASSERT_TRUE(enc->Write(gap.constData(), gap.size()));
    // The stream is destroyed while the encoder still points at it. The encoder must survive this
    // and accept a new channel.
    first.reset(); // the encoder notices

    auto second = DecodeStream::Open(path("src.wav"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(enc->SetChannel(second.get()));
    enc->SetPaused(false);
    EXPECT_EQ(enc->IsActive(), AudioEncoder::esRunning);
    drain(*second);
    ASSERT_TRUE(enc->Stop());
    EXPECT_EQ(enc->IsActive(), AudioEncoder::esStopped);

    int rate = 0, channels = 0;
    EXPECT_EQ(readWavPcm(path("out.wav"), &rate, &channels), pcm + gap + pcm);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_NEAR(ffprobeDuration(path("out.wav")), (2 * pcm.size() + gap.size()) / 176400.0, 1e-5);
}

// The encoder is paused before any read, so draining the stream must leave a WAV file with an
// empty data chunk.
TEST_F(EncoderTest, PausedEncoderTakesNothingFromItsStream)
{
    auto s = DecodeStream::Open(path("src.wav"));
    auto enc = WavFileEncoder::Start(s.get(), path("out.wav"));
    ASSERT_TRUE(enc);
    enc->SetPaused(true);
    EXPECT_EQ(enc->IsActive(), AudioEncoder::esPaused);
    drain(*s);
    ASSERT_TRUE(enc->Stop());
    EXPECT_TRUE(readWavPcm(path("out.wav")).isEmpty());
}

// A child process gets a WAV header and the PCM on its standard input.
TEST_F(EncoderTest, ProcessEncoderFeedsTheProgramsInput)
{
    auto s = DecodeStream::Open(path("src.wav"));
    // With sh -c, the argument after the script becomes $0, so the script writes its standard
    // input to piped.wav.
    auto enc = ProcessEncoder::Start(s.get(), QStringLiteral("sh"),
                                     {QStringLiteral("-c"), QStringLiteral("cat > \"$0\""), path("piped.wav")});
    ASSERT_TRUE(enc);
    drain(*s);
    ASSERT_TRUE(enc->Stop()) << enc->ErrorText().toStdString();
    QFile f(path("piped.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The file must hold exactly a 44-byte header followed by the PCM. The header is written with
    // the size 0xFFFFFFFF and not the real length.
    ASSERT_EQ(all.size(), 44 + pcm.size());
    EXPECT_EQ(all.left(44), MakeWavHeader(PcmFormat{44100, 2}, 0xFFFFFFFFull));
    EXPECT_EQ(all.mid(44), pcm);
}

TEST_F(EncoderTest, ProcessEncoderFailuresAreReported)
{
    auto s = DecodeStream::Open(path("src.wav"));
    ASSERT_TRUE(s);
    // A program that is not there cannot start.
    EXPECT_FALSE(ProcessEncoder::Start(s.get(), path("no-such-encoder"), {}));
    EXPECT_EQ(AudioLibrary::LastError(), aeFileOpen);

    // A program that dies while fed: the encoder reports it stopped, with the reason.
    auto dying = ProcessEncoder::Start(
        s.get(), QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("head -c 100 >/dev/null; echo 'disk on fire' >&2; exit 3")});
    ASSERT_TRUE(dying);
    drain(*s);
    EXPECT_EQ(dying->IsActive(), AudioEncoder::esStopped);
    EXPECT_FALSE(dying->Stop());
    EXPECT_TRUE(dying->ErrorText().contains(QStringLiteral("exit code 3"))) << dying->ErrorText().toStdString();
    EXPECT_TRUE(dying->ErrorText().contains(QStringLiteral("disk on fire")));

    // A program that takes everything but fails at the end.
    auto s2 = DecodeStream::Open(path("src.wav"));
    auto late = ProcessEncoder::Start(s2.get(), QStringLiteral("sh"),
                                      {QStringLiteral("-c"), QStringLiteral("cat >/dev/null; exit 1")});
    ASSERT_TRUE(late);
    drain(*s2);
    // cat accepts all the input, so the encoder still reports running after the drain. The exit
    // code 1 only surfaces as a failed Stop.
    EXPECT_EQ(late->IsActive(), AudioEncoder::esRunning);
    EXPECT_FALSE(late->Stop());
}

TEST_F(EncoderTest, WmaRateListsAndWriter)
{
    // For 44100 Hz stereo with the third argument false, the list is non-empty, contains 128000,
    // and starts at 24000 or above. The list is empty at 96000 Hz, for six channels, or with the
    // third argument true.
    const QList<int> cbr = WmaWriter::GetRates(44100, 2, false);
    ASSERT_FALSE(cbr.isEmpty());
    EXPECT_TRUE(cbr.contains(128000));
    EXPECT_GE(cbr.first(), 24000);
    EXPECT_TRUE(WmaWriter::GetRates(44100, 2, true).isEmpty());
    EXPECT_TRUE(WmaWriter::GetRates(96000, 2, false).isEmpty());
    EXPECT_TRUE(WmaWriter::GetRates(44100, 6, false).isEmpty());

    // Six channels are refused with aeSpeaker. A rate of 50 is refused as well.
    EXPECT_FALSE(WmaWriter::Open(44100, 6, true, 128000, path("x.wma")));
    EXPECT_EQ(AudioLibrary::LastError(), aeSpeaker);
    EXPECT_FALSE(WmaWriter::Open(44100, 2, false, 50, path("x.wma")));

    auto w = WmaWriter::Open(44100, 2, true, 128000, path("out.wma"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Write(pcm.constData(), pcm.size()));
    ASSERT_TRUE(w->Close());
    // Writing after Close fails and sets aeHandle. The closed file must still probe as wmav2
    // lasting about one second.
    EXPECT_FALSE(w->Write(pcm.constData(), 4));
    EXPECT_EQ(AudioLibrary::LastError(), aeHandle);
    EXPECT_EQ(ffprobeCodec(path("out.wma")), QStringLiteral("wmav2"));
    EXPECT_NEAR(ffprobeDuration(path("out.wma")), 1.0, 0.05);
}

} // namespace
