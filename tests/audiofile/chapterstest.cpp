// Chapters in the library: the time texts, ID3v2 CHAP/CTOC frames and Vorbis
// chapter comments, read from damaged input and written into real files.
#include "audiofile/id3v2/id3v2taghelper.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexachapterlist.h"
#include "audiofixtures.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixtures::id3v2Frame;

// Collects the titles in list order, so a comparison checks both which chapters survive and the
// order they come back in.
QStringList titles(const TVexaChapterList &AChapters)
{
    QStringList list;
    for (const TVexaChapter &c : AChapters)
        list << c.Title;
    return list;
}

TEST(ChapterListTest, TimeTexts)
{
    // ParseTime takes hours:minutes:seconds or minutes:seconds, with an optional fraction. Hours
    // have no upper bound: 123 h gives 123 × 3600000 = 442800000. "02:03.5" gives 2 × 60000 + 3500
    // = 123500. More than three fraction digits are rounded to the millisecond, so 1.2345 s gives
    // 1235 and 1.23449 s gives 1234. Minutes above 59, four fields, an empty text or no digits all
    // give -1.
    const struct {
        const char *text;
        qint64 ms;
    } cases[] = {
        {"00:00:00.000", 0},
        {"00:01:02.345", 62345},
        {"01:00:00.001", 3600001},
        {"123:00:00.000", 442800000},
        {"02:03.5", 123500},
        {"00:00:01", 1000},
        {"00:00:01.2345", 1235},
        {"00:00:01.23449", 1234},
        {"x", -1},
        {"00:61:00.000", -1},
        {"", -1},
        {"1:2:3:4", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TVexaChapterListHelper::ParseTime(QString::fromLatin1(c.text)), c.ms);
    }
    // TimeText pads each field to a fixed width but does not cap the hours, so it turns the parsed
    // values above back into the same texts.
    EXPECT_EQ(TVexaChapterListHelper::TimeText(62345), "00:01:02.345");
    EXPECT_EQ(TVexaChapterListHelper::TimeText(442800000), "123:00:00.000");
}

TEST(ChapterListTest, CleaningKeepsTheGoodChapters)
{
    // Cleaned walks the list in order. It drops a chapter whose end lies before its start, whose
    // start lies before the previous kept chapter's end, or whose start is negative. With a length
    // of 9000, "past the end" goes as well, while "c" ending exactly at 9000 stays. Without a
    // length, nothing is dropped for its position.
    const TVexaChapterList dirty = {
        {0, 1000, "a"},
        {1000, 900, "end before start"},
        {1000, 2000, "b"},
        {500, 2500, "out of order"},
        {-5, 10, "negative"},
        {2000, 9000, "c"},
        {9500, 9800, "past the end"},
    };
    EXPECT_EQ(titles(TVexaChapterListHelper::Cleaned(dirty, 9000)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(titles(TVexaChapterListHelper::Cleaned(dirty)), QStringList({"a", "b", "c", "past the end"}));
}

// --- ID3v2 ----------------------------------------------------------------------------------------

QByteArray title(const QString &AText, int AMajor)
{
    // Encoding byte 3 marks the text as UTF-8. The frame header's layout follows AMajor through
    // id3v2Frame.
    return id3v2Frame("TIT2", QByteArray(1, '\3') + AText.toUtf8(), AMajor);
}

QByteArray chap(const QByteArray &AID, quint32 AStart, quint32 AEnd, const QString &ATitle, int AMajor)
{
    // A CHAP body is the element ID with a zero byte after it, then the start and end in
    // milliseconds as big-endian 32-bit values. Eight 0xFF bytes fill the two byte-offset fields,
    // and an embedded TIT2 sub-frame follows.
    const QByteArray data = AID + '\0' + TID3v2TagHelper::WriteBigEndian32(AStart) +
                            TID3v2TagHelper::WriteBigEndian32(AEnd) + QByteArray(8, '\xFF') + title(ATitle, AMajor);
    return id3v2Frame("CHAP", data, AMajor);
}

QByteArray ctoc(const QByteArray &AID, int AFlags, int ACount, const QList<QByteArray> &AChildren, int AMajor)
{
    // ACount is written apart from the number of children, so a table can claim more entries than
    // it holds. The callers pass flags 3 for a top table and 1 for a nested one.
    QByteArray data = AID + '\0' + char(AFlags) + char(ACount);
    for (const QByteArray &child : AChildren)
        data += child + '\0';
    return id3v2Frame("CTOC", data, AMajor);
}

class ChapterTagsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &AName) const { return dir.filePath(AName); }
    // An MP3 of ten seconds of frames behind a tag holding AFrames.
    QString mp3With(const QByteArray &AFrames, int AMajor)
    {
        // The counter gives every call a new file name, so the files of one test never overwrite
        // each other.
        const QString file = path(QStringLiteral("t%1.mp3").arg(++count));
        QByteArray audio;
        const fixtures::FrameSpec layout;
        for (int i = 0; i < 383; ++i) // 383 frames of 1152 samples at 44.1 kHz: 10 s
            audio += fixtures::frame(layout);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // that return void.
        EXPECT_TRUE(fixtures::writeFile(file, fixtures::id3v2TagOf(AMajor, AFrames) + audio));
        return file;
    }
    // A fresh TVexaAudioFile reads whatever is on disk now. A failed load is reported, but
    // whatever list it yields is still returned.
    static TVexaChapterList chaptersOf(const QString &AFile)
    {
        TVexaAudioFile audio;
        EXPECT_TRUE(audio.LoadFromFile(AFile));
        return audio.Chapters();
    }

    QTemporaryDir dir;
    int count = 0;
};

