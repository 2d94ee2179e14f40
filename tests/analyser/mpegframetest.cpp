// The frame-level reader and the stream summary on hand-made byte fixtures.
#include "analysertestutil.h"

#include "analyser/mpegframe.h"
#include "analyser/mpeginfoclass.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace analysertest;

namespace {

// Reads the header from a read-only buffer, and only for a valid header goes on to the VBRI, Xing
// and LAME readers in that order. The returned frame holds whatever each of them set.
TMPEGFrame readFirstFrame(const QByteArray &AData)
{
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    TMPEGFrame frame;
    ReadFrameHeader(frame, buffer);
    if (frame.FIsValid) {
        ReadVBRIHeader(frame, buffer);
        ReadXingHeader(frame, buffer);
        ReadLAMETag(frame, buffer);
    }
    return frame;
}

// Runs the stream summary over the bytes with the given ID3v2 size and ID3v1 flag. It hands back
// the start offset that Decode2 returns through the optional pointer.
TMPEGInfoClass summary(const QByteArray &AData, qint64 AID3v2Size = 0, bool AID3v1 = false, qint64 *AStart = nullptr)
{
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    TMPEGInfoClass info;
    const qint64 start = info.Decode2(buffer, AID3v2Size, AID3v1);
    if (AStart)
        *AStart = start;
    return info;
}

QByteArray be32(quint32 AValue)
{
    // Four big-endian bytes, as the Xing, VBRI and LAME fields store their counts.
    QByteArray b(4, '\0');
    qToBigEndian(AValue, b.data());
    return b;
}

// A first frame (MPEG 1 stereo, 128 kbit/s) with "Xing"/"Info" at side-information length AOffset.
QByteArray xingAt(int AOffset, const char *ATag = "Xing", bool APadded = false)
{
    QByteArray f = fixtures::frame(Layout(9, APadded), 0);
    // The padding byte shifts the whole header, so every field offset below moves by one with it.
    const int at = 4 + AOffset + (APadded ? 1 : 0);
    f.replace(at, 4, ATag);
    f.replace(at + 4, 4, be32(0xF)); // frames, bytes, TOC, quality
    f.replace(at + 8, 4, be32(1234));
    f.replace(at + 12, 4, be32(567890));
    // Quality follows tag, flags, frames, bytes and the 100-byte TOC: 4 + 4 + 4 + 4 + 100 = 116.
    f.replace(at + 116, 4, be32(57));
    return f;
}

} // namespace

// Both readers must give the same byte length for a frame: the summary's FrameSize and the
// truncated FFrameLength of the frame reader. Each stream holds 12 identical frames filled with
// 0x55.
TEST(MPEGFrameTest, FrameLengthsOfBothReaders)
{
    const struct {
        int version, layer, bitrateIndex;
        bool padding;
        int length;
    } cases[] = {
        {3, 1, 9, false, 417}, // MPEG 1 Layer III 128 kbit/s 44100 Hz
        {3, 1, 9, true, 418},
        {2, 2, 8, false, 417}, // MPEG 2 Layer II 64 kbit/s 22050 Hz
        {2, 1, 8, false, 208}, // MPEG 2 Layer III 64 kbit/s 22050 Hz
    };
    for (const auto &c : cases) {
        fixtures::FrameSpec s;
        s.version = c.version;
        s.layer = c.layer;
        s.bitrateIndex = c.bitrateIndex;
        s.padding = c.padding;
        QByteArray data;
        for (int i = 0; i < 12; ++i)
            data += fixtures::frame(s, 0x55);
        const TMPEGInfoClass info = summary(data);
        EXPECT_TRUE(info.Frame().Found);
        EXPECT_EQ(info.FrameSize(), c.length) << c.version << "/" << c.layer;
        const TMPEGFrame frame = readFirstFrame(data);
        EXPECT_TRUE(frame.FIsValid);
        // FFrameLength is fractional, so it is truncated before the comparison.
        EXPECT_EQ(int(std::trunc(frame.FFrameLength)), c.length);
    }
}

