// Chapters of M4A and WMA files against independent readers: what we write
// ffprobe (and mutagen, for the "chpl" atom) lists with the same titles and
// times, the audio and the tags stay, a new list replaces the old one and an
// empty one removes it; what ffmpeg wrote reads the same in our reader; and
// damaged chapter data reads without harm, the good chapters kept.
#include "clifilestest.h"
#include "testsupport.h"

#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexachapterlist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

const TVexaChapterList kChapters = {{0, 700, QStringLiteral("Intro")},
                                    {700, 1500, QStringLiteral("Grüße – 日本")},
                                    {1500, 2250, QStringLiteral("Ende 🎵")}};
const TVexaChapterList kOtherChapters = {{0, 1200, QStringLiteral("Erster Teil")},
                                         {1200, 2250, QStringLiteral("Zweiter Teil")}};

QByteArray readAll(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &APath, const QByteArray &ABytes)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(ABytes), ABytes.size());
}

// The chapters ffprobe lists, times in milliseconds.
TVexaChapterList ffprobeChapters(const QString &APath)
{
    const testsupport::ToolResult r =
        testsupport::run(QStringLiteral("ffprobe"), {"-v", "error", "-show_chapters", "-of", "json", APath});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    TVexaChapterList chapters;
    for (const QJsonValue &chapter : QJsonDocument::fromJson(r.out)[QStringLiteral("chapters")].toArray())
        chapters << TVexaChapter{qRound64(chapter[QStringLiteral("start_time")].toString().toDouble() * 1000),
                                 qRound64(chapter[QStringLiteral("end_time")].toString().toDouble() * 1000),
                                 chapter[QStringLiteral("tags")][QStringLiteral("title")].toString()};
    return chapters;
}

// The chapters of our reader.
// Read again after the load, and read with the load: the same list.
TVexaChapterList ourChapters(const QString &APath)
{
    TVexaAudioFile file;
    EXPECT_TRUE(file.LoadFromFile(APath));
    const TVexaChapterList chapters = file.Chapters();
    TVexaAudioFile withLoad;
    withLoad.SetLoadContainerChapters(true);
    EXPECT_TRUE(withLoad.LoadFromFile(APath));
    EXPECT_EQ(withLoad.Chapters(), chapters);
    return chapters;
}

// Start (ms) and title of each chapter of the "chpl" atom, as mutagen reads them.
QList<QPair<qint64, QString>> mutagenChapters(const QString &APath)
{
    const QString script = QStringLiteral("import sys, json, mutagen.mp4\n"
                                          "f = mutagen.mp4.MP4(sys.argv[1])\n"
                                          "print(json.dumps([[c.start, c.title] for c in (f.chapters or [])]))\n");
    const testsupport::ToolResult r = testsupport::run(kPython, {QStringLiteral("-c"), script, APath});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QList<QPair<qint64, QString>> chapters;
    for (const QJsonValue &chapter : QJsonDocument::fromJson(r.out).array())
        chapters << qMakePair(qRound64(chapter[0].toDouble() * 1000), chapter[1].toString());
    return chapters;
}

// The same titles, starts and ends within a millisecond.
void expectSameChapters(const TVexaChapterList &AActual, const TVexaChapterList &AExpected, const char *AReader)
{
    ASSERT_EQ(AActual.size(), AExpected.size()) << AReader;
    for (qsizetype i = 0; i < AExpected.size(); ++i) {
        EXPECT_EQ(AActual.at(i).Title, AExpected.at(i).Title) << AReader << " chapter " << i;
        EXPECT_NEAR(double(AActual.at(i).Start), double(AExpected.at(i).Start), 1.0) << AReader << " chapter " << i;
        EXPECT_NEAR(double(AActual.at(i).End), double(AExpected.at(i).End), 1.0) << AReader << " chapter " << i;
    }
}

// The chapters as a file of AMilliseconds holds them: the last ends with the audio.
TVexaChapterList endingAt(TVexaChapterList AChapters, qint64 AMilliseconds)
{
    AChapters.last().End = AMilliseconds;
    return AChapters;
}

// What ffmpeg reports: decoding errors, and the MD5 of the audio packets.
QByteArray decodeErrors(const QString &APath)
{
    const testsupport::ToolResult r =
        testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", APath, "-f", "null", "-"});
    return r.exitCode == 0 ? r.err : QByteArray("exit code ") + QByteArray::number(r.exitCode) + ": " + r.err;
}