TEST_F(ChapterTagsTest, DamagedChapterFramesGiveTheGoodChapters)
{
    // Every case runs in tags of major version 3 and 4.
    for (int major : {3, 4}) {
        SCOPED_TRACE(major);
        const QByteArray three = chap("ch0", 0, 1000, "One", major) + chap("ch1", 1000, 2000, "Two", major) +
                                 chap("ch2", 2000, 3000, "Three", major);
        // Tables nested far deeper than any writer nests them: not followed to the end.
        QByteArray deep = ctoc("toc", 3, 2, {"ch0", "t1"}, major);
        // The chain runs from toc through t1 … t39 to ch2, 40 tables deep. Only ch0, listed at the
        // top, is expected back, so ch2 at the chain's end is never reached.
        for (int i = 1; i < 40; ++i)
            deep += ctoc(QByteArray("t") + QByteArray::number(i), 1, 1,
                         {i < 39 ? QByteArray("t") + QByteArray::number(i + 1) : QByteArray("ch2")}, major);
        // When a table exists, only the chapters it lists count: ch1 is missing from "lists
        // itself" because that table does not name it. A self-reference, a missing ID or a loop
        // back to toc is skipped, and a count beyond the listed IDs reads only those present. In
        // "times out of order" the table order wins: ch2 comes first, so ch0 and ch1, which start
        // before its end, are dropped. Without a table, chapters are sorted by start, and 500000
        // ms lies beyond the roughly 10 s of audio. Chapter frames missing their times or their
        // ID's end are skipped. A TIT2 claiming more than remains still leaves chapter z, with an
        // empty title.
        const struct {
            const char *what;
            QByteArray frames;
            QStringList expected;
        } cases[] = {
            {"ordered table", ctoc("toc", 3, 3, {"ch0", "ch1", "ch2"}, major) + three, {"One", "Two", "Three"}},
            {"no table: by start",
             chap("b", 1000, 2000, "Two", major) + chap("a", 0, 1000, "One", major),
             {"One", "Two"}},
            {"table lists itself and a missing ID",
             ctoc("toc", 3, 4, {"toc", "gone", "ch0", "ch2"}, major) + three,
             {"One", "Three"}},
            {"count beyond the frame", ctoc("toc", 3, 200, {"ch0", "ch1"}, major) + three, {"One", "Two"}},
            {"nested tables in a circle",
             ctoc("toc", 3, 1, {"sub"}, major) + ctoc("sub", 1, 2, {"ch1", "toc"}, major) + three,
             {"Two"}},
            {"tables nested too deeply", deep + three, {"One"}},
            {"times out of order", ctoc("toc", 3, 3, {"ch2", "ch0", "ch1"}, major) + three, {"Three"}},
            {"past the end and end before start",
             chap("x", 500000, 600000, "Far", major) + chap("y", 3000, 100, "Back", major) + three,
             {"One", "Two", "Three"}},
            {"a chapter without its times",
             id3v2Frame("CHAP", QByteArray("short\0\0\0", 8), major) + three,
             {"One", "Two", "Three"}},
            {"an element ID without its end", id3v2Frame("CHAP", "unended", major) + three, {"One", "Two", "Three"}},
            {"a title frame claiming more than there is",
             id3v2Frame("CHAP",
                        QByteArray("z\0", 2) + QByteArray(16, '\0') + "TIT2" + QByteArray("\0\0\x7F\x7F", 4) +
                            QByteArray(2, '\0') + "\3x",
                        major),
             {""}},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(titles(chaptersOf(mp3With(c.frames, major))), c.expected);
        }
    }
}

