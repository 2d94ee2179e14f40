// The chapters of a join: measured boundaries, titles, failed sources.
#include "join/resultchapters.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultChaptersTest, OneChapterPerJoinedSource)
{
    const QList<TChapterSource> sources = {{"/m/one.flac", "First"},
                                           {"/m/broken.mp3", "Failed"},
                                           {"/m/Second Song.wav", ""},
                                           {"/m/three.ogg", "  Third  "}};
    // 1.3 s + 1 s silence, nothing, 2.0000004 s + 1 s silence, 0.8 s.
    const TVexaChapterList chapters = JoinChapters(sources, {2.3, 0, 3.0000004, 0.8});
    const TVexaChapterList expected = {{0, 2300, "First"}, {2300, 5300, "Second Song"}, {5300, 6100, "Third"}};
    EXPECT_EQ(chapters, expected);
    // Without a measurement per source there is nothing to go by.
    EXPECT_TRUE(JoinChapters(sources, {1, 2}).isEmpty());
}

TEST(ResultChaptersTest, FormatsWithoutChaptersSaySo)
{
    EXPECT_TRUE(ModeTakesChapters(emToMP3));
    EXPECT_TRUE(ModeTakesChapters(emToM4A));
    EXPECT_TRUE(ModeTakesChapters(emToFLAC));
    EXPECT_FALSE(ModeTakesChapters(emToWAVE));
    EXPECT_FALSE(ModeTakesChapters(emToAAC));
    QString message;
    EXPECT_EQ(WriteResultChapters("/nowhere/joined.wav", {{"/m/a.wav", "A"}}, {1.0}, &message),
              TChapterOutcome::NotSupported);
    EXPECT_FALSE(message.isEmpty()); // its text is checked where the language file is loaded
    EXPECT_EQ(WriteResultChapters("/nowhere/joined.mp3", {{"/m/a.wav", "A"}}, {1.0}, &message),
              TChapterOutcome::Failed);
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