// Empty when ffmpeg cannot read the file.
QByteArray audioPacketsMd5(const QString &APath)
{
    const testsupport::ToolResult r = testsupport::run(
        QStringLiteral("ffmpeg"), {"-v", "error", "-i", APath, "-map", "0:a", "-c", "copy", "-f", "md5", "-"});
    return r.exitCode == 0 ? r.out.trimmed() : QByteArray();
}

int streamCount(const QString &APath)
{
    const testsupport::ToolResult r =
        testsupport::run(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-of", "json", APath});
    return int(QJsonDocument::fromJson(r.out)[QStringLiteral("streams")].toArray().size());
}

// The top-level atoms of an MP4 file: name, position, size.
struct TopAtom {
    QByteArray name;
    qint64 offset = 0;
    qint64 size = 0;
};

QList<TopAtom> topAtoms(const QByteArray &AFile)
{
    QList<TopAtom> atoms;
    for (qint64 pos = 0; AFile.size() - pos >= 8;) {
        qint64 size = qFromBigEndian<quint32>(AFile.constData() + pos);
        if (size == 0)
            size = AFile.size() - pos;
        if (size < 8 || size > AFile.size() - pos)
            break;
        atoms << TopAtom{AFile.mid(pos + 4, 4), pos, size};
        pos += size;
    }
    return atoms;
}

// The body of the largest media data atom: the audio.
QByteArray audioMediaData(const QString &APath)
{
    const QByteArray file = readAll(APath);
    TopAtom largest;
    for (const TopAtom &atom : topAtoms(file))
        if (atom.name == "mdat" && atom.size > largest.size)
            largest = atom;
    return QCryptographicHash::hash(file.mid(largest.offset + 8, largest.size - 8), QCryptographicHash::Sha256);
}

// Everything behind the ASF header: the data object and the index.
QByteArray behindASFHeader(const QString &APath)
{
    const QByteArray file = readAll(APath);
    if (file.size() < 24)
        return {};
    return file.mid(qint64(qFromLittleEndian<quint64>(file.constData() + 16)));
}

class ChapterFilesTest : public CliFilesTest
{
protected:
    void SetUp() override { SetUpWithTools({"ffmpeg", "ffprobe"}); }

    static QString faac() { return testsupport::binDir() + QStringLiteral("/Encoders/faac"); }

    // A test tone of 2.25 seconds: "faac" our encoder (the media data first,
    // room for tags in the user data), "ffmpeg" the movie atom last,
    // "faststart" the movie atom first, "wma" ffmpeg's wmav2 in ASF.
    QString encode(const QString &AHow) const
    {
        const QByteArray pcm = testsupport::tonePcm(44100, 2, 2.25);
        if (AHow == QLatin1String("faac")) {
            const QString wav = path(QStringLiteral("tone.wav"));
            const QString file = path(QStringLiteral("faac.m4a"));
            if (!QFileInfo(faac()).isExecutable() || !testsupport::writeWav(wav, pcm, 44100, 2) ||
                testsupport::run(faac(), {QStringLiteral("-o"), file, wav}).exitCode != 0)
                return {};
            return file;
        }
        const bool wma = AHow == QLatin1String("wma");
        const QString file = path(AHow + (wma ? QStringLiteral(".wma") : QStringLiteral(".m4a")));
        QStringList args = wma ? QStringList{"-c:a", "wmav2", "-b:a", "128k"} : QStringList{"-c:a", "aac"};
        if (AHow == QLatin1String("faststart"))
            args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
        return testsupport::ffmpegEncode(pcm, 44100, 2, file, args) ? file : QString();
    }

    // Writes the chapters through the facade; the error text when it throws.
    static QString writeChapters(const QString &AFile, const TVexaChapterList &AChapters)
    {
        try {
            TVexaAudioFile::WriteChapters(AFile, AChapters);
        } catch (const EVexaAudioFile &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

// Writing, replacing and removing chapters, on each kind of file: every
// reader agrees, the audio and the tags stay, nothing of the old chapters is left.
class ChapterWriteTest : public ChapterFilesTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ChapterWriteTest, WriteReplaceRemove)
{
    const QString how = QString::fromLatin1(GetParam());
    const QString file = encode(how);
    if (file.isEmpty())
        GTEST_SKIP() << "no encoder for " << GetParam();
    const bool mp4 = how != QLatin1String("wma");
    const testsupport::ToolResult tagged =
        nimbal({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("Vor den Kapiteln"),
                QStringLiteral("--artist"), QStringLiteral("Nimbal"), file});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err.constData();
    const QByteArray tags = testsupport::ffprobeTags(file);
    ASSERT_TRUE(tags.contains("Vor den Kapiteln")) << tags.constData();
    const QByteArray packets = audioPacketsMd5(file);
    ASSERT_FALSE(packets.isEmpty());
    const QByteArray audio = mp4 ? audioMediaData(file) : behindASFHeader(file);
    const qint64 duration = qRound64(testsupport::ffprobeDuration(file) * 1000);
    const qint64 sizeBefore = QFileInfo(file).size();
    const QJsonObject properties = info(file);
    const auto audioProperties = [](const QJsonObject &AInfo) {
        return QStringList{AInfo[QStringLiteral("bitrate")].toVariant().toString(),
                           AInfo[QStringLiteral("duration")].toVariant().toString(),
                           AInfo[QStringLiteral("sampleRate")].toVariant().toString()};
    };

    const auto unchanged = [&](const char *AStep) {
        SCOPED_TRACE(AStep);
        EXPECT_EQ(decodeErrors(file), QByteArray());
        EXPECT_EQ(audioPacketsMd5(file), packets);
        EXPECT_EQ(mp4 ? audioMediaData(file) : behindASFHeader(file), audio);
        EXPECT_EQ(testsupport::ffprobeTags(file), tags);
        EXPECT_EQ(audioProperties(info(file)), audioProperties(properties));
    };

    for (const TVexaChapterList &chapters : {kChapters, kOtherChapters}) {
        ASSERT_EQ(writeChapters(file, chapters), QString());
        const TVexaChapterList expected = endingAt(chapters, duration);
        expectSameChapters(ffprobeChapters(file), expected, "ffprobe");
        expectSameChapters(ourChapters(file), expected, "our reader");
        if (mp4) {
            // The chapter track is one stream beside the sound; mutagen reads the "chpl" atom.
            EXPECT_EQ(streamCount(file), 2);
            const QList<QPair<qint64, QString>> chpl = mutagenChapters(file);
            ASSERT_EQ(chpl.size(), chapters.size());
            for (qsizetype i = 0; i < chapters.size(); ++i) {
                EXPECT_EQ(chpl.at(i).second, chapters.at(i).Title);
                EXPECT_NEAR(double(chpl.at(i).first), double(chapters.at(i).Start), 1.0);
            }
        }
        unchanged("chapters written");
    }

    ASSERT_EQ(writeChapters(file, {}), QString());
    EXPECT_TRUE(ffprobeChapters(file).isEmpty());
    EXPECT_TRUE(ourChapters(file).isEmpty());
    if (mp4) {
        EXPECT_EQ(streamCount(file), 1);
        EXPECT_TRUE(mutagenChapters(file).isEmpty());
    }
    // Nothing of the chapters stays: the titles' media data went with their track.
    EXPECT_EQ(QFileInfo(file).size(), sizeBefore);
    unchanged("chapters removed");

    // Tags written after the chapters, growing the header, keep them.
    ASSERT_EQ(writeChapters(file, kChapters), QString());
    const testsupport::ToolResult retagged =
        nimbal({QStringLiteral("tag"), QStringLiteral("--comment"), QString(3000, QLatin1Char('c')), file});
    ASSERT_EQ(retagged.exitCode, 0) << retagged.err.constData();
    expectSameChapters(ffprobeChapters(file), endingAt(kChapters, duration), "ffprobe after tagging");
    expectSameChapters(ourChapters(file), endingAt(kChapters, duration), "our reader after tagging");
    EXPECT_EQ(audioPacketsMd5(file), packets);
    EXPECT_EQ(decodeErrors(file), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Files, ChapterWriteTest, ::testing::Values("faac", "ffmpeg", "faststart", "wma"),
                         [](const auto &AInfo) { return std::string(AInfo.param); });

// What ffmpeg wrote (a chapter track and a "chpl" atom in MP4, markers in
// ASF) reads the same in our reader; our chapters then replace its own.
TEST_F(ChapterFilesTest, ReadsAndReplacesChaptersFfmpegWrote)
{
    const QString metadata = path(QStringLiteral("chapters.txt"));
    QByteArray text = ";FFMETADATA1\n";
    for (const TVexaChapter &chapter : kChapters)
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + QByteArray::number(chapter.Start) +
                "\nEND=" + QByteArray::number(chapter.End) + "\ntitle=" + chapter.Title.toUtf8() + "\n";
    writeAll(metadata, text);
    for (const char *how : {"ffmpeg", "wma"}) {
        SCOPED_TRACE(how);
        const QString plain = encode(QString::fromLatin1(how));
        ASSERT_FALSE(plain.isEmpty());
        const QString file = path(QStringLiteral("chaptered-") + QFileInfo(plain).fileName());
        const testsupport::ToolResult r =
            testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", plain, "-i", metadata, "-map", "0",
                                                        "-map_metadata", "1", "-c", "copy", file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const TVexaChapterList theirs = ffprobeChapters(file);
        ASSERT_EQ(theirs.size(), kChapters.size());
        expectSameChapters(ourChapters(file), theirs, "our reader");

        const QByteArray packets = audioPacketsMd5(file);
        ASSERT_FALSE(packets.isEmpty());
        ASSERT_EQ(writeChapters(file, kOtherChapters), QString());
        expectSameChapters(ffprobeChapters(file), endingAt(kOtherChapters, theirs.last().End), "ffprobe");
        EXPECT_EQ(audioPacketsMd5(file), packets);
        EXPECT_EQ(decodeErrors(file), QByteArray());
    }
}

// A file that cannot be written stays as it was.
TEST_F(ChapterFilesTest, AFailedWriteLeavesTheFile)
{
    for (const char *how : {"ffmpeg", "wma"}) {
        SCOPED_TRACE(how);
        const QString file = encode(QString::fromLatin1(how));
        ASSERT_FALSE(file.isEmpty());
        QByteArray bytes = readAll(file);
        // ASF: the header object count no longer matches; MP4: the movie atom's first child runs past it.
        if (QByteArray(how) == "wma") {
            bytes[24] = char(bytes.at(24) + 1);
        } else {
            const qint64 moov = bytes.indexOf("moov") - 4;
            ASSERT_GT(moov, 0);
            qToBigEndian<quint32>(quint32(bytes.size()), bytes.data() + moov + 8);
        }
        writeAll(file, bytes);
        EXPECT_NE(writeChapters(file, kChapters), QString());
        EXPECT_EQ(readAll(file), bytes);
        // A write-protected file is refused as a tag write refuses it.
        const QString intact = encode(QString::fromLatin1(how));
        const QByteArray before = readAll(intact);
        ASSERT_TRUE(QFile::setPermissions(intact, QFile::ReadOwner | QFile::ReadUser));
        EXPECT_NE(writeChapters(intact, kChapters), QString());
        EXPECT_EQ(readAll(intact), before);
        EXPECT_FALSE(QFile::permissions(intact) & QFile::WriteOwner);
    }
}

// Files of other makers (the shared corpus, when it is there): their
// chapters read without harm, and ours are written into a copy (or refused,
// the copy unchanged) and removed again, the audio packets as they were.
TEST_F(ChapterFilesTest, RealFilesTakeChapters)
{
    const QString corpus = testsupport::corpusDir() + QStringLiteral("/taglib");
    if (testsupport::corpusDir().isEmpty() || !QFileInfo(corpus).isDir())
        GTEST_SKIP() << "the shared corpus of real files is not there";
    const QStringList names = QDir(corpus).entryList({"*.m4a", "*.m4b", "*.mp4", "*.wma"}, QDir::Files);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = path(name);
        const QByteArray original = readAll(corpus + QLatin1Char('/') + name);
        writeAll(file, original);
        (void)ourChapters(file);
        const QByteArray packets = audioPacketsMd5(file);
        if (!writeChapters(file, kChapters).isEmpty()) {
            EXPECT_EQ(readAll(file), original);
            continue;
        }
        QStringList titles;
        for (const TVexaChapter &chapter : ourChapters(file))
            titles << chapter.Title;
        EXPECT_FALSE(titles.isEmpty());
        for (qsizetype i = 0; i < titles.size() && i < kChapters.size(); ++i)
            EXPECT_EQ(titles.at(i), kChapters.at(i).Title);
        EXPECT_EQ(audioPacketsMd5(file), packets);
        EXPECT_EQ(writeChapters(file, {}), QString());
        EXPECT_TRUE(ourChapters(file).isEmpty());
        EXPECT_EQ(audioPacketsMd5(file), packets);
    }
}

// Damaged chapter data: no crash, no hang, the good chapters read.
struct Damage {
    const char *name;
    // Changes the bytes of a file we gave kChapters.
    std::function<void(QByteArray &)> damage;
    // The titles of kChapters still read (by index).
    QList<int> kept;
};

// The position of the body of the last atom of that name.
qint64 lastBody(const QByteArray &ABytes, const char *AName)
{
    const qint64 at = ABytes.lastIndexOf(AName);
    return at < 0 ? -1 : at + 4;
}

void putBE32(QByteArray &ABytes, qint64 AAt, quint32 AValue)
{
    if (AAt >= 0 && AAt + 4 <= ABytes.size())
        qToBigEndian<quint32>(AValue, ABytes.data() + AAt);
}

// The chapter track no longer found: its reference names nothing.
void dropTrackReference(QByteArray &ABytes)
{
    putBE32(ABytes, lastBody(ABytes, "chap"), 99);
}

// The position of the count byte of the "chpl" atom (version 1).
qint64 chplCount(const QByteArray &ABytes)
{
    return lastBody(ABytes, "chpl") + 8;
}

// The position of the length of the title of chapter AIndex in the "chpl" atom.
qint64 chplTitle(const QByteArray &ABytes, int AIndex)
{
    qint64 at = chplCount(ABytes) + 1;
    for (int i = 0; i < AIndex; ++i)
        at += 9 + quint8(ABytes.at(at + 8));
    return at + 8;
}

class ChapterDamageTest : public ChapterFilesTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(ChapterDamageTest, GoodChaptersRead)
{
    const Damage &damage = GetParam();
    const bool wma = QByteArray(damage.name).startsWith("marker");
    const QString file = encode(wma ? QStringLiteral("wma") : QStringLiteral("ffmpeg"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(writeChapters(file, kChapters), QString());
    QByteArray bytes = readAll(file);
    damage.damage(bytes);
    ASSERT_NE(bytes, readAll(file)) << "the damage changed nothing";
    writeAll(file, bytes);
    QStringList titles;
    for (const TVexaChapter &chapter : ourChapters(file))
        titles << chapter.Title;
    QStringList expected;
    for (const int i : damage.kept)
        expected << kChapters.at(i).Title;
    EXPECT_EQ(titles, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ChapterDamageTest,
    ::testing::Values(
        Damage{"tref_names_missing_track", dropTrackReference, {0, 1, 2}},
        Damage{"track_without_samples", [](QByteArray &B) { putBE32(B, lastBody(B, "stsz") + 8, 0); }, {0, 1, 2}},
        Damage{"chunk_offset_outside_file",
               [](QByteArray &B) { putBE32(B, lastBody(B, "stco") + 8, 0xFFFFFF00u); },
               {0, 1, 2}},
        Damage{"title_length_past_sample",
               [](QByteArray &B) {
                   // The first title's length, at the start of the titles' media data.
                   const qint64 samples = lastBody(B, "mdat");
                   B[samples] = char(0xFF);
                   B[samples + 1] = char(0xF0);
               },
               {1, 2}},
        Damage{"huge_sample_counts",
               [](QByteArray &B) {
                   putBE32(B, lastBody(B, "stsz") + 8, 0xFFFFFFFFu);
                   putBE32(B, lastBody(B, "stts") + 8, 0xFFFFFFFFu);
                   putBE32(B, lastBody(B, "stsc") + 12, 0xFFFFFFFFu);
               },
               {0, 1, 2}},
        Damage{"chpl_count_beyond_atom",
               [](QByteArray &B) {
                   dropTrackReference(B);
                   B[chplCount(B)] = char(200);
               },
               {0, 1, 2}},
        Damage{"chpl_title_past_atom",
               [](QByteArray &B) {
                   dropTrackReference(B);
                   B[chplTitle(B, 2)] = char(255);
               },
               {0, 1}},
        Damage{"chpl_times_out_of_order",
               [](QByteArray &B) {
                   dropTrackReference(B);
                   // The second chapter starts after the third: it would end before its start.
                   qToBigEndian<quint64>(2000 * 10000, B.data() + chplTitle(B, 1) - 8);
               },
               {0, 2}},
        Damage{"marker_count_beyond_object",
               [](QByteArray &B) {
                   const qint64 marker = B.indexOf(QByteArray::fromHex("01CD87F451A9CF118EE600C00C205365"));
                   qToLittleEndian<quint32>(0xFFFFFFF0u, B.data() + marker + 24 + 16);
               },
               {0, 1, 2}},
        Damage{"marker_description_past_object",
               [](QByteArray &B) {
                   const qint64 marker = B.indexOf(QByteArray::fromHex("01CD87F451A9CF118EE600C00C205365"));
                   const qint64 size = qint64(qFromLittleEndian<quint64>(B.constData() + marker + 16));
                   // The last marker's description length, counted back from the object's end.
                   const qint64 last = marker + size - 2 * (QStringLiteral("Ende 🎵").size() + 1) - 4;
                   qToLittleEndian<quint32>(0x7FFFFFFFu, B.data() + last);
               },
               {0, 1}}),
    [](const auto &AInfo) { return std::string(AInfo.param.name); });

} // namespace