// Sub-frames as other makers write them: a 2.4 title with a plain size (read
// as the tag's other frames are), a grouped sub-frame. They are read, and an
// ordinary save of the tag writes the chapter frame back byte for byte.
TEST_F(ChapterTagsTest, SubframesOfOtherMakersSurviveATagSave)
{
    // 199 text bytes plus the encoding byte give the 200 written as the size. 200 is 0xC8 in its
    // last byte, whose top bit is set, so this size cannot be a syncsafe number.
    const QByteArray longTitle(199, 'x');
    const QByteArray plainSizedTitle =
        "TIT2" + TID3v2TagHelper::WriteBigEndian32(200) + QByteArray(2, '\0') + '\3' + longTitle;
    // Flag 0x40 in 2.4 marks a grouped frame, so the body starts with the group byte 0x07. Then
    // come encoding 3 and "note\0kept": 11 bytes in all.
    const QByteArray grouped = id3v2Frame("TXXX", QByteArray("\x07\3note\0kept", 11), 4, 0, 0x40);
    const QByteArray chapFrame =
        id3v2Frame("CHAP",
                   QByteArray("c1\0", 3) + TID3v2TagHelper::WriteBigEndian32(0) +
                       TID3v2TagHelper::WriteBigEndian32(4000) + QByteArray(8, '\xFF') + plainSizedTitle + grouped,
                   4);
    const QString file = mp3With(title("Tagged", 4) + chapFrame, 4);
    ASSERT_EQ(titles(chaptersOf(file)), QStringList{QString::fromLatin1(longTitle)});
    TVexaAudioFile audio(false, false, true); // saved as 2.4, as it was
    ASSERT_TRUE(audio.LoadFromFile(file));
    // Empty texts are passed, so the save rewrites the tag without adding new values. The checks
    // below need the CHAP frame's bytes to be unchanged.
    audio.ApplyID3AndLyricsTagsToMPEGFile(file, QString(), QString(), QString());
    EXPECT_TRUE(fixtures::readFile(file).contains(chapFrame));
    EXPECT_EQ(titles(chaptersOf(file)), QStringList{QString::fromLatin1(longTitle)});
}

TEST_F(ChapterTagsTest, WrittenChaptersKeepTheTagAndItsVersion)
{
    // A non-ASCII title and an empty last title check that both survive the round trip exactly,
    // since the whole lists are compared.
    const TVexaChapterList chapters = {
        {0, 2500, QStringLiteral("Anfang – ä")}, {2500, 7000, "Middle"}, {7000, 10000, ""}};
    for (int major : {3, 4}) {
        SCOPED_TRACE(major);
        const QString file = mp3With(title("Joined", major) + chap("old", 0, 10000, "Old", major), major);
        TVexaAudioFile::WriteChapters(file, chapters);
        const QByteArray bytes = fixtures::readFile(file);
        // Byte 3 of an ID3v2 tag holds its major version, so the rewrite must not change the
        // version.
        EXPECT_EQ(bytes.at(3), char(major));
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        EXPECT_EQ(audio.GetTitle(), "Joined");
        EXPECT_EQ(audio.Chapters(), chapters);
        // Rewritten: the new list replaces the old; an empty one removes them.
        TVexaAudioFile::WriteChapters(file, {{0, 10000, "Only"}});
        EXPECT_EQ(titles(chaptersOf(file)), QStringList({"Only"}));
        TVexaAudioFile::WriteChapters(file, {});
        EXPECT_TRUE(chaptersOf(file).isEmpty());
        // No CHAP bytes remain anywhere in the file, not merely none that can be read.
        EXPECT_FALSE(fixtures::readFile(file).contains("CHAP"));
    }
}