TEST(MPEGFrameTest, XingHeaderPlaceAndInfoHeaders)
{
    const struct {
        int offset;
        const char *tag;
        bool padded;
        bool found;
        bool misplaced;
    } cases[] = {
        {32, "Xing", false, true, false}, // where MPEG 1 stereo puts it
        {17, "Xing", false, true, true},  // placed for mono
        {9, "Info", false, true, true},    {32, "Info", false, true, false},
        {32, "Xing", true, true, false}, // a padded frame moves it by one byte
        {20, "Xing", false, false, false},
    };
    for (const auto &c : cases) {
        const TMPEGFrame frame = readFirstFrame(xingAt(c.offset, c.tag, c.padded) + Frames(3));
        EXPECT_EQ(frame.FIsXing, c.found) << c.offset << c.tag;
        EXPECT_EQ(frame.FErrorInXingHeader, c.misplaced) << c.offset << c.tag;
        EXPECT_EQ(frame.FExpectedXingOffset, 32u);
        if (c.found) {
            EXPECT_EQ(frame.FXingFrames, 1234u);
            EXPECT_EQ(frame.FXingBytes, 567890u);
            EXPECT_EQ(frame.FXingQuality, 57u);
            // Header, offset, padding, tag, flags, frames, bytes, TOC and quality: for offset 32
            // unpadded, 4 + 32 + 16 + 100 + 4 = 156, where the LAME tag begins.
            EXPECT_EQ(frame.FXingEndPos, 4 + c.offset + (c.padded ? 1 : 0) + 4 + 4 + 4 + 4 + 100 + 4);
        }
    }
    // The stream summary looks only at its own fixed place (36 from the header) and knows no "Info".
    EXPECT_TRUE(summary(xingAt(32) + Frames(10)).VBR());
    EXPECT_FALSE(summary(xingAt(32, "Info") + Frames(10)).VBR());
}

TEST(MPEGFrameTest, LAMETagFieldsAndFragments)
{
    const struct {
        quint8 gain;
        const char *text;
    } gains[] = {{0x80, "0 dB"}, {0x83, "-4.5 dB"}, {0x02, "3 dB"}, {0x00, "0 dB"}};
    // Every field of the LAME tag stays the same across the loop; only the gain byte changes, and
    // it must produce the given text.
    for (const auto &g : gains) {
        QByteArray f = xingAt(32);
        QByteArray lame = "LAME3.99r";
        lame += char(0x12); // rev1, abr
        lame += char(160);  // lowpass 16000 Hz
        lame += QByteArray(8, '\0');
        lame += char(0x30 | 2);                // nspsytune, nssafejoint, ATH 2
        lame += char(128);                     // ABR target
        // Two 12-bit values in three bytes: 0x240 = 576 and 0x040 = 64.
        lame += QByteArray("\x24\x00\x40", 3); // delay 576, padding 64
        lame += char((3 << 2) | (1 << 6));     // joint, 44.1 kHz
        lame += char(g.gain);
        lame += "\x08\x01"; // DPL encoding, preset 1
        lame += be32(99999) + QByteArray(4, '\0');
        // Right after the Xing quality field, at 4 + 32 + 120 = 156.
        f.replace(4 + 32 + 120, lame.size(), lame);
        const TMPEGFrame frame = readFirstFrame(f + Frames(2));
        ASSERT_TRUE(frame.FIsLAME);
        EXPECT_EQ(frame.FLameGain, QString::fromLatin1(g.text));
        EXPECT_EQ(frame.FLAMEString, QStringLiteral("LAME3.99r"));
        EXPECT_EQ(frame.FLameTagRevision, QStringLiteral("rev1"));
        EXPECT_EQ(frame.FLameVBRMethod, QStringLiteral("abr"));
        EXPECT_TRUE(frame.FLameIsABR);
        EXPECT_EQ(frame.FLameLowpass, 16000u);
        EXPECT_TRUE(frame.FLame_nspsytune && frame.FLame_nssafejoint && !frame.FLame_nogap_continued);
        EXPECT_EQ(frame.FLameATH, 2);
        EXPECT_EQ(frame.FLameEncoderDelay, 576u);
        EXPECT_EQ(frame.FLamePaddedSamples, 64u);
        EXPECT_EQ(frame.FLameStereoMode, QStringLiteral("joint"));
        EXPECT_EQ(frame.FLameInputFreq, QStringLiteral("44.1 khz"));
        EXPECT_EQ(frame.FLameSurroundInfo, QStringLiteral("DPL encoding"));
        EXPECT_EQ(frame.FLamePreset, 1u);
        EXPECT_EQ(frame.FLameLength, 99999u);
    }

    // Only the version string is written. The zero bytes after it give a minimum bitrate of 0 and
    // "no" flags, and no frames follow this time.
    QByteArray f = xingAt(32);
    f.replace(4 + 32 + 120, 9, "LAME3.99r");
    QStringList lines;
    const TMPEGFrame frame = readFirstFrame(f);
    AddLAMETagXML(frame, lines);
    AddXingTagXML(frame, lines);
    AddVBRITagXML(frame, lines); // no VBRI header: nothing
    EXPECT_EQ(lines.first(), QStringLiteral("<lame-tag>"));
    EXPECT_TRUE(lines.contains(QStringLiteral("<version value=\"LAME3.99r\"/>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<minimum-bitrate value=\"0\" is-abr=\"0\"/>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<nspsytune value=\"no\"/>")));
    // The Xing fragment follows the LAME fragment. Its TOC is an empty element because the flags
    // in xingAt include the TOC.
    const qsizetype xing = lines.indexOf(QStringLiteral("<xing-tag>"));
    ASSERT_GT(xing, 0);
    EXPECT_EQ(lines.mid(xing), (QStringList{"<xing-tag>", "<frames value=\"1234\"/>", "<bytes value=\"567890\"/>",
                                            "<toc/>", "<quality value=\"57\"/>", "</xing-tag>"}));
}

