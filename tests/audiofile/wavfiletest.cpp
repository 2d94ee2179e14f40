// WAV files built in memory: the chunk walk and what it gives (format, data,
// pad bytes that are there or missing, streamed sizes), the INFO list read as
// UTF-8 or Windows-1252, and the writer that replaces, appends or drops the
// list while every other chunk keeps its bytes.
#include "audiofixtures.h"

#include "audiofile/lebytereader.h"
#include "audiofile/vexaabstracttagfield.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/wav/vexawavfile.h"
#include "audiofile/wav/vexawavtag.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// A chunk: ID, size field (the body's size unless given), body and, behind an
// odd size, a pad byte when APad.
QByteArray chunk(const QByteArray &AID, const QByteArray &ABody, bool APad = true, qint64 ASize = -1)
{
    QByteArray bytes = AID + LE32(quint32(ASize < 0 ? ABody.size() : ASize)) + ABody;
    if (APad && ABody.size() % 2 == 1)
        bytes += '\0';
    return bytes;
}

QByteArray fmtChunk(quint16 AChannels, quint32 ARate, quint16 ABits, quint16 ACode = 1)
{
    const quint16 align = quint16(AChannels * ((ABits + 7) / 8));
    return chunk("fmt ", LE16(ACode) + LE16(AChannels) + LE32(ARate) + LE32(ARate * align) + LE16(align) + LE16(ABits));
}

// "RIFF", the size of what follows (unless given) and "WAVE".
QByteArray riff(const QByteArray &AChunks, qint64 ASize = -1)
{
    return "RIFF" + LE32(quint32(ASize < 0 ? AChunks.size() + 4 : ASize)) + "WAVE" + AChunks;
}

// One INFO item: ID, size (the text's size and its NUL unless given), text,
// NUL, and a pad byte behind an odd size when APad.
QByteArray item(const QByteArray &AID, const QByteArray &AText, bool APad = true, qint64 ASize = -1)
{
    return chunk(AID, AText + '\0', APad, ASize);
}

QByteArray infoList(const QByteArray &AItems)
{
    return chunk("LIST", "INFO" + AItems);
}

// Audio bytes that are no zero bytes, so a lost or moved byte shows.
QByteArray samples(int ACount)
{
    QByteArray bytes(ACount, '\0');
    for (int i = 0; i < ACount; ++i)
        bytes[i] = char(1 + i % 251);
    return bytes;
}

QByteArray md5(const QByteArray &ABytes)
{
    return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex();
}

// The chunks of a RIFF file as the RIFF format lays them out (pad bytes behind odd
// sizes); stops at the first one that runs past the end.
struct Chunk {
    QByteArray id;
    qint64 offset = 0;
    QByteArray body;
};
QList<Chunk> chunksOf(const QByteArray &AFile)
{
    QList<Chunk> chunks;
    qint64 pos = 12;
    while (pos + 8 <= AFile.size()) {
        const quint32 size = qFromLittleEndian<quint32>(AFile.constData() + pos + 4);
        if (pos + 8 + qint64(size) > AFile.size())
            break;
        chunks.append({AFile.mid(pos, 4), pos, AFile.mid(pos + 8, size)});
        pos += 8 + size + (size & 1);
    }
    return chunks;
}

QByteArray bodyOf(const QByteArray &AFile, const QByteArray &AID)
{
    for (const Chunk &c : chunksOf(AFile))
        if (c.id == AID)
            return c.body;
    return {};
}

class WAVFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    QString write(const QByteArray &ABytes, const QString &AName = QStringLiteral("built.wav")) const
    {
        const QString file = FDir.filePath(AName);
        EXPECT_TRUE(writeFile(file, ABytes));
        return file;
    }

    static TVexaWAVFile *wav(const TVexaAudioFile &AAudio)
    {
        return dynamic_cast<TVexaWAVFile *>(AAudio.ActiveFileClass());
    }

    // Saves a tag of the given items (ID, text) over the file.
    static void saveItems(const QString &AFile, const QList<std::pair<QByteArray, QString>> &AItems)
    {
        TVexaWavTag tag;
        for (const auto &[id, text] : AItems)
            tag.SetContentByKey(id, text);
        TVexaWAVFile::SaveTag(AFile, tag, true);
    }

    QTemporaryDir FDir;
};

} // namespace