// A table holds 255 entries: more chapters are listed through tables of tables.
TEST_F(ChapterTagsTest, ManyChaptersGoIntoNestedTables)
{
    // 300 chapters of 30 ms cover 0–9000 ms, inside the 10 s of audio. The count is above the 255
    // one table holds.
    TVexaChapterList chapters;
    for (int i = 0; i < 300; ++i)
        chapters << TVexaChapter{i * 30, i * 30 + 30, QString::number(i)};
    const QString file = mp3With(title("Many", 3), 3);
    TVexaAudioFile::WriteChapters(file, chapters);
    // Full equality shows that walking the nested tables gives back the original order.
    EXPECT_EQ(chaptersOf(file), chapters);
}

// --- Vorbis comments --------------------------------------------------------------------------------

TEST_F(ChapterTagsTest, VorbisChapterCommentsInFlacAndOgg)
{
    for (const char *name : {"tone.flac", "tone.ogg"}) {
        SCOPED_TRACE(name);
        const QString file = path(name);
        // The title comment shows that writing chapters keeps the file's other comments.
        ASSERT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 4.0), 44100, 2, file,
                                              {"-metadata", "title=Kept"}));
        // The last chapter ends at 4000 ms, the tone's full length.
        const TVexaChapterList chapters = {
            {0, 1500, "Eins"}, {1500, 3250, QStringLiteral("Zwei – ü")}, {3250, 4000, "Drei"}};
        TVexaAudioFile::WriteChapters(file, chapters);
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        EXPECT_EQ(audio.GetTitle(), "Kept");
        EXPECT_EQ(audio.Chapters(), chapters);
        // The decoded PCM has its original length, so writing the comments left the audio stream
        // whole.
        EXPECT_EQ(testsupport::ffmpegDecode(file).size(), testsupport::tonePcm(44100, 2, 4.0).size());

        // Fewer chapters: the old numbers go.
        TVexaAudioFile::WriteChapters(file, {{0, 4000, "All"}});
        // Exact equality shows that no CHAPTER002 or CHAPTER003 comment from the earlier write
        // survives.
        EXPECT_EQ(chaptersOf(file), TVexaChapterList({{0, 4000, "All"}}));
    }
}

TEST_F(ChapterTagsTest, DamagedChapterCommentsGiveTheGoodChapters)
{
    const QString file = path("bad.flac");
    // Only CHAPTER001 and CHAPTER004 survive. 002 has an unparseable time, 003 has no start, 005
    // at 1000 ms starts before 004 at 2000 ms, and 006 at nine hours lies past the 4 s tone. Each
    // chapter ends where the next one starts, so One runs from 0 to 2000.
    ASSERT_TRUE(
        testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 4.0), 44100, 2, file,
                                  {"-metadata", "CHAPTER001=00:00:00.000", "-metadata", "CHAPTER001NAME=One",
                                   "-metadata", "CHAPTER002=not a time", "-metadata", "CHAPTER002NAME=Bad", "-metadata",
                                   "CHAPTER003NAME=No start", "-metadata", "CHAPTER004=00:00:02.000", "-metadata",
                                   "CHAPTER005=00:00:01.000", "-metadata", "CHAPTER006=09:00:00.000"}));
    const TVexaChapterList chapters = chaptersOf(file);
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[0], (TVexaChapter{0, 2000, "One"}));
    EXPECT_EQ(chapters[1].Start, 2000);
}

} // namespace
