// The header frame and silent frames of the MP3 frame copy, read back with
// our scanner and checked field by field.
#include "audiofile/mpeg/mpegstreamwriter.h"
#include "audiofile/mpeg/mpegframescanner.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

quint32 be(const QByteArray &AData, qsizetype AAt, int ABytes)
{
    quint32 v = 0;
    for (int i = 0; i < ABytes; ++i)
        v = (v << 8) | quint8(AData.at(AAt + i));
    return v;
}

// MPEG 1 Layer III, 44.1 kHz, joint stereo, at a bitrate index.
TMPEGFrameData header(int ABitrateIndex)
{
    const quint8 h[4] = {0xFF, 0xFB, quint8(ABitrateIndex << 4), 0x64};
    return TVexaAudioFileMPEGFile::DecodeHeader(h);
}

TEST(MPEGStreamWriterTest, CrcIsTheLAMETagsCrc16)
{
    EXPECT_EQ(TMPEGStreamWriter::Crc16("123456789", 9), 0xBB3D);

    // Long runs and runs cut anywhere give the bit-by-bit CRC.
    QByteArray data(1001, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char &c : data)
        c = char((seed = seed * 1103515245 + 12345) >> 16);
    quint16 bitwise = 0;
    for (const char c : data) {
        bitwise ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            bitwise = (bitwise & 1) ? (bitwise >> 1) ^ 0xA001 : bitwise >> 1;
    }
    EXPECT_EQ(TMPEGStreamWriter::Crc16(data.constData(), data.size()), bitwise);
    for (int piece = 1; piece <= 13; ++piece) {
        quint16 crc = 0;
        for (qsizetype at = 0; at < data.size(); at += piece)
            crc = TMPEGStreamWriter::Crc16(data.constData() + at, qMin<qsizetype>(piece, data.size() - at), crc);
        EXPECT_EQ(crc, bitwise) << piece;
    }
}

TEST(MPEGStreamWriterTest, HeaderCountsFramesAndBytesAndCarriesDelayAndPadding)
{
    // The second stream is long enough to be written in several blocks.
    const struct {
        QList<int> bitrates;
        int silent;
        const char *id;
    } cases[] = {{{9, 9, 9, 9}, 3, "Info"}, {{9, 5, 11, 9}, 6000, "Xing"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        TMPEGStreamWriter writer(out);
        ASSERT_TRUE(writer.Begin(header(c.bitrates.first())));
        for (const int index : c.bitrates)
            ASSERT_TRUE(writer.WriteFrame(TMPEGStreamWriter::SilentFrame(header(index), index), header(index)));
        ASSERT_TRUE(writer.WriteSilence(c.silent));
        ASSERT_TRUE(writer.Finish(1234, 567));
        const QByteArray data = out.data();
        const qint64 frames = c.bitrates.size() + c.silent;

        EXPECT_EQ(data.mid(36, 4), QByteArray(c.id));
        EXPECT_EQ(be(data, 44, 4), quint32(frames));
        EXPECT_EQ(be(data, 48, 4), quint32(data.size()));
        const qsizetype lame = 36 + 120;
        EXPECT_EQ(data.mid(lame, 4), QByteArray("LAME"));
        EXPECT_EQ(be(data, lame + 21, 3), (1234u << 12) | 567u);
        EXPECT_EQ(be(data, lame + 28, 4), quint32(data.size()));
        // The music CRC covers every frame behind the header frame.
        const int headerSize = TVexaAudioFileMPEGFile::FrameLength(
            TVexaAudioFileMPEGFile::DecodeHeader(reinterpret_cast<const quint8 *>(data.constData())));
        EXPECT_EQ(be(data, lame + 32, 2),
                  TMPEGStreamWriter::Crc16(data.constData() + headerSize, data.size() - headerSize));
        EXPECT_EQ(be(data, lame + 34, 2), TMPEGStreamWriter::Crc16(data.constData(), lame + 34));

        // Read back: the header frame is left out, every frame is found.
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        TMPEGFrameScanner scanner;
        ASSERT_TRUE(scanner.Open(&in, 0, data.size()));
        TMPEGAudioFrame frame;
        QList<qint64> offsets;
        while (scanner.Next(frame))
            offsets << frame.Offset;
        EXPECT_EQ(scanner.Stats().Frames, frames);
        // Seek table entry i: where frame i% of the way in starts, in 256ths of the stream.
        for (int i = 0; i < 100 && offsets.size() == frames; ++i)
            EXPECT_EQ(quint8(data.at(52 + i)),
                      qMin<qint64>(255, offsets.at(qMin<qint64>(frames - 1, i * frames / 100)) * 256 / data.size()))
                << i;
        EXPECT_EQ(scanner.Stats().VBRHeaderID, QByteArray(c.id));
        EXPECT_EQ(scanner.Stats().EncoderDelay, 1234);
        EXPECT_EQ(scanner.Stats().Padding, 567);
        EXPECT_EQ(scanner.Stats().GarbageBytes, 0);
    }
}

// Silent frames decode to digital silence in an independent decoder.
TEST(MPEGStreamWriterTest, SilentFramesDecodeToSilence)
{
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is needed";
    QTemporaryDir dir;
    const QString name = dir.filePath("silence.mp3");
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TMPEGStreamWriter writer(out);
    ASSERT_TRUE(writer.Begin(header(9)));
    ASSERT_TRUE(writer.WriteSilence(40));
    ASSERT_TRUE(writer.Finish(0, 0));
    out.close();
    const QByteArray pcm = ffmpegDecode(name);
    ASSERT_GT(pcm.size(), 30 * 1152 * 4);
    EXPECT_EQ(pcm.count('\0'), pcm.size());
}

} // namespace