TEST(MPEGFrameTest, LAMETagVBRMethodNames)
{
    // The low nibble of the byte behind the version string; the methods the tag
    // format leaves undefined stay "unknown".
    const char *const names[16] = {"unknown", "cbr",     "abr",        "vbr old / vbr rh", "vbr mtrh", "vbr mt",
                                   "unknown", "unknown", "cbr 2 pass", "abr 2 pass",       "unknown",  "unknown",
                                   "unknown", "unknown", "unknown",    "unknown"};
    for (int method = 0; method < 16; ++method) {
        QByteArray f = xingAt(32);
        // The method byte directly follows a nine-character version string, so a three-digit
        // version moves nothing.
        f.replace(4 + 32 + 120, 10, QByteArray("LAME3.100") + char(method));
        const TMPEGFrame frame = readFirstFrame(f + Frames(2));
        ASSERT_TRUE(frame.FIsLAME) << method;
        EXPECT_EQ(frame.FLameVBRMethod, QString::fromLatin1(names[method])) << method;
        // Only method 2 counts as ABR.
        EXPECT_EQ(frame.FLameIsABR, method == 2) << method;
        QStringList lines;
        AddLAMETagXML(frame, lines);
        EXPECT_TRUE(lines.contains(QStringLiteral("<vbr-method value=\"%1\"/>").arg(QLatin1String(names[method]))))
            << method;
    }
}

TEST(MPEGFrameTest, VBRIHeaderAndItsFragment)
{
    // After the fixture's VBRI frame at byte 36, the header fields are overwritten with version 1,
    // delay 2 and quality 0x4B = 75. The TOC fields become 10 entries, scale 1, 2 bytes each and
    // 0x32 = 50 frames per entry.
    QByteArray f = fixtures::vbriFrame(Layout(), 500, 200000);
    // version 1, delay 2, quality 75, bytes, frames, 10 entries, scale 1, 2 bytes each, 50 frames each
    f.replace(36 + 4, 6, QByteArray("\x00\x01\x00\x02\x00\x4B", 6));
    f.replace(36 + 18, 8, QByteArray("\x00\x0A\x00\x01\x00\x02\x00\x32", 8));
    const TMPEGFrame frame = readFirstFrame(f + Frames(2));
    ASSERT_TRUE(frame.FIsVBRI);
    EXPECT_EQ(frame.FVBRIFrames, 500u);
    EXPECT_EQ(frame.FVBRIBytes, 200000u);
    // 10 entries of 2 bytes each.
    EXPECT_EQ(frame.FVBRITOCSize, 20u);
    QStringList lines;
    AddVBRITagXML(frame, lines);
    EXPECT_EQ(lines, (QStringList{"<vbri-tag>", "<version value=\"1\"/>", "<quality value=\"75\"/>",
                                  "<bytes value=\"200000\"/>", "<frames value=\"500\"/>", "<toc-entries value=\"10\"/>",
                                  "<scale value=\"1\"/>", "<size value=\"2\"/>", "<frames-per-entry value=\"50\"/>",
                                  "<toc-size value=\"20\"/>", "</vbri-tag>"}));
    const TMPEGInfoClass info = summary(f + Frames(10));
    EXPECT_EQ(info.Encoder(), QStringLiteral("FhG"));
    // The summary takes the total from the VBRI frame count, not from the ten frames that follow.
    EXPECT_EQ(info.TotalFrames(), 500);
}

