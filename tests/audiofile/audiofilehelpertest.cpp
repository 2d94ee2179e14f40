// Track, date, list and featured-artist texts; time and size texts; the free-space check.
#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexaclasshelper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// SplitTrack reads "current/total" into two numbers, and -1 marks a part that is absent or not a
// number. For example, "3/" gives 3 and -1, "/12" gives -1 and 12, "a/b" gives -1 for both, "07"
// gives 7, and " 4/5" still gives 4 and 5 despite the leading space.
TEST(AudioFileHelper, TrackTexts)
{
    const struct {
        const char *text;
        qint32 current;
        qint32 total;
    } splits[] = {{"", -1, -1},    {"3", 3, -1},  {"3/12", 3, 12}, {"/12", -1, 12},
                  {"a/b", -1, -1}, {"07", 7, -1}, {"3/", 3, -1},   {" 4/5", 4, 5}};
    // Each check streams the input text, so a failure names the case that broke.
    for (const auto &s : splits) {
        const TVexaAudioFileTrackRecord t = TVexaAudioFileHelper::SplitTrack(QString::fromLatin1(s.text));
        EXPECT_EQ(t.Current, s.current) << s.text;
        EXPECT_EQ(t.Total, s.total) << s.text;
    }
    // BuildTrack leaves out the "/total" part when the total is -1. A current of -1 is still
    // written, so (-1, 12) gives "-1/12", while (0, 0) gives an empty text.
    EXPECT_EQ(TVexaAudioFileHelper::BuildTrack(3, 12), QStringLiteral("3/12"));
    EXPECT_EQ(TVexaAudioFileHelper::BuildTrack(3, -1), QStringLiteral("3"));
    EXPECT_EQ(TVexaAudioFileHelper::BuildTrack(-1, 12), QStringLiteral("-1/12"));
    EXPECT_EQ(TVexaAudioFileHelper::BuildTrack(0, 0), QString());
}

// ParseDate reads a year, then optional month, day, hours, minutes and seconds, and -1 marks each
// missing part. DateToSaveText writes back only what is complete enough. "2001-05" saves as just
// "2001", a date with no year saves nothing, and a time lacking minutes or seconds is filled with
// ":00". Any text it cannot read whole, including "200x", the three-digit "123" or a trailing
// ".000Z", leaves every part at -1.
TEST(AudioFileHelper, Dates)
{
    const struct {
        const char *text;
        qint32 y, mo, d, h, mi, s;
        const char *saved;
    } cases[] = {
        {"2001", 2001, -1, -1, -1, -1, -1, "2001"},
        {"05-17", -1, 5, 17, -1, -1, -1, ""},
        {"2001-05", 2001, 5, -1, -1, -1, -1, "2001"},
        {"2001-05-17", 2001, 5, 17, -1, -1, -1, "2001-05-17"},
        {"2001-05-17T12", 2001, 5, 17, 12, -1, -1, "2001-05-17T12:00:00"},
        {"2001-05-17T12:30", 2001, 5, 17, 12, 30, -1, "2001-05-17T12:30:00"},
        {"2001-05-17T12:30:45", 2001, 5, 17, 12, 30, 45, "2001-05-17T12:30:45"},
        {"200x", -1, -1, -1, -1, -1, -1, ""},
        {"123", -1, -1, -1, -1, -1, -1, ""},
        {"2001-05-17T12:30:45.000Z", -1, -1, -1, -1, -1, -1, ""},
    };
    for (const auto &c : cases) {
        const TVexaAudioFileDateRecord d = TVexaAudioFileHelper::ParseDate(QString::fromLatin1(c.text));
        EXPECT_EQ(d.Year, c.y) << c.text;
        EXPECT_EQ(d.Month, c.mo) << c.text;
        EXPECT_EQ(d.Day, c.d) << c.text;
        EXPECT_EQ(d.Hours, c.h) << c.text;
        EXPECT_EQ(d.Minutes, c.mi) << c.text;
        EXPECT_EQ(d.Seconds, c.s) << c.text;
        EXPECT_EQ(TVexaAudioFileHelper::DateToSaveText(d), QString::fromLatin1(c.saved)) << c.text;
    }
    // A year below 1000 is zero-padded to four digits, so 812 saves as "0812".
    TVexaAudioFileDateRecord early;
    early.Year = 812;
    EXPECT_EQ(TVexaAudioFileHelper::DateToSaveText(early), QStringLiteral("0812"));
    // A record that holds no part at all reports IsEmpty().
    EXPECT_TRUE(TVexaAudioFileHelper::ParseDate(QStringLiteral("xxxx")).IsEmpty());
}

