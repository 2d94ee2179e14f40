// The shipped native file must hold every numbered text the program asks
// for, each taking exactly the arguments its caller formats it with.
#include <gtest/gtest.h>

#include "core/format.h"
#include "i18n/orsktranslationengine.h"

#include <QRegularExpression>

namespace {

// One numbered text the program uses: its category, its index, and the conversion letters it must
// contain, in order.
struct Entry {
    const char *category;
    int index;
    const char *args; // conversion letters in order, e.g. "ds"
};

// clang-format off
const Entry kEntries[] = {
    // join, progress and summary
    {"MiscStrings", 1, ""}, {"MiscStrings", 3, "ds"}, {"MiscStrings", 4, "dd"}, {"MiscStrings", 5, "ss"},
    {"MiscStrings", 6, "dd"}, {"MiscStrings", 7, ""}, {"MiscStrings", 8, ""}, {"MiscStrings", 14, ""},
    {"MiscStrings", 34, ""}, {"MiscStrings", 35, ""}, {"MiscStrings", 36, "d"}, {"MiscStrings", 37, ""},
    {"MiscStrings", 38, ""}, {"MiscStrings", 48, ""}, {"MiscStrings", 49, ""}, {"MiscStrings", 50, ""},
    // encoder descriptions
    {"MiscStrings", 56, ""}, {"MiscStrings", 57, ""}, {"MiscStrings", 58, ""}, {"MiscStrings", 59, ""},
    {"MiscStrings", 60, ""}, {"MiscStrings", 61, ""}, {"MiscStrings", 62, ""}, {"MiscStrings", 63, ""},
    {"MiscStrings", 64, ""}, {"MiscStrings", 65, ""},
    // main window, dialogs, update check, language chooser
    {"MiscStrings", 2, ""}, {"MiscStrings", 9, ""}, {"MiscStrings", 11, ""}, {"MiscStrings", 12, ""},
    {"MiscStrings", 13, ""}, {"MiscStrings", 15, ""}, {"MiscStrings", 16, ""}, {"MiscStrings", 17, ""},
    {"MiscStrings", 18, ""}, {"MiscStrings", 19, ""}, {"MiscStrings", 20, ""}, {"MiscStrings", 21, ""},
    {"MiscStrings", 24, ""}, {"MiscStrings", 25, ""}, {"MiscStrings", 31, ""}, {"MiscStrings", 45, "dd"},
    {"MiscStrings", 46, ""}, {"MiscStrings", 47, ""}, {"MiscStrings", 51, ""}, {"MiscStrings", 52, ""},
    {"MiscStrings", 53, ""}, {"MiscStrings", 54, ""},
    // file properties window
    {"MiscStrings", 26, ""}, {"MiscStrings", 27, ""}, {"MiscStrings", 28, "d"}, {"MiscStrings", 29, "d"},
    {"MiscStrings", 30, "d"}, {"MiscStrings", 66, ""}, {"MiscStrings", 67, ""}, {"MiscStrings", 68, ""},
    {"MiscStrings", 69, ""}, {"MiscStrings", 70, ""}, {"MiscStrings", 401, ""},
    {"Properties", 1, ""}, {"Properties", 2, ""}, {"Properties", 3, ""}, {"Properties", 4, ""},
    {"Properties", 5, ""}, {"Properties", 6, ""}, {"Properties", 7, ""}, {"Properties", 8, ""},
    {"Properties", 9, ""}, {"Properties", 10, ""}, {"Properties", 11, ""}, {"Properties", 12, ""},
    {"Properties", 13, "d"}, {"Properties", 14, "ss"}, {"Properties", 15, "s"}, {"Properties", 16, "ss"},
    {"Properties", 17, "s"}, {"Properties", 18, "ssddd"},
    // analyser
    {"MPEGA", 1, ""}, {"MPEGA", 2, ""}, {"MPEGA", 3, ""}, {"MPEGA", 4, ""}, {"MPEGA", 5, ""},
    {"MPEGA", 9, "d"}, {"MPEGA", 12, ""}, {"MPEGA", 15, "dd"}, {"MPEGA", 17, "d"}, {"MPEGA", 25, "d"},
    {"MPEGA", 26, ""}, {"MPEGA", 27, ""}, {"MPEGA", 28, ""}, {"MPEGA", 29, "dd"}, {"MPEGA", 30, ""},
    {"MPEGA", 34, ""}, {"MPEGA", 35, ""}, {"MPEGA", 36, ""},
    // add-folder types
    {"Formats", 1, ""}, {"Formats", 2, ""}, {"Formats", 3, ""}, {"Formats", 6, ""}, {"Formats", 7, ""},
    {"Formats", 8, ""}, {"Formats", 10, ""}, {"Formats", 12, ""}, {"Formats", 13, ""},
};
// clang-format on

QString conversions(const QString &AText)
{
    // Matches an optional argument index with a colon, an optional minus, a width, a precision and
    // then the conversion letter or a second %. For "%-3d files, %1:s" the result is "ds".
    static const QRegularExpression placeholder(QStringLiteral("%(?:\\d+:)?-?\\d*(?:\\.\\d+)?([a-zA-Z%])"));
    QString out;
    auto it = placeholder.globalMatch(AText);
    while (it.hasNext()) {
        const QString type = it.next().captured(1);
        // A doubled %% is a literal percent sign, not an argument, so it adds no letter.
        if (type != QLatin1String("%"))
            out += type.toLower();
    }
    return out;
}

// The fixture loads the shipped native file from the build directory and no language file, so
// every lookup is answered by native.xml alone.
class NativeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FEngine.LoadTranslation(QStringLiteral(NIMBAL_BIN_DIR "/Languages/native.xml"), QString());
    }
    TOrskTranslationEngine FEngine;
};

} // namespace

