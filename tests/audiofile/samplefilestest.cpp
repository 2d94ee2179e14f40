// The checked-in sample files (tests/data/audiofile, made by
// scripts/make-fixtures.sh): real encoder output with tag blocks around it, read
// through the facade. What the generator put in must come out, and the blocks
// must be found where they lie, so that the audio range between them is right.
#include "audiofile/apev2/vexaapev2tag.h"
#include "audiofile/id3v1/vexaid3v1tag.h"
#include "audiofile/id3v2/id3v2tagiterator.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "audiofile/mpeg/vexaaudiofilempegfile.h"
#include "audiofile/vexaaudiofile.h"
#include "testsupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString sample(const char *name)
{
    return testsupport::fixturesDir() + QStringLiteral("/audiofile/") + QString::fromLatin1(name);
}

qint64 sizeOf(const char *name)
{
    return QFileInfo(sample(name)).size();
}

// The lame streams of the samples: 44.1 kHz mono, 64 kbit/s unless VBR.
void expectLameStream(const TVexaAudioFile &AAudio, bool AVBR)
{
    const TVexaAudioFileMPEGFile &mpeg = *AAudio.MPEGObject();
    ASSERT_TRUE(mpeg.Exists());
    EXPECT_EQ(mpeg.SampleRate(), 44100u);
    EXPECT_EQ(mpeg.IsVBR(), AVBR);
    if (!AVBR) {
        EXPECT_EQ(mpeg.Bitrate(), 64u);
    }
}

} // namespace

TEST(SampleFiles, ID3v23BeforeAndID3v1BehindTheAudio)
{
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(sample("id3v23-id3v1.mp3")));
    const qint64 size = sizeOf("id3v23-id3v1.mp3");
    expectLameStream(audio, false);
    const TVexaAudioFileID3v2TagClass &id3v2 = *audio.ID3v2Tag();
    EXPECT_EQ(id3v2.GetVersion(), QStringLiteral("3.0"));
    EXPECT_EQ(id3v2.GetSize(), 418); // frames and 200 bytes of padding
    EXPECT_EQ(audio.GetTitle(), QStringLiteral("Sample title"));
    EXPECT_EQ(audio.GetArtist(), QStringLiteral("S\u00E4mple \u00E4rtist \u03A9")); // UTF-16
    EXPECT_EQ(audio.GetAlbum(), QStringLiteral("Sample album"));
    EXPECT_EQ(audio.GetCurrentTrack(), 3);
    EXPECT_EQ(audio.GetRecordingDate().Year, 2004); // "TYER", read as "TDRC"
    EXPECT_EQ(audio.GetFirstNativeComment(), QStringLiteral("Made for the tests"));
    ASSERT_NE(id3v2.FindUserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), nullptr);
    EXPECT_EQ(id3v2.FindUserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN"))->Content(), QStringLiteral("-6.20 dB"));

    EXPECT_EQ(audio.ID3v1Tag()->GetContentByKey("Title"), QStringLiteral("Sample v1 title"));
    EXPECT_EQ(audio.ID3v1Offset(), size - 128);
    EXPECT_EQ(audio.AudioStartPosition(), 418);
    EXPECT_EQ(audio.AudioEndPosition(), size - 128);
}

// Every frame unsynchronised: the 0xFF bytes of a UTF-16 mark, of 8-bit texts,
// at a frame's end (behind a data length indicator) and in a picture.
TEST(SampleFiles, UnsynchronisedID3v24)
{
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(sample("id3v24-unsync.mp3")));
    expectLameStream(audio, false);
    const TVexaAudioFileID3v2TagClass &id3v2 = *audio.ID3v2Tag();
    EXPECT_EQ(id3v2.GetVersion(), QStringLiteral("4.0"));
    EXPECT_EQ(audio.AudioStartPosition(), id3v2.GetSize());
    EXPECT_EQ(audio.GetTitle(), QStringLiteral("Unsynchronised title \u00FF\u00E9"));
    EXPECT_EQ(audio.GetAlbum(), QStringLiteral("\u00FF\u00FF album"));
    EXPECT_EQ(audio.GetArtist(), QStringLiteral("Artist \u00FF"));
    EXPECT_EQ(audio.GetRecordingDate().Year, 2011);
    ASSERT_EQ(id3v2.ID3v2Iterator()->APICCount(), 1);
    const TVexaID3v2AttachedPictureField &picture = *id3v2.ID3v2Iterator()->APIC(0);
    EXPECT_EQ(picture.MIMEType(), QByteArray("image/jpeg"));
    EXPECT_EQ(picture.Description(), QStringLiteral("cover"));
    // The JPEG markers without the zero bytes that unsynchronisation put in.
    EXPECT_EQ(picture.PictureSize(), 226);
    EXPECT_TRUE(picture.Data().startsWith(QByteArray::fromHex("FFD8FFE0")));
    EXPECT_TRUE(picture.Data().endsWith(QByteArray::fromHex("FFD9")));
}

TEST(SampleFiles, APEv2AndLyrics3v2BeforeID3v1)
{
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(sample("ape-lyrics3.mp3")));
    const qint64 size = sizeOf("ape-lyrics3.mp3");
    expectLameStream(audio, false);
    EXPECT_FALSE(audio.ID3v2Tag()->Exists());
    // Audio, APEv2 (its size without the 32-byte header), Lyrics3v2, ID3v1.
    EXPECT_EQ(audio.ID3v1Offset(), size - 128);
    EXPECT_EQ(audio.Lyrics3v2Offset() + audio.Lyrics3v2Size(), audio.ID3v1Offset());
    EXPECT_EQ(audio.APEv2Offset() + 32 + audio.APEv2Size(), audio.Lyrics3v2Offset());
    EXPECT_EQ(audio.AudioStartPosition(), 0);
    EXPECT_EQ(audio.AudioEndPosition(), audio.APEv2Offset());
    EXPECT_TRUE(audio.APEv2Tag()->HasHeader());
    EXPECT_EQ(audio.APEv2Tag()->NumberOfItems(), 1u);
    EXPECT_EQ(audio.APEv2Tag()->BytesInFile(), 32 + audio.APEv2Size());
    EXPECT_EQ(audio.ID3v1Tag()->GetContentByKey("Track"), QStringLiteral("5"));
}

TEST(SampleFiles, VBRWithXingHeaderBehindID3v2)
{
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(sample("vbr-xing.mp3")));
    expectLameStream(audio, true);
    const TVexaAudioFileMPEGFile &mpeg = *audio.MPEGObject();
    EXPECT_EQ(mpeg.VBR().ID, QByteArray("Xing"));
    EXPECT_GT(mpeg.VBR().Frames, 30); // a second of 1,152-sample frames
    EXPECT_TRUE(mpeg.ProfileName().startsWith(QLatin1String("LAME"))) << mpeg.ProfileName().toStdString();
    EXPECT_EQ(audio.AudioStartPosition(), 256);
    EXPECT_EQ(audio.AudioEndPosition(), sizeOf("vbr-xing.mp3"));
}

TEST(SampleFiles, TruncatedFileKeepsItsLastBytes)
{
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(sample("truncated.mp3")));
    expectLameStream(audio, false);
    EXPECT_EQ(audio.GetTitle(), QStringLiteral("Truncated sample"));
    EXPECT_EQ(audio.AudioStartPosition(), 128);
    EXPECT_EQ(audio.AudioEndPosition(), sizeOf("truncated.mp3"));
}
