// FLAC files: the properties reader against the encoder's own tools, the block
// places it finds, damaged and real-world files, and the metadata writer's block
// layouts, kept blocks and frames, checked with flac and metaflac.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/flac/vexaaudiofileflacfile.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <unistd.h>

using namespace fixtures;
using testsupport::run;

namespace {

// The same names both run the tools and are checked in SetUp, which skips the test when one is
// missing.
const QString kFlac = QStringLiteral("flac");
const QString kMetaflac = QStringLiteral("metaflac");

// The picture data for pictureBody, also written to a file for metaflac to import.
QByteArray onePixelPng()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

// Most significant byte first: 16 gives 00 00 00 10.
QByteArray be32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[3 - i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
    return bytes;
}

// Vorbis comment lengths and counts are little-endian, so this reverses be32's bytes.
QByteArray le32(quint32 AValue)
{
    QByteArray bytes = be32(AValue);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// The header byte is the type, with 0x80 set on the last block. The length keeps only be32's low
// three bytes, so the field holds at most 0xFFFFFF. For example, type 4, last, with a 10-byte body
// gives 84 00 00 0A. ALength lets a header claim a length its body does not have.
QByteArray blockBytes(quint8 AType, const QByteArray &ABody, bool ALast, qint64 ALength = -1)
{
    const quint32 length = ALength < 0 ? quint32(ABody.size()) : quint32(ALength);
    return QByteArray(1, char(AType | (ALast ? 0x80 : 0))) + be32(length).mid(1) + ABody;
}

// Vendor length, vendor, comment count, then each comment's length and bytes.
QByteArray commentBody(const QByteArray &AVendor, const QList<QByteArray> &AComments)
{
    QByteArray body = le32(AVendor.size()) + AVendor + le32(AComments.size());
    for (const QByteArray &comment : AComments)
        body += le32(comment.size()) + comment;
    return body;
}

// A front cover: a 1x1 PNG with a description.
QByteArray pictureBody(const QByteArray &ADescription)
{
    // The fields are picture type 3, MIME length 9 and "image/png", the description, width 1,
    // height 1, depth 24, 0 colours, then the data's length and bytes.
    const QByteArray png = onePixelPng();
    return be32(3) + be32(9) + "image/png" + be32(ADescription.size()) + ADescription + be32(1) + be32(1) + be32(24) +
           be32(0) + be32(png.size()) + png;
}

// Hex digests make a failed comparison of large bodies print short.
QByteArray sha1(const QByteArray &AData)
{
    return QCryptographicHash::hash(AData, QCryptographicHash::Sha1).toHex();
}

// A metadata block as metaflac lists it; Body is the position of its body.
struct TListed {
    // Type, Length and LastSeen mark whether their field was met yet, so a later inner line of the
    // same block cannot overwrite it.
    int Type = -1;
    bool Last = false;
    bool LastSeen = false;
    qint64 Length = -1;
    // Computed after parsing from the lengths, not read from the listing.
    qint64 Body = 0;
};

// The blocks metaflac lists (empty when it refuses the file). Inner fields of a
// block (a picture's type) come after its own, so only the first of each counts.
QList<TListed> listBlocks(const QString &AFile)
{
    const testsupport::ToolResult r = run(kMetaflac, {QStringLiteral("--list"), AFile});
    // An empty list is how the tests tell that metaflac refused the file.
    if (r.exitCode != 0)
        return {};
    QList<TListed> blocks;
    for (const QByteArray &line : r.out.split('\n')) {
        if (line.startsWith("METADATA block #")) {
            blocks.append(TListed());
            continue;
        }
        if (blocks.isEmpty())
            continue;
        TListed &b = blocks.last();
        // Takes the number before the first space of the type line.
        if (line.startsWith("  type: ") && b.Type < 0)
            b.Type = line.mid(8).split(' ').first().toInt();
        else if (line.startsWith("  is last: ") && !b.LastSeen) {
            b.Last = line.mid(11).trimmed() == "true";
            b.LastSeen = true;
        } else if (line.startsWith("  length: ") && b.Length < 0)
            b.Length = line.mid(10).trimmed().toLongLong();
    }
    // After the 4-byte "fLaC" marker, each block has a 4-byte header. The first body therefore
    // starts at 8, and behind a 34-byte STREAMINFO the next body starts at 8 + 34 + 4 = 46.
    qint64 pos = 4;
    for (TListed &b : blocks) {
        b.Body = pos + 4;
        pos = b.Body + b.Length;
    }
    return blocks;
}

// "0 4 6 1*": the block types in order, the one flagged last starred.
QString layoutOf(const QList<TListed> &ABlocks)
{
    QStringList parts;
    for (const TListed &b : ABlocks)
        parts << QString::number(b.Type) + (b.Last ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char(' '));
}

qint64 audioStart(const QList<TListed> &ABlocks)
{
    // The frames begin where the last block's body ends. With no blocks listed this gives 0.
    return ABlocks.isEmpty() ? 0 : ABlocks.last().Body + ABlocks.last().Length;
}

QString metaflacShow(const QString &AFile, const QString &AOption)
{
    return QString::fromUtf8(run(kMetaflac, {AOption, AFile}).out).trimmed();
}

bool flacTestPasses(const QString &AFile)
{
    // flac -t decodes the file silently. Exit code 0 means it decoded without error.
    return run(kFlac, {QStringLiteral("-t"), QStringLiteral("-s"), AFile}).exitCode == 0;
}

void loadBytes(TVexaAudioFileFLACFile &AReader, const QByteArray &AData, qint64 AOffset = 0)
{
    // QBuffer needs a byte array it can point at. The copy leaves AData untouched and lives only
    // until this returns.
    QByteArray copy = AData;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    AReader.LoadFromStream(buffer, QString(), AOffset);
}

void loadFile(TVexaAudioFileFLACFile &AReader, const QString &AFile, qint64 AOffset = 0)
{
    // A failed ASSERT here returns from this helper only. The calling test goes on and checks a
    // reader that loaded nothing.
    QFile file(AFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    AReader.LoadFromStream(file, AFile, AOffset);
}

// Metadata bodies of tool-made files, by letter: S SEEKTABLE, V VORBIS_COMMENT,
// C CUESHEET, I PICTURE, P PADDING, A APPLICATION; and the frames behind them.
struct TParts {
    QByteArray StreamInfo;
    QByteArray Vendor;
    QByteArray Frames;
    QMap<char, QByteArray> Bodies;
};

quint8 typeOfLetter(char ALetter)
{
    // The same type numbers as the positions in " PASVCI". An unknown letter gives 0 from
    // QMap::value.
    static const QMap<char, quint8> types = {{'P', 1}, {'A', 2}, {'S', 3}, {'V', 4}, {'C', 5}, {'I', 6}};
    return types.value(ALetter);
}

// "fLaC", STREAMINFO, the blocks named by ALetters in that order, the frames.
QByteArray assemble(const TParts &AParts, const char *ALetters)
{
    // STREAMINFO is flagged last only when no letters follow, and otherwise the final listed block
    // is. A letter without a body gives a zero-length block.
    const int n = int(std::strlen(ALetters));
    QByteArray out = "fLaC" + blockBytes(0, AParts.StreamInfo, n == 0);
    for (int i = 0; i < n; ++i)
        out += blockBytes(typeOfLetter(ALetters[i]), AParts.Bodies.value(ALetters[i]), i == n - 1);
    return out + AParts.Frames;
}

class FLACFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        for (const QString &tool : {kFlac, kMetaflac})
            if (!testsupport::haveTool(tool))
                GTEST_SKIP() << tool.toStdString() << " is not installed";
    }

    QString path(const QString &AName) const { return FDir.filePath(AName); }

    QStringList entries() const
    {
        // Hidden files are listed as well, so a left-behind temporary file shows up when lists are
        // compared.
        return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A FLAC file encoded from raw PCM of that format (a test tone at 16 bits).
    bool encode(const QString &AFile,
                const QStringList &AArgs = {QStringLiteral("--no-padding"), QStringLiteral("--no-seektable")},
                int ARate = 44100, int AChannels = 2, int ABits = 16, qint64 ASamples = 44100) const
    {
        // The tone is made a second longer than needed, then sized to exactly ASamples frames:
        // 44100 samples × 2 channels × 2 bytes = 176400 bytes.
        QByteArray pcm = testsupport::tonePcm(ARate, AChannels, double(ASamples) / ARate + 1.0);
        pcm.resize(ASamples * AChannels * (ABits / 8));
        const QString raw = AFile + QStringLiteral(".raw");
        if (!writeFile(raw, pcm))
            return false;
        const QStringList args = QStringList{QStringLiteral("-s"),
                                             QStringLiteral("-f"),
                                             QStringLiteral("--force-raw-format"),
                                             QStringLiteral("--endian=little"),
                                             QStringLiteral("--sign=signed"),
                                             QStringLiteral("--channels=%1").arg(AChannels),
                                             QStringLiteral("--bps=%1").arg(ABits),
                                             QStringLiteral("--sample-rate=%1").arg(ARate)} +
                                 AArgs + QStringList{QStringLiteral("-o"), AFile, raw};
        const bool ok = run(kFlac, args).exitCode == 0;
        // The raw file goes whether encoding worked or not, so only the tests' own files stay in
        // the folder.
        QFile::remove(raw);
        return ok;
    }

    // The parts of a file made by the encoder with its seek table and padding,
    // given a cue sheet and a picture by metaflac, and an application block.
    TParts parts() const
    {
        TParts p;
        const QString file = path(QStringLiteral("parts.flac"));
        const QString cue = path(QStringLiteral("parts.cue"));
        const QString png = path(QStringLiteral("parts.png"));
        // On any failure p comes back with no frames, which callers check with
        // ASSERT_FALSE(p.Frames.isEmpty()).
        if (!encode(file, {}) || !writeFile(cue, "FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n") ||
            !writeFile(png, onePixelPng()))
            return p;
        // The result is not checked here. BlockLayouts asserts that the cue sheet and picture
        // bodies were found.
        run(kMetaflac, {QStringLiteral("--import-cuesheet-from=") + cue,
                        QStringLiteral("--import-picture-from=3||cover||") + png, file});
        const QByteArray bytes = readFile(file);
        const QList<TListed> blocks = listBlocks(file);
        for (const TListed &b : blocks) {
            // Type 0 maps to a space but is stored in StreamInfo instead. Types above 6 give '?'
            // and are never stored. Only the first block of each type is kept.
            const char letter = b.Type >= 0 && b.Type <= 6 ? " PASVCI"[b.Type] : '?';
            if (b.Type == 0)
                p.StreamInfo = bytes.mid(b.Body, b.Length);
            else if (b.Type <= 6 && !p.Bodies.contains(letter))
                p.Bodies.insert(letter, bytes.mid(b.Body, b.Length));
        }
        // metaflac lists application data as text: a line of its own keeps the
        // listing readable.
        p.Bodies.insert('A', QByteArray("nimb") + QByteArray("application data\n"));
        p.Vendor = metaflacShow(file, QStringLiteral("--show-vendor-tag")).toUtf8();
        // Everything behind the last listed block is the frames that tests later compare by hash.
        p.Frames = bytes.mid(audioStart(blocks));
        // Removing the helper files leaves the folder as entries() expects.
        QFile::remove(file);
        QFile::remove(cue);
        QFile::remove(png);
        return p;
    }

    QTemporaryDir FDir;
};

// Empty subclasses give the groups of tests their own names while sharing the fixture.
class FLACFileProperties : public FLACFileTest
{
};
class FLACFileDamaged : public FLACFileTest
{
};
class FLACFileWriter : public FLACFileTest
{
};
class FLACFileCorpus : public FLACFileTest
{
};

// A non-ASCII title checks that the comments are written as UTF-8.
const QList<QByteArray> kComments = {"TITLE=Grüße", "ARTIST=Someone"};

} // namespace

// --- properties -------------------------------------------------------------

TEST_F(FLACFileProperties, MatchTheEncodersTools)
{
    if (!testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is not installed";
    struct Case {
        int Rate, Channels, Bits;
        qint64 Samples;
    };
    // Duration is whole seconds, rounded down: 154350 samples at 44100 Hz are 3.5 s, giving 3. The
    // 8000 Hz case holds 7000 samples, 0.875 s, so duration 0 and bitrate 0.
    const Case cases[] = {
        {44100, 2, 16, 154350}, // 3.5 s
        {96000, 1, 24, 250000},
        {8000, 6, 8, 7000}, // shorter than a second: no duration, no bitrate
        {22050, 2, 16, 44100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rate << " Hz, " << c.Channels << " ch, " << c.Bits << " bits");
        const QString file = path(QStringLiteral("p.flac"));
        ASSERT_TRUE(encode(file, {}, c.Rate, c.Channels, c.Bits, c.Samples));
        TVexaAudioFileFLACFile reader;
        loadFile(reader, file);
        ASSERT_TRUE(reader.Exists());
        EXPECT_TRUE(reader.HeaderFound());
        EXPECT_FALSE(reader.MetadataDamaged());
        EXPECT_EQ(QString::number(reader.SampleRate()), metaflacShow(file, QStringLiteral("--show-sample-rate")));
        EXPECT_EQ(QString::number(reader.Channels()), metaflacShow(file, QStringLiteral("--show-channels")));
        EXPECT_EQ(QString::number(reader.BitsPerSample()), metaflacShow(file, QStringLiteral("--show-bps")));
        EXPECT_EQ(QString::number(reader.Samples()), metaflacShow(file, QStringLiteral("--show-total-samples")));
        const qint64 size = QFileInfo(file).size();
        const quint32 seconds = quint32(std::floor(testsupport::ffprobeDuration(file)));
        EXPECT_EQ(reader.Duration(), seconds);
        // Bitrate is kbit/s in integer steps, size × 8 / seconds / 1000. A 300000-byte file of 3 s
        // gives 800. Zero seconds gives 0, not a division.
        EXPECT_EQ(reader.Bitrate(), seconds ? quint32(size * 8 / seconds / 1000) : 0u);
        EXPECT_EQ(reader.FileSize(), size);
        EXPECT_EQ(reader.Version(), QStringLiteral("FLAC"));
        EXPECT_EQ(reader.GetFileType(), QStringLiteral("FLAC"));
        EXPECT_TRUE(reader.IsVBR());
    }
}

TEST_F(FLACFileProperties, StreamInfoPatches)
{
    const QString file = path(QStringLiteral("base.flac"));
    ASSERT_TRUE(encode(file));
    const QByteArray base = readFile(file);
    struct Case {
        const char *Name;
        std::function<void(QByteArray &)> Patch;
        qint64 Samples;
        quint32 SampleRate, Duration;
    };
    // STREAMINFO's body starts at file byte 8. The 20-bit sample rate fills bytes 18, 19 and the
    // high nibble of 20. Channels and bits per sample take the rest of 20 and the high nibble of
    // 21, and the 36-bit count follows.
    const Case cases[] = {
        // The count has 36 bits: the four in byte 21 are its highest.
        {"sample count above 32 bits",
         [](QByteArray &d) {
             // The high nibble of byte 21 holds bits-per-sample bits and is kept. The count
             // becomes 2^32 + 16 = 4294967312, and 4294967312 / 44100 = 97391 s.
             d[21] = char((quint8(d[21]) & 0xF0) | 0x01);
             d.replace(22, 4, be32(16));
         },
         (qint64(1) << 32) + 16, 44100, quint32(((qint64(1) << 32) + 16) / 44100)},
        {"sample rate 0",
         [](QByteArray &d) {
             d[18] = 0;
             d[19] = 0;
             // The low nibble of byte 20 holds channel and bits-per-sample bits, so only the rate
             // is cleared. The count stays 44100, but with rate 0 both duration and bitrate must
             // be 0.
             d[20] = char(quint8(d[20]) & 0x0F);
         },
         44100, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray data = base;
        c.Patch(data);
        ASSERT_TRUE(writeFile(file, data));
        TVexaAudioFileFLACFile reader;
        loadFile(reader, file);
        ASSERT_TRUE(reader.Exists());
        EXPECT_EQ(QString::number(reader.Samples()), metaflacShow(file, QStringLiteral("--show-total-samples")));
        EXPECT_EQ(reader.Samples(), c.Samples);
        EXPECT_EQ(reader.SampleRate(), c.SampleRate);
        EXPECT_EQ(reader.Duration(), c.Duration);
        if (c.Duration == 0) {
            EXPECT_EQ(reader.Bitrate(), 0u);
        }
    }
}

TEST_F(FLACFileProperties, BlockPlacesMatchTheListing)
{
    const TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    // Every expected place below is shifted by this tag's size, since the reader is given that
    // size as its offset.
    const QByteArray id3v2 = id3v2Tag(1000);
    struct Case {
        const char *Layout;
        int Unknown;
        bool PicturesAfterComments;
    };
    // S, A and C count as unknown blocks: three in SVACIIP and one in S. Pictures come after
    // comments only in the first layout.
    for (const Case &c : {Case{"SVACIIP", 3, true}, Case{"IVP", 0, false}, Case{"S", 1, false}}) {
        SCOPED_TRACE(c.Layout);
        const QString file = path(QStringLiteral("places.flac"));
        const QByteArray flac = assemble(p, c.Layout);
        ASSERT_TRUE(writeFile(file, flac));
        const QList<TListed> listed = listBlocks(file);
        ASSERT_FALSE(listed.isEmpty());
        // Read behind an ID3v2 tag, as the facade loads a tagged file.
        ASSERT_TRUE(writeFile(file, id3v2 + flac));
        TVexaAudioFileFLACFile reader;
        loadFile(reader, file, id3v2.size());
        ASSERT_TRUE(reader.Exists());
        EXPECT_FALSE(reader.MetadataDamaged());

        QList<qint64> pictures;
        QList<quint32> pictureLengths;
        qint64 comments = -1, padding = -1;
        for (const TListed &b : listed) {
            if (b.Type == 6) {
                pictures << id3v2.size() + b.Body;
                pictureLengths << quint32(b.Length);
            } else if (b.Type == 4) {
                comments = id3v2.size() + b.Body;
                EXPECT_EQ(reader.VorbisCommentsLength(), quint32(b.Length));
            } else if (b.Type == 1) {
                padding = id3v2.size() + b.Body;
            }
        }
        EXPECT_EQ(reader.VorbisCommentsOffset(), comments);
        EXPECT_EQ(reader.PictureOffsets(), pictures);
        EXPECT_EQ(reader.PictureLengths(), pictureLengths);
        EXPECT_EQ(reader.HasPictures(), !pictures.isEmpty());
        EXPECT_EQ(reader.PicturesAfterComments(), c.PicturesAfterComments);
        EXPECT_EQ(reader.PaddingOffset(), padding);
        EXPECT_EQ(reader.HasPadding(), padding >= 0);
        EXPECT_EQ(reader.NumberOfUnknownBlocks(), c.Unknown);
        EXPECT_EQ(reader.HasUnknownBlocks(), c.Unknown > 0);
        EXPECT_EQ(reader.RawDataStart(), id3v2.size() + audioStart(listed));

        QFile stream(file);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        if (comments >= 0) {
            const QByteArray body =
                TVexaAudioFileFLACFile::ReadBlockBody(stream, comments, reader.VorbisCommentsLength());
            // A comment body starts with the vendor's little-endian length, so these bytes must be
            // the vendor that metaflac showed.
            EXPECT_EQ(body.mid(4, qFromLittleEndian<quint32>(body.constData())), p.Vendor);
        }
        for (qsizetype i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(TVexaAudioFileFLACFile::ReadBlockBody(stream, pictures[i], pictureLengths[i]), p.Bodies['I']);
        // Past the end of the stream nothing is read.
        EXPECT_TRUE(TVexaAudioFileFLACFile::ReadBlockBody(stream, stream.size() - 10, 11).isEmpty());
        EXPECT_TRUE(TVexaAudioFileFLACFile::ReadBlockBody(stream, -1, 4).isEmpty());
    }
}

// --- damaged input ----------------------------------------------------------

TEST_F(FLACFileDamaged, ReadsWhatItCanAndNeverCrashes)
{
    const TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    // STREAMINFO is not flagged last and nothing follows it, so a reader meets the stream's end
    // while still expecting blocks.
    const QByteArray lone = "fLaC" + blockBytes(0, p.StreamInfo, false);
    const QByteArray comment = blockBytes(4, p.Bodies['V'], false);
    const QByteArray picture = blockBytes(6, p.Bodies['I'], false);
    struct Case {
        const char *Name;
        QByteArray Data;
        qint64 Offset;
        bool HeaderFound, Exists, Damaged;
        int Pictures;
    };
    // Without the marker, or at an offset outside the data, the header is not found. With the
    // marker but no whole STREAMINFO of at least 34 bytes, the stream does not exist. Once
    // STREAMINFO is read, ending before a last block makes the metadata damaged. A picture found
    // before a block whose length overruns the file is still reported. No case yields a comment
    // offset.
    const Case cases[] = {
        {"empty", {}, 0, false, false, false, 0},
        {"marker only", "fLaC", 0, true, false, false, 0},
        {"no marker", "fLaX" + blockBytes(0, p.StreamInfo, true) + p.Frames, 0, false, false, false, 0},
        {"first block is no STREAMINFO", "fLaC" + blockBytes(4, p.Bodies['V'], true) + p.Frames, 0, true, false, false,
         0},
        {"STREAMINFO shorter than 34 bytes", "fLaC" + blockBytes(0, p.StreamInfo.left(20), true) + p.Frames, 0, true,
         false, false, 0},
        {"STREAMINFO cut off", lone.left(30), 0, true, false, false, 0},
        {"offset past the end", assemble(p, "V"), 1 << 20, false, false, false, 0},
        {"negative offset", assemble(p, "V"), -4, false, false, false, 0},
        {"stream ends without a last block", lone, 0, true, true, true, 0},
        {"block header cut off", lone + comment.left(2), 0, true, true, true, 0},
        {"comment block runs past the end", lone + comment.left(comment.size() - 1), 0, true, true, true, 0},
        {"largest length field", lone + picture + blockBytes(2, "nimb", true, 0xFFFFFF) + p.Frames, 0, true, true, true,
         1},
        {"zero-length blocks up to the end", lone + blockBytes(1, {}, false).repeated(1000), 0, true, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TVexaAudioFileFLACFile reader;
        loadBytes(reader, c.Data, c.Offset);
        EXPECT_EQ(reader.HeaderFound(), c.HeaderFound);
        EXPECT_EQ(reader.Exists(), c.Exists);
        EXPECT_EQ(reader.MetadataDamaged(), c.Damaged);
        EXPECT_EQ(reader.PictureOffsets().size(), c.Pictures);
        EXPECT_EQ(reader.VorbisCommentsOffset(), -1);
        // However the metadata ends, the start of the frames never lies past the data.
        EXPECT_LE(reader.RawDataStart(), c.Data.size());
    }

    // Bytes changed at random in the metadata and the file cut anywhere: the
    // places found always lie inside the stream.
    const QByteArray good = assemble(p, "SVCIAP");
    // A fixed seed makes a failing round come back on every run.
    QRandomGenerator random(7);
    for (int round = 0; round < 400; ++round) {
        QByteArray data = good;
        // One to five bytes change, at positions 4 to 199, so the marker stays and most rounds get
        // into the blocks. Half the rounds also cut the data short.
        for (int k = random.bounded(1, 6); k > 0; --k)
            data[random.bounded(4, 200)] = char(random.bounded(256));
        if (random.bounded(2))
            data.truncate(random.bounded(data.size()));
        TVexaAudioFileFLACFile reader;
        loadBytes(reader, data);
        if (!reader.Exists())
            continue;
        EXPECT_LE(reader.RawDataStart(), data.size());
        // With no comment block found, the offset is -1 and the length 0, so this check passes.
        EXPECT_LE(reader.VorbisCommentsOffset() + reader.VorbisCommentsLength(), data.size());
        for (qsizetype i = 0; i < reader.PictureOffsets().size(); ++i)
            EXPECT_LE(reader.PictureOffsets()[i] + reader.PictureLengths()[i], data.size());
    }
}

// --- the writer ---------------------------------------------------------------

TEST_F(FLACFileWriter, BlockLayouts)
{
    const TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    ASSERT_TRUE(p.Bodies.contains('S') && p.Bodies.contains('C') && p.Bodies.contains('I'));
    struct Case {
        const char *Name;
        const char *Old; // the old file's blocks behind STREAMINFO
        int Pictures;    // pictures written
        const char *Expected;
    };
    // The writer puts STREAMINFO first, then the comments, the new pictures and padding. Other old
    // blocks follow in their old order, and the final block is flagged last. Padding is written
    // when the old file had some or when pictures are written, so CS gets none.
    const Case cases[] = {
        {"no padding, no pictures", "V", 0, "0 4*"},
        {"lone STREAMINFO", "", 0, "0 4*"},
        {"padding is written anew", "VP", 0, "0 4 1*"},
        {"pictures bring padding", "V", 2, "0 4 6 6 1*"},
        {"old pictures and comments replaced", "IVIP", 1, "0 4 6 1*"},
        {"other blocks kept in order", "SVCAP", 0, "0 4 1 3 5 2*"},
        {"other blocks behind pictures and padding", "ASIVPC", 1, "0 4 6 1 2 3 5*"},
        {"other blocks without padding", "CS", 0, "0 4 5 3*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = path(QStringLiteral("layout.flac"));
        const QByteArray old = assemble(p, c.Old);
        ASSERT_TRUE(writeFile(file, old));
        ASSERT_FALSE(listBlocks(file).isEmpty());
        QList<QByteArray> pictures;
        for (int i = 0; i < c.Pictures; ++i)
            pictures << pictureBody("picture " + QByteArray::number(i));

        TVexaAudioFileFLACFile writer;
        // The last argument says whether the file ends in an ID3v1 tag.
        writer.SaveTag(file, commentBody("nimbal", kComments), pictures, false);

        const QByteArray written = readFile(file);
        const QList<TListed> blocks = listBlocks(file);
        EXPECT_EQ(layoutOf(blocks), QLatin1String(c.Expected));
        EXPECT_TRUE(flacTestPasses(file));
        // The frames behind the new metadata must be byte for byte the assembled ones.
        EXPECT_EQ(sha1(written.mid(audioStart(blocks))), sha1(p.Frames));
        int picture = 0;
        for (const TListed &b : blocks) {
            QByteArray expected;
            if (b.Type == 0)
                expected = p.StreamInfo;
            else if (b.Type == 1)
                expected = QByteArray(2040, '\0');
            else if (b.Type == 4)
                expected = commentBody(std::strchr(c.Old, 'V') ? p.Vendor : "nimbal", kComments);
            else if (b.Type == 6)
                expected = pictures.value(picture++);
            else // kept blocks travel byte for byte
                expected = p.Bodies.value(QByteArray(" PASVCI").at(b.Type));
            EXPECT_EQ(written.mid(b.Body, b.Length), expected) << "type " << b.Type;
        }
        EXPECT_EQ(metaflacShow(file, QStringLiteral("--export-tags-to=-")), QString::fromUtf8(kComments.join('\n')));
        // Only the target remains, so the writer left no working file behind.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("layout.flac")});
    }
}

TEST_F(FLACFileWriter, KeepsTheFilesVendor)
{
    TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    struct Case {
        const char *Name;
        QByteArray OldComment; // empty: no comment block
        QByteArray Expected;
    };
    const Case cases[] = {
        {"the file's vendor stays", commentBody("Some Encoder 1.0", {"TITLE=old"}), "Some Encoder 1.0"},
        {"an empty vendor takes the new one", commentBody({}, {"TITLE=old"}), "Nimbal Audio Joiner"},
        {"a file without comments takes the new one", {}, "Nimbal Audio Joiner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = path(QStringLiteral("vendor.flac"));
        p.Bodies['V'] = c.OldComment;
        // An empty old comment means no comment block, so only the seek table follows STREAMINFO.
        ASSERT_TRUE(writeFile(file, assemble(p, c.OldComment.isEmpty() ? "S" : "VS")));
        TVexaAudioFileFLACFile writer;
        writer.SaveTag(file, commentBody("Nimbal Audio Joiner", kComments), {}, false);
        EXPECT_EQ(metaflacShow(file, QStringLiteral("--show-vendor-tag")), QString::fromUtf8(c.Expected));
        EXPECT_EQ(metaflacShow(file, QStringLiteral("--export-tags-to=-")), QString::fromUtf8(kComments.join('\n')));
        EXPECT_TRUE(flacTestPasses(file));
    }
}

TEST_F(FLACFileWriter, LeadingAndTrailingTags)
{
    const TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    const QByteArray id3v2 = id3v2Tag(1000);
    const QByteArray id3v1 = id3v1Tag();
    const QByteArray notATag(128, 'x');
    struct Case {
        const char *Name;
        QByteArray Before, After;
        bool HasID3v1;
        QByteArray ExpectedAfter; // what follows the frames in the new file
    };
    // With HasID3v1 true, a real trailing ID3v1 tag is dropped. With it false, the same bytes stay
    // behind the frames. 128 bytes that are no tag stay even when HasID3v1 says there is one. A
    // leading ID3v2 tag is always dropped, as the file must begin with "fLaC".
    const Case cases[] = {
        {"a leading ID3v2 tag is dropped", id3v2, {}, false, {}},
        {"an ID3v1 tag is dropped", {}, id3v1, true, {}},
        {"both are dropped", id3v2, id3v1, true, {}},
        {"an ID3v1 tag travels with the frames", {}, id3v1, false, id3v1},
        {"audio that is no ID3v1 tag is kept", {}, notATag, true, notATag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = path(QStringLiteral("tags.flac"));
        ASSERT_TRUE(writeFile(file, c.Before + assemble(p, "SV") + c.After));
        TVexaAudioFileFLACFile writer;
        writer.SaveTag(file, commentBody("nimbal", kComments), {}, c.HasID3v1);
        const QByteArray written = readFile(file);
        EXPECT_TRUE(written.startsWith("fLaC"));
        const QList<TListed> blocks = listBlocks(file);
        // S from the old file stays behind the comments, and no padding is added.
        EXPECT_EQ(layoutOf(blocks), QStringLiteral("0 4 3*"));
        EXPECT_EQ(sha1(written.mid(audioStart(blocks))), sha1(p.Frames + c.ExpectedAfter));
        // flac -t is run only when nothing trails the frames.
        if (c.ExpectedAfter.isEmpty()) {
            EXPECT_TRUE(flacTestPasses(file));
        }
    }
}

TEST_F(FLACFileWriter, RefusalsLeaveTheFileAlone)
{
    const TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    const QByteArray good = assemble(p, "VP");
    QByteArray pastTheEnd = good;
    // The padding block's length reaches beyond the file.
    const qsizetype paddingHeader = 4 + 4 + 34 + 4 + p.Bodies['V'].size();
    pastTheEnd.replace(paddingHeader + 1, 3, be32(0xFFFFF0).mid(1));
    QByteArray notFlac(5000, '\0');
    for (qsizetype i = 0; i < notFlac.size(); ++i)
        notFlac[i] = char(i * 7);
    // The comment text alone is 0xFFFFFF bytes, so the body exceeds what a 24-bit length can hold.
    const QByteArray tooLargeComment = commentBody("nimbal", {"TITLE=" + QByteArray(0xFFFFFF, 'x')});
    const QByteArray valid = commentBody("nimbal", kComments);
    struct Case {
        const char *Name;
        QByteArray Data; // empty: no file
        QByteArray Comment;
        QList<QByteArray> Pictures;
        const char *Message;
    };
    // 0x1000000 bytes is one more than the largest block length, so the second picture is refused
    // by its number. The last comment body has vendor length 0 and claims 3 comments but holds
    // one, "x".
    const Case cases[] = {
        {"not a FLAC file", notFlac, valid, {}, "does not contain a valid FLAC header"},
        {"ID3v2 tag and no FLAC stream", id3v2Tag(1000) + notFlac, valid, {}, "does not contain a valid FLAC header"},
        {"metadata past the end", pastTheEnd, valid, {}, "does not contain a valid FLAC meta-block"},
        {"metadata cut off", good.left(100), valid, {}, "does not contain a valid FLAC meta-block"},
        {"comment block above 16 MiB", good, tooLargeComment, {}, "larger than"},
        {"picture above 16 MiB", good, valid, {pictureBody({}), QByteArray(0x1000000, 'p')}, "picture 2"},
        {"comment body that is no comment list", good, "abc", {}, "not a valid list of comments"},
        {"comment count beyond the body", good, le32(0) + le32(3) + le32(1) + "x", {}, "not a valid list"},
        {"missing file", {}, valid, {}, "Cannot read file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = path(QStringLiteral("refused.flac"));
        // Clears a file left by the previous case, so "missing file" really has none.
        QFile::remove(file);
        if (!c.Data.isEmpty()) {
            ASSERT_TRUE(writeFile(file, c.Data));
        }
        const QStringList before = entries();
        TVexaAudioFileFLACFile writer;
        try {
            writer.SaveTag(file, c.Comment, c.Pictures, false);
            ADD_FAILURE() << "no exception";
        } catch (const EVexaAudioFile &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.what();
        }
        if (!c.Data.isEmpty()) {
            EXPECT_EQ(sha1(readFile(file)), sha1(c.Data));
        }
        // The same folder listing before and after shows that a refusal leaves no working file.
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(FLACFileWriter, WriteFailureLeavesTheFileAlone)
{
    // As root, the folder's permissions would not stop the write, so the test would mean nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: a write-protected folder does not stop writing";
    const TParts p = parts();
    ASSERT_FALSE(p.Frames.isEmpty());
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/locked.flac");
    const QByteArray data = assemble(p, "V");
    ASSERT_TRUE(writeFile(file, data));
    // Write permission is taken from the folder, not from the file, so no entry can be created,
    // renamed or removed in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    TVexaAudioFileFLACFile writer;
    try {
        writer.SaveTag(file, commentBody("nimbal", kComments), {}, false);
        ADD_FAILURE() << "no exception";
    } catch (const EVexaAudioFile &e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("Error writing FLAC file"))) << e.what();
    }
    // Permission is restored before the checks, so the checks can read and QTemporaryDir can
    // delete the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(file), data);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("locked.flac")});
}

// --- real-world files -------------------------------------------------------

TEST_F(FLACFileCorpus, LoadAndRewrite)
{
    const QString folder = testsupport::corpusDir() + QStringLiteral("/taglib");
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.flac")}, QDir::Files, QDir::Name);
    if (testsupport::corpusDir().isEmpty() || names.isEmpty())
        GTEST_SKIP() << "the shared corpus has no FLAC files here";
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString original = folder + QLatin1Char('/') + name;
        QFile stream(original);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        qint64 offset = 0;
        // The check fills offset with the tag's size when a tag exists, and otherwise the reader
        // starts at 0.
        if (!TVexaAudioFileID3v2TagClass::ID3v2TagExists(stream, offset))
            offset = 0;
        TVexaAudioFileFLACFile reader;
        reader.LoadFromStream(stream, original, offset);
        const QList<TListed> blocks = listBlocks(original);
        if (blocks.isEmpty())
            continue; // metaflac refuses it too: loading it without a crash is all
        ASSERT_TRUE(reader.Exists());
        EXPECT_FALSE(reader.MetadataDamaged());
        // The frames start after any ID3v2 tag plus all the blocks metaflac lists.
        EXPECT_EQ(reader.RawDataStart(), offset + audioStart(blocks));
        EXPECT_EQ(QString::number(reader.SampleRate()), metaflacShow(original, QStringLiteral("--show-sample-rate")));

        // A copy takes a new tag; its frames stay and it decodes as well as before.
        const QString copy = path(name);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(original, copy));
        // A corpus file may be read-only, and the copy must be writable for SaveTag.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        TVexaAudioFileFLACFile writer;
        writer.SaveTag(copy, commentBody("nimbal", kComments), {pictureBody("cover")}, false);
        const QList<TListed> written = listBlocks(copy);
        ASSERT_FALSE(written.isEmpty());
        // The original is compared from RawDataStart, so a leading ID3v2 tag that the rewrite
        // drops is not part of the comparison.
        EXPECT_EQ(sha1(readFile(copy).mid(audioStart(written))), sha1(readFile(original).mid(reader.RawDataStart())));
        // The test results must match rather than both pass, since a corpus file may already fail
        // to decode.
        EXPECT_EQ(flacTestPasses(copy), flacTestPasses(original));
        QFile::remove(copy);
    }
}