// Format, duration and sizes come from the chunks found, whatever lies
// between them; the duration counts the data bytes that are there.
TEST_F(WAVFileTest, PropertiesFollowTheChunks)
{
    const QByteArray mono = samples(16000);   // 1 s of 8 kHz 16-bit mono
    const QByteArray stereo = samples(96000); // 3 s of 8 kHz 16-bit stereo
    const QByteArray odd = chunk("junq", "abc", true);
    const QByteArray oddNoPad = chunk("junq", "abc", false);
    const struct {
        const char *name;
        QByteArray file;
        quint8 channels;
        quint32 duration;
        qint64 dataSize;
    } cases[] = {
        {"mono", riff(fmtChunk(1, 8000, 16) + chunk("data", mono)), 1, 1, mono.size()},
        {"stereo", riff(fmtChunk(2, 8000, 16) + chunk("data", stereo)), 2, 3, stereo.size()},
        {"six channels", riff(fmtChunk(6, 8000, 16) + chunk("data", samples(96000 * 3))), 6, 3, 96000 * 3},
        {"odd chunk with its pad byte", riff(fmtChunk(1, 8000, 16) + odd + chunk("data", mono)), 1, 1, mono.size()},
        {"odd chunk without a pad byte", riff(fmtChunk(1, 8000, 16) + oddNoPad + chunk("data", mono)), 1, 1,
         mono.size()},
        {"odd last chunk without a pad byte", riff(fmtChunk(1, 8000, 16) + chunk("data", mono) + oddNoPad), 1, 1,
         mono.size()},
        {"large chunk behind the data",
         riff(fmtChunk(1, 8000, 16) + chunk("data", mono) + chunk("junk", samples(64000))), 1, 1, mono.size()},
        {"format behind the data", riff(chunk("data", mono) + fmtChunk(1, 8000, 16)), 1, 1, mono.size()},
        // A data chunk claiming more than there is: what is there counts.
        {"data cut short", riff(fmtChunk(1, 8000, 16) + chunk("data", mono, true, 160000)), 1, 1, mono.size()},
        {"streamed sizes", riff(fmtChunk(1, 8000, 16) + chunk("data", mono, true, 0xFFFFFFFF), 0xFFFFFFFF), 1, 1,
         mono.size()},
        {"RIFF size 0", riff(fmtChunk(1, 8000, 16) + chunk("data", mono), 0), 1, 1, mono.size()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.file);
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        ASSERT_FALSE(audio.IsUnknownFile());
        const TVexaWAVFile *reader = wav(audio);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->FileType(), QStringLiteral("WAV"));
        EXPECT_EQ(reader->Version(), QStringLiteral("WAVE format"));
        EXPECT_EQ(reader->ProfileName(), QStringLiteral("PCM/uncompressed"));
        EXPECT_EQ(reader->Channels(), c.channels);
        EXPECT_EQ(reader->SampleRate(), 8000u);
        EXPECT_EQ(reader->BitsPerSample(), 16u);
        EXPECT_EQ(reader->Bitrate(), 128u * c.channels);
        EXPECT_EQ(reader->Duration(), c.duration);
        EXPECT_EQ(reader->DataSize(), c.dataSize);
        EXPECT_EQ(c.file.mid(reader->DataPosition() - 8, 4), QByteArray("data"));
        EXPECT_EQ(reader->FileSize(), c.file.size());
    }
}

// Chunks behind the end the RIFF size gives are not walked; the file size is
// still the whole file's.
TEST_F(WAVFileTest, ChunksBehindTheRIFFChunkAreNotWalked)
{
    const QByteArray inside = riff(fmtChunk(1, 8000, 16) + chunk("data", samples(16000)));
    const QByteArray file = inside + infoList(item("INAM", "Outside")) + chunk("data", samples(32000));
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(write(file)));
    EXPECT_EQ(wav(audio)->DataSize(), 16000);
    EXPECT_EQ(wav(audio)->LISTPosition(), 0);
    EXPECT_EQ(wav(audio)->FileSize(), file.size());
    EXPECT_TRUE(audio.WAVTag()->TagList().isEmpty());
    EXPECT_TRUE(audio.GetTitle().isEmpty());
}

