/*
 * Checks that the capitalizer starts each word with a capital and lowers the rest of it, replaces
 * listed words with their listed spelling, and takes its separators and word list from the
 * settings held by TPlixGlobal.
 */
#include "join/orsksimplecapitalizer.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"

#include <gtest/gtest.h>

namespace {

// The global context with the settings at their defaults.
class CapitalizerTest : public ::testing::Test
{
protected:
    // Created new for each test, so a setting written in one test does not reach the others.
    TPlixGlobal global;
};

TEST_F(CapitalizerTest, WordsAndListedForms)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"the beatles", "The Beatles"},
        {"acdc live", "ACDC Live"},
        {"o'connor", "O'Connor"},
        {"run-dmc", "Run-Dmc"}, // "-" separates, so "Run-DMC" is never met whole
        {"hello(world)", "Hello(World)"},
        {"LOUD AND CLEAR", "Loud And Clear"},
        {"dj shadow feat mc x", "DJ Shadow feat MC X"},
        {"\u00e9t\u00e9 \u00c9T\u00c9", "\u00c9t\u00e9 \u00c9t\u00c9"}, // only A to Z are lowered
        {"\u00a0\u00a0", ""},
        {"a\u00a0b c", "Ab C"},
    };
    // With the second argument true, capitalizing is switched on.
    for (const auto &c : cases)
        EXPECT_EQ(TOrskSimpleCapitalizer::DoCapitalize(QString::fromUtf8(c.in), true), QString::fromUtf8(c.out))
            << c.in;
}

TEST_F(CapitalizerTest, SwitchedOffOrEmptyLeavesTheText)
{
    EXPECT_EQ(TOrskSimpleCapitalizer::DoCapitalize(QStringLiteral("the beatles"), false),
              QStringLiteral("the beatles"));
    EXPECT_EQ(TOrskSimpleCapitalizer::DoCapitalize(QString(), true), QString());
}

TEST_F(CapitalizerTest, SeparatorsComeFromTheSettings)
{
    // With "_" as the only extra separator, "-" no longer starts a word, so "four" stays lower
    // case.
    global.Reg()->SetString(QStringLiteral("AS_CharCapitalization"), QStringLiteral("_"));
    // A space is always a separator.
    EXPECT_EQ(TOrskSimpleCapitalizer::DoCapitalize(QStringLiteral("one_two three-four"), true),
              QStringLiteral("One_Two Three-four"));
    // The new list replaces the listed forms, so "acdc" stays as it is, while both spellings of
    // "xyz" become "XyZ".
    global.Reg()->SetString(QStringLiteral("AS_WordCapitalization"), QStringLiteral("XyZ|"));
    EXPECT_EQ(TOrskSimpleCapitalizer::CaseConvertWords(QStringLiteral("xyz_Xyz_acdc")), QStringLiteral("XyZ_XyZ_acdc"));
}

} // namespace