TEST(AudioFileHelper, ListsAndFeaturedArtists)
{
    // The explicit length of 4 keeps the embedded null characters, which a plain C-string
    // conversion would cut at the first one. Nulls between items become CRLF, the trailing null
    // leaves no empty line, and trailing spaces are trimmed.
    EXPECT_EQ(TVexaAudioFileHelper::NullSeparatedToLines(QString::fromLatin1("a\0b\0", 4)), QStringLiteral("a\r\nb"));
    EXPECT_EQ(TVexaAudioFileHelper::NullSeparatedToLines(QStringLiteral("one  ")), QStringLiteral("one"));

    // SplitFeaturedArtist splits "command|artist" at the first bar only, so "a|b|c" gives "a" and
    // "b|c". A text with no bar is an artist with the command "feat.", and an empty artist after
    // the bar, or an empty text, leaves both parts empty.
    const struct {
        const char *text;
        const char *command;
        const char *artist;
    } cases[] = {{"Someone", "feat.", "Someone"},
                 {"with|Someone", "with", "Someone"},
                 {"with|", "", ""},
                 {"", "", ""},
                 {"a|b|c", "a", "b|c"}};
    for (const auto &c : cases) {
        const TVexaFeaturedArtistRecord r = TVexaAudioFileHelper::SplitFeaturedArtist(QString::fromLatin1(c.text));
        EXPECT_EQ(r.Command, QString::fromLatin1(c.command)) << c.text;
        EXPECT_EQ(r.Artist, QString::fromLatin1(c.artist)) << c.text;
    }
}

TEST(AudioFileHelper, TimeAndSizeTexts)
{
    // GetTimeText shows minutes:seconds without wrapping at the hour, so 3725 s, which is 62 min 5
    // s, gives "62:05". Negative input is clamped to "00:00". GetLongTimeText splits the same 3725
    // s into 01:02:05.
    EXPECT_EQ(TVexaClassHelper::GetTimeText(0), QStringLiteral("00:00"));
    EXPECT_EQ(TVexaClassHelper::GetTimeText(3725), QStringLiteral("62:05"));
    EXPECT_EQ(TVexaClassHelper::GetTimeText(-5), QStringLiteral("00:00"));
    EXPECT_EQ(TVexaClassHelper::GetLongTimeText(3725), QStringLiteral("01:02:05"));
    // 1073741824 bytes, which is 1024 MiB, is still shown in MB, while 1025 MiB switches to GB.
    // Only the start and the unit are checked, so the decimal format is left open.
    const QString mb = TVexaClassHelper::GetSizeText(1073741824);
    EXPECT_TRUE(mb.startsWith(QStringLiteral("1024")) && mb.endsWith(QStringLiteral(" MB"))) << mb.toStdString();
    const QString gb = TVexaClassHelper::GetSizeText(qint64(1025) * 1024 * 1024);
    EXPECT_TRUE(gb.startsWith(QStringLiteral("1")) && gb.endsWith(QStringLiteral(" GB"))) << gb.toStdString();
    // Extension checks ignore case.
    EXPECT_TRUE(TVexaClassHelper::IsMPEGFile(QStringLiteral("a.Mp2")));
    EXPECT_TRUE(TVexaClassHelper::IsWavPackFile(QStringLiteral("a.wvc")));
    EXPECT_FALSE(TVexaClassHelper::IsMP4File(QStringLiteral("a.mp3")));
}

TEST(AudioFileHelper, FreeSpaceCheckPassesOnlyWhenTheRequirementFits)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.mp3"));
    QString asked;
    // The probe is replaced so the test sees exactly 50 MiB free, whatever the real disk holds.
    // The handler records the question it is asked and answers drCancel.
    TVexaAudioFileHelper::SetFreeSpaceProbe([](const QString &) { return qint64(50) * 1024 * 1024; });
    TVexaAudioFileHelper::SetMessageHandler([&](const QString &text, bool) {
        asked = text;
        return drCancel;
    });
    // A requirement equal to the free space passes without a question.
    EXPECT_EQ(TVexaAudioFileHelper::CheckFreeDiskSpace(file, qint64(50) * 1024 * 1024), drOK);
    EXPECT_TRUE(asked.isEmpty());
    // More than is free, though at least 10 MiB are free: the user is asked.
    EXPECT_EQ(TVexaAudioFileHelper::CheckFreeDiskSpace(file, qint64(60) * 1024 * 1024), drCancel);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("There is to few bytes free available on Volume")));
    // 52428800 is 50 × 1024 × 1024, the free amount that the probe reported.
    EXPECT_TRUE(asked.contains(QStringLiteral("52428800 bytes free")));
    // Without anyone to ask, the answer is Abort.
    TVexaAudioFileHelper::SetMessageHandler(nullptr);
    EXPECT_EQ(TVexaAudioFileHelper::CheckFreeDiskSpace(file, qint64(60) * 1024 * 1024), drAbort);
    // A null probe restores the real free-space lookup, and a single byte fits on the temporary
    // directory's volume.
    TVexaAudioFileHelper::SetFreeSpaceProbe(nullptr);
    EXPECT_EQ(TVexaAudioFileHelper::CheckFreeDiskSpace(file, 1), drOK);
}