// The first INFO list is the tag: items as UTF-8, or Windows-1252 when they
// are no UTF-8; a pad byte behind an odd size is skipped, and its absence is
// no harm; the properties come from their items.
TEST_F(WAVFileTest, TheInfoListReadsAsUTF8OrWindows1252)
{
    const QByteArray items = item("INAM", QStringLiteral("Grüße – 日本").toUtf8()) + // odd size, pad byte
                             item("IART", "Caf\xe9 \x80uro") +                       // Windows-1252
                             item("IPRD", "Album", false) +                          // even size
                             item("ICMT", "Hi", false) +                             // odd size, no pad byte
                             item("IGNR", "Jazz") + item("ICRD", "2004-05-06") + item("RECY", "1999") +
                             item("TRKN", "3/12") + item("ITRK", "9") + item("ZZZZ", "unknown item");
    const QByteArray file = riff(fmtChunk(2, 44100, 16) + infoList(items) + chunk("data", samples(400)) +
                                 infoList(item("INAM", "Second list")));
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(write(file)));
    ASSERT_TRUE(audio.GetTags().WAV);
    EXPECT_EQ(wav(audio)->LISTPosition(), file.indexOf("INFO") + 4);
    EXPECT_EQ(audio.GetTitle(), QStringLiteral("Grüße – 日本"));
    EXPECT_EQ(audio.GetText(tpArtist), QStringLiteral("Café €uro"));
    EXPECT_EQ(audio.GetText(tpAlbum), QStringLiteral("Album"));
    EXPECT_EQ(audio.GetText(tpComment), QStringLiteral("Hi"));
    EXPECT_EQ(audio.GetText(tpGenre), QStringLiteral("Jazz"));
    EXPECT_EQ(audio.GetCurrentTrack(), 3);
    EXPECT_EQ(audio.GetNumber(tpTotalTrack), 12);
    EXPECT_EQ(audio.GetDate(tpReleaseDate).Year, 2004);
    EXPECT_EQ(audio.GetDate(tpReleaseDate).Month, 5);
    EXPECT_EQ(audio.GetDate(tpRecordingDate).Year, 1999);
    EXPECT_EQ(audio.WAVTag()->Text("zzzz"), QStringLiteral("unknown item"));
    EXPECT_EQ(audio.WAVTag()->TagList().size(), 10);

    // Without "TRKN" the track is the plain "ITRK".
    TVexaAudioFile plain;
    ASSERT_TRUE(plain.LoadFromFile(write(riff(fmtChunk(2, 44100, 16) + infoList(item("ITRK", "4"))))));
    EXPECT_EQ(plain.GetCurrentTrack(), 4);
}