TEST_F(NativeFileTest, HoldsEveryTextWithItsArguments)
{
    for (const Entry &e : kEntries) {
        const QString category = QString::fromLatin1(e.category);
        const QString text = FEngine.NumberedString(category, e.index);
        // ASSERT stops at the first missing text, so the failure names that category and index
        // instead of cascading through the checks below.
        ASSERT_NE(text, QStringLiteral("<not found>")) << e.category << " " << e.index;
        EXPECT_FALSE(text.trimmed().isEmpty()) << e.category << " " << e.index;
        // Compares the conversion letters found in the text, in order and lower-cased, with the
        // ones its caller formats it with.
        EXPECT_EQ(conversions(text), QString::fromLatin1(e.args))
            << e.category << " " << e.index << ": " << text.toStdString();
        // Formatting with sample arguments of those kinds leaves no placeholder behind.
        QVariantList args;
        // Each 'd' gets the integer 12 and every other letter gets the string "x", matching the
        // kinds the letters ask for.
        for (const char *a = e.args; *a; ++a)
            args << (*a == 'd' ? QVariant(12) : QVariant(QStringLiteral("x")));
        EXPECT_FALSE(Format(text, args).contains(QLatin1Char('%'))) << e.category << " " << e.index;
    }
}

TEST_F(NativeFileTest, EncoderDescriptionsAndRatingsReadAsDesigned)
{
    const char *descriptions[] = {"Variable bitrate",
                                  "Constant bitrate",
                                  "normalize volume (track)",
                                  "normalize volume (album)",
                                  "Fast mode",
                                  "High quality",
                                  "channels",
                                  "quality",
                                  "Compression",
                                  "normalize volume"};
    // The ten encoder descriptions are read as MiscStrings 56 to 65, in the order of the array.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FEngine.MiscString(56 + i), QString::fromLatin1(descriptions[i]));
    // The analyser tells ratings apart by their texts, so they must differ.
    const QStringList ratings{FEngine.MPEGAString(2), FEngine.MPEGAString(3), FEngine.MPEGAString(4),
                              FEngine.MPEGAString(5)};
    // Putting the four ratings into a set yields four entries only if no two texts are the same.
    EXPECT_EQ(QSet<QString>(ratings.begin(), ratings.end()).size(), 4);
    EXPECT_EQ(FEngine.NativeManager().Language(), QStringLiteral("English"));
    // The labeling category must have at least 40 entries, and none of them may be empty.
    EXPECT_GE(FEngine.StringCount(QStringLiteral("MP3AXSL")), 40);
    for (const QString &label : FEngine.GetStrings(QStringLiteral("MP3AXSL")))
        EXPECT_FALSE(label.isEmpty());
}
