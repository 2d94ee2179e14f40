// The tag panel's prefill from the listed files.
#include "join/tavlohelper.h"

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Builds one entry per index from three parallel lists, which must be equally long. Only Album,
// Genre and Year are set.
QList<TMainListEntry> Rows(const QStringList &AAlbums, const QStringList &AGenres, const QList<int> &AYears)
{
    QList<TMainListEntry> out;
    for (qsizetype i = 0; i < AAlbums.size(); ++i) {
        TMainListEntry e;
        e.Album = AAlbums.at(i);
        e.Genre = AGenres.at(i);
        e.Year = AYears.at(i);
        out << e;
    }
    return out;
}

} // namespace

TEST(TavloHelper, WeightingTakesOnlyValuesMetAtLeastTwice)
{
    // Trace of the first row: "A" appears twice, so the album is "A". "Pop" appears twice and
    // "Rock" once, so the genre is "Pop". 2001 appears twice, so the year is 2001. With no row, or
    // with every value unique, the result is an empty string and -1.
    const struct {
        QList<TMainListEntry> rows;
        QString album, genre;
        int year;
    } cases[] = {
        {Rows({"A", "A", "B"}, {"Rock", "Pop", "Pop"}, {2001, 2001, 1999}), "A", "Pop", 2001},
        {Rows({"A", "B", "C"}, {"Rock", "Pop", "Jazz"}, {2001, 1999, 1987}), "", "", -1},
        // Equally frequent: the value met first wins.
        {Rows({"B", "A", "A", "B"}, {"", "", "", ""}, {1999, 2001, 2001, 1999}), "B", "", 1999},
        {Rows({}, {}, {}), "", "", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TTavloHelper::GetWeightenedString(c.rows, wfAlbum), c.album);
        EXPECT_EQ(TTavloHelper::GetWeightenedString(c.rows, wfGenre), c.genre);
        EXPECT_EQ(TTavloHelper::GetWeightenedInteger(c.rows, wfYear), c.year);
        // Another field type never weighs anything.
        EXPECT_EQ(TTavloHelper::GetWeightenedString(c.rows, wfYear), QString());
        EXPECT_EQ(TTavloHelper::GetWeightenedInteger(c.rows, wfAlbum), -1);
    }
}

// An album of blanks only and a year of 0 both count as not typed and are replaced by the weighted
// values. Title has no weighting and stays empty.
TEST(TavloHelper, PrefillKeepsWhatWasTyped)
{
    const QList<TMainListEntry> rows = Rows({"A", "A", "B"}, {"Rock", "Rock", "Pop"}, {2001, 2001, 1999});
    TResultTagValues empty;
    empty.Album = QStringLiteral("  ");
    empty.Year = 0;
    TTavloHelper::PrefillTagValues(rows, empty);
    EXPECT_EQ(empty.Album, QStringLiteral("A"));
    EXPECT_EQ(empty.Genre, QStringLiteral("Rock"));
    EXPECT_EQ(empty.Year, 2001);
    EXPECT_TRUE(empty.Title.isEmpty());

    // Values the user has typed survive, even though the rows weigh "A", "Rock" and 2001.
    TResultTagValues typed;
    typed.Album = QStringLiteral("Mine");
    typed.Genre = QStringLiteral("Jazz");
    typed.Year = 1980;
    TTavloHelper::PrefillTagValues(rows, typed);
    EXPECT_EQ(typed.Album, QStringLiteral("Mine"));
    EXPECT_EQ(typed.Genre, QStringLiteral("Jazz"));
    EXPECT_EQ(typed.Year, 1980);

    // Three different years: -1, which writes no year.
    TResultTagValues years;
    TTavloHelper::PrefillTagValues(Rows({"A", "B", "C"}, {"", "", ""}, {2001, 1999, 1987}), years);
    EXPECT_EQ(years.Year, -1);
}