// Items are written as UTF-8 with a NUL, the size counting both, and a pad
// byte behind an odd size: a 5-character title takes 6 bytes and no pad, a
// 2-character one 3 bytes and a pad.
TEST_F(WAVFileTest, WrittenItemsFollowTheSizeAndPadRule)
{
    const QByteArray data = samples(1000);
    const QString file = write(riff(fmtChunk(1, 8000, 16) + chunk("data", data)));
    const struct {
        QString title;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Hello"), QByteArray("INAM\x06\0\0\0Hello\0", 14)},
        {QStringLiteral("Hi"), QByteArray("INAM\x03\0\0\0Hi\0\0", 12)},
        {QStringLiteral("日本"),
         QByteArray("INAM\x07\0\0\0", 8) + QStringLiteral("日本").toUtf8() + QByteArray(2, '\0')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        saveItems(file, {{"INAM", c.title}});
        const QByteArray written = readFile(file);
        EXPECT_EQ(bodyOf(written, "LIST"), "INFO" + c.bytes);
        EXPECT_EQ(qFromLittleEndian<quint32>(written.constData() + 4), quint32(written.size() - 8));
        EXPECT_EQ(bodyOf(written, "data"), data);
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        EXPECT_EQ(audio.GetTitle(), c.title);
    }
}

// The writer replaces the first INFO list where it was, drops any other,
// appends one to a file without, and keeps every other chunk and the bytes
// behind the RIFF chunk; the RIFF size follows.
TEST_F(WAVFileTest, TheWriterReplacesOrAppendsTheList)
{
    const QByteArray data = samples(4001); // odd: a pad byte follows
    const QByteArray fmt = fmtChunk(2, 44100, 16);
    const QByteArray adtl = chunk("LIST", "adtl" + chunk("labl", "x"));
    const QByteArray cue = chunk("cue ", samples(28));
    const QByteArray oldList = infoList(item("INAM", "Old") + item("ISFT", "Encoder"));
    const QByteArray trailer = "trailing bytes";
    const struct {
        const char *name;
        QByteArray before;
        QList<QByteArray> order; // the chunk IDs afterwards
        qint64 listAt;           // where the new list begins (-1: at the end)
    } cases[] = {
        {"no list", riff(fmt + chunk("data", data) + cue), {"fmt ", "data", "cue ", "LIST"}, -1},
        {"list before the data",
         riff(fmt + oldList + adtl + chunk("data", data)),
         {"fmt ", "LIST", "LIST", "data"},
         fmt.size() + 12},
        {"two lists", riff(fmt + chunk("data", data) + oldList + cue + oldList), {"fmt ", "data", "LIST", "cue "}, -2},
        {"bytes behind the RIFF chunk", riff(fmt + chunk("data", data)) + trailer, {"fmt ", "data", "LIST"}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.before);
        saveItems(file, {{"INAM", QStringLiteral("New")}, {"IART", QStringLiteral("Artist")}});
        const QByteArray after = readFile(file);
        const bool trailing = c.before.endsWith(trailer);
        const QByteArray body = trailing ? after.chopped(trailer.size()) : after;
        if (trailing) {
            EXPECT_TRUE(after.endsWith(trailer));
        }
        EXPECT_EQ(qFromLittleEndian<quint32>(body.constData() + 4), quint32(body.size() - 8));
        QList<QByteArray> ids;
        for (const Chunk &ch : chunksOf(body))
            ids << ch.id;
        EXPECT_EQ(ids, c.order);
        const QByteArray newList = infoList(item("INAM", "New") + item("IART", "Artist"));
        EXPECT_EQ(after.count(QByteArray("INFO")), 1);
        if (c.listAt >= 0) {
            EXPECT_EQ(body.indexOf(newList), c.listAt);
        } else if (c.listAt == -1) {
            EXPECT_TRUE(body.endsWith(newList));
        }
        EXPECT_NE(body.indexOf(newList), -1);
        // The other chunks keep their bytes.
        EXPECT_EQ(md5(bodyOf(body, "data")), md5(data));
        for (const QByteArray &kept : {fmt, adtl, cue})
            if (c.before.contains(kept)) {
                EXPECT_TRUE(after.contains(kept));
            }
        if (c.listAt == -1 && !trailing) {
            EXPECT_EQ(after.size(), c.before.size() + newList.size());
        }
    }
}

// Removing the tag drops every INFO list; nothing else changes.
TEST_F(WAVFileTest, DeletingTheTagDropsEveryInfoList)
{
    const QByteArray audio = riff(fmtChunk(1, 8000, 16) + chunk("data", samples(300)));
    const QByteArray list = infoList(item("INAM", "Gone"));
    const QString file = write(riff(fmtChunk(1, 8000, 16) + list + chunk("data", samples(300)) + list));
    TVexaWAVFile::DeleteTag(file, true);
    EXPECT_EQ(readFile(file), audio);
}

// A streamed data chunk (size all bits set) gets its true size, and the
// writer's INFO list behind it.
TEST_F(WAVFileTest, AStreamedDataChunkGetsItsTrueSize)
{
    const QByteArray data = samples(3001);
    const QString file = write(riff(fmtChunk(1, 8000, 16) + chunk("data", data, false, 0xFFFFFFFF), 0xFFFFFFFF));
    saveItems(file, {{"INAM", QStringLiteral("Streamed")}});
    const QByteArray after = readFile(file);
    EXPECT_EQ(bodyOf(after, "data"), data);
    EXPECT_EQ(qFromLittleEndian<quint32>(after.constData() + 4), quint32(after.size() - 8));
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(file));
    EXPECT_EQ(audio.GetTitle(), QStringLiteral("Streamed"));
    EXPECT_EQ(wav(audio)->DataSize(), data.size());
}