TEST(MPEGFrameTest, SummaryEncoderVendorAndSearchWindow)
{
    // A vendor string in the tail, or behind the Xing header, names the encoder
    // with the version digits of its first nine characters.
    const struct {
        QByteArray vendor;
        const char *encoder;
    } vendors[] = {
        {"LAME3.99", "LAME 3.99"},   {"LAME3.100", "LAME 3.100"}, {"LAME3.99r", "LAME 3.99"},
        {"LAME3.99.5", "LAME 3.99"}, {"LAME3.98 ", "LAME 3.98"},  {"LAME3.9x", "LAME"},
        {"LAMEx.100", "LAME"},
    };
    for (const auto &v : vendors) {
        QByteArray data = Frames(20);
        // The vendor string is written 300 bytes before the end of the stream. With an ID3v1 tag
        // added, the summary must still find it before the tag.
        data.replace(data.size() - 300, v.vendor.size(), v.vendor);
        EXPECT_EQ(summary(data).Encoder(), QString::fromLatin1(v.encoder)) << v.vendor.constData();
        EXPECT_EQ(summary(data + fixtures::id3v1Tag(), 0, true).Encoder(), QString::fromLatin1(v.encoder))
            << v.vendor.constData();
        QByteArray vbr = xingAt(32);
        vbr.replace(4 + 32 + 120, v.vendor.size(), v.vendor);
        EXPECT_EQ(summary(vbr + Frames(10)).Encoder(), QString::fromLatin1(v.encoder)) << v.vendor.constData();
    }

    // A header at 1730 or later of a block is not examined there; the search goes on in the next block.
    qint64 start = -1;
    const QByteArray late = QByteArray(1730, char(0x11)) + Frames(20);
    const TMPEGInfoClass info = summary(late, 0, false, &start);
    EXPECT_TRUE(info.Frame().Found);
    // The search goes on in the next block and finds the header five frames later: 1730 + 5 * 417
    // = 3815.
    EXPECT_EQ(start, 1730 + 5 * 417);
    start = -1;
    summary(QByteArray(1729, char(0x11)) + Frames(20), 0, false, &start);
    EXPECT_EQ(start, 1729);

    // Zero bytes behind the tag are skipped; a lone first frame whose six bytes behind the header are zero is taken.
    const QByteArray lone =
        fixtures::id3v2Tag(100) + QByteArray(5000, '\0') + fixtures::frame(Layout(), 0) + QByteArray(3000, char(0x11));
    summary(lone, 100, false, &start);
    // The frame follows 100 tag bytes and 5000 zeros, at 5100.
    EXPECT_EQ(start, 5100);
}

// An empty stream gives the reset texts and zero values, and every cut of a frame up to 200 bytes
// is read without a crash.
TEST(MPEGFrameTest, ShortAndEmptyStreams)
{
    // Nothing accepted: the reset texts.
    const TMPEGInfoClass empty = summary(QByteArray());
    EXPECT_EQ(empty.MPEGVersion(), QStringLiteral("MPEG ?"));
    EXPECT_EQ(empty.MPEGLayer(), QStringLiteral("Layer ?"));
    EXPECT_EQ(empty.Channels(), QStringLiteral("Unknown"));
    EXPECT_EQ(empty.Emphasis(), QStringLiteral("Unknown"));
    EXPECT_EQ(empty.Encoder(), QStringLiteral("Unknown"));
    EXPECT_EQ(empty.Bitrate(), 0);
    EXPECT_EQ(empty.Duration(), 0);

    // Every cut of a first frame with Xing and LAME tag is read without harm.
    QByteArray full = xingAt(32);
    full.replace(4 + 32 + 120, 9, "LAME3.99r");
    for (qsizetype n = 0; n <= 200; ++n) {
        const TMPEGFrame frame = readFirstFrame(full.left(n));
        // Only a complete four-byte header makes the frame valid.
        EXPECT_EQ(frame.FIsValid, n >= 4);
        summary(full.left(n));
    }
}