// A file the writer cannot walk is refused and left as it was.
TEST_F(WAVFileTest, TheWriterRefusesWhatItCannotWalk)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"no RIFF", QByteArray("fLaC") + samples(100)},
        {"RIFF of another form", "RIFF" + LE32(104) + "AVI " + samples(100)},
        {"too short", QByteArray("RIFF\0\0", 6)},
        {"a chunk past the end",
         riff(fmtChunk(1, 8000, 16) + chunk("junk", samples(10), true, 5000) + chunk("data", samples(100)))},
        // The RIFF size ends inside the format chunk's header.
        {"a RIFF size inside a chunk",
         "RIFF" + LE32(8) + "WAVE" + fmtChunk(1, 8000, 16) + chunk("data", samples(100))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.bytes, QStringLiteral("refused.wav"));
        const QDateTime modified = QFileInfo(file).lastModified();
        EXPECT_THROW(saveItems(file, {{"INAM", QStringLiteral("T")}}), EVexaAudioFile);
        EXPECT_THROW(TVexaWAVFile::DeleteTag(file, true), EVexaAudioFile);
        EXPECT_EQ(readFile(file), c.bytes);
        EXPECT_EQ(QFileInfo(file).lastModified(), modified);
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("refused.wav")});
        QFile::remove(file);
    }
}

// Damaged chunks and items: no crash, no hang, no division by zero, and
// nothing read beyond the parent.
TEST_F(WAVFileTest, DamagedChunksAndItemsAreSurvived)
{
    const QByteArray fmt = fmtChunk(2, 44100, 16);
    const QByteArray data = chunk("data", samples(1000));
    const struct {
        const char *name;
        QByteArray bytes;
        int items; // INFO items read
    } cases[] = {
        {"empty file", QByteArray(), 0},
        {"header only", QByteArray("RIFF\x04\0\0\0WAVE", 12), 0},
        {"zero-size chunks", riff(chunk("junk", {}) + chunk("\0\0\0\0", {}) + fmt + chunk("data", {})), 0},
        {"all zero behind the header", riff(QByteArray(80000, '\0')), 0},
        {"chunk past the RIFF chunk", riff(fmt + chunk("data", samples(100), true, 0x7FFFFFF0)), 0},
        {"format chunk too small", riff(chunk("fmt ", samples(10)) + data), 0},
        {"zero rate and channels", riff(fmtChunk(0, 0, 16) + data), 0},
        {"zero bytes per second", riff(chunk("fmt ", LE16(1) + LE16(2) + LE32(44100) + LE32(0) + LE32(0)) + data), 0},
        {"list of size 0", riff(fmt + chunk("LIST", {}) + data), 0},
        {"list of size 2", riff(fmt + chunk("LIST", "IN") + data), 0},
        {"list without items", riff(fmt + infoList({}) + data), 0},
        {"list past the RIFF chunk", riff(fmt + chunk("LIST", "INFO" + item("INAM", "T"), true, 0x7FFFFFF0)), 1},
        {"item past the list", riff(fmt + infoList(item("INAM", "Title") + item("IART", "A", true, 500)) + data), 1},
        {"item of size 0", riff(fmt + infoList(chunk("INAM", {}) + item("IART", "Artist")) + data), 2},
        {"item of size 0xFFFFFFFF", riff(fmt + infoList(item("INAM", "T", true, 0xFFFFFFFF)) + data), 0},
        {"item ID of zero bytes", riff(fmt + infoList(item(QByteArray(4, '\0'), "T") + item("IART", "A")) + data), 1},
        {"a chunk inside the list", riff(fmt + infoList(item("INAM", "T") + chunk("LIST", "INFO")) + data), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.bytes, QStringLiteral("damaged.wav"));
        QElapsedTimer timer;
        timer.start();
        for (bool quick : {false, true}) {
            TVexaAudioFile audio;
            ASSERT_TRUE(quick ? audio.LoadFilePropertiesFromFile(file) : audio.LoadFromFile(file));
            if (const TVexaWAVFile *reader = wav(audio)) {
                EXPECT_LE(reader->DataSize(), c.bytes.size());
                EXPECT_EQ(reader->FileSize(), c.bytes.size());
                if (reader->WaveFmtHeader().AverageBytesPerSecond == 0) {
                    EXPECT_EQ(reader->Duration(), 0u);
                }
            }
            if (!quick) {
                EXPECT_EQ(audio.GetTags().WAV ? audio.WAVTag()->TagList().size() : 0, c.items);
                for (const TVexaAbstractTagField *field : audio.WAVTag()->TagList())
                    EXPECT_LE(field->Key().size(), 4);
            }
        }
        EXPECT_LT(timer.elapsed(), 5000);
    }
}
