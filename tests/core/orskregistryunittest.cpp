/*
 * Tests TOrskRegistryUnit, a keyed settings store with built-in defaults and a type per key. It
 * turns its items into an XML-like text that holds only ASCII bytes, and it reads that text back
 * through LoadSettings or LoadSettingsText. Most tests start from a fresh registry, change values,
 * and compare SettingsText or a saved file byte for byte. The helpers line and settingsFile
 * rebuild the exact item line and document wrapper the registry is expected to write. Including
 * isolatedhome keeps the machine-scope settings read by the constructor inside the temporary root.
 */
#include "isolatedhome.h"

#include "core/orskregistryunit.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Builds one item line with CR LF, exactly as the writer is expected to emit it; the value must
// already be escaped by the caller.
QString line(const QString &AName, int AType, const QString &AEscapedValue)
{
    return QStringLiteral("<item name=\"%1\" type=\"%2\">%3</item>\r\n").arg(AName).arg(AType).arg(AEscapedValue);
}

QByteArray readAll(const QString &AName)
{
    QFile f(AName);
    // A missing or unreadable file gives an empty array, so content checks fail instead of
    // aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray settingsFile(const QByteArray &AItems)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<items>\r\n" + AItems + "</items>\r\n";
}

} // namespace

TEST(OrskRegistryUnit, DefaultsOfEveryKind)
{
    const TOrskRegistryUnit reg;
    struct Case {
        const char *key;
        int type;
        QString value;
    };
    // Booleans are expected as "-1" for true and "0" for false, and the update-check default is
    // today's day number plus 30.
    const Case cases[] = {
        {"ActiveEncoderType", rtInteger, QStringLiteral("3")},
        {"MP3_EncodeInCBR", rtBoolean, QStringLiteral("-1")},
        {"MP3_JoinWithoutReencoding", rtBoolean, QStringLiteral("0")},
        {"OutputToSameFolder", rtBoolean, QStringLiteral("0")},
        {"WMA_Frequency", rtInteger, QStringLiteral("44100")},
        {"TavloRightSidebarWidth", rtInteger, QStringLiteral("236")},
        {"ProxyAddress", rtString, QString()},
        {"AS_CharCapitalization", rtString, QStringLiteral("-) ./:([]\"")},
        {"AddFolderFormats", rtString,
         QStringLiteral("*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA;*.flac;*.fla;*.ape;*.m4a;*.m4p;*.mp4;*.m4b;*.wav;*.wave;"
                        "*.wv;*.wvc;*.aac")},
        {"NextUpdateCheck", rtInteger, QString::number(TOrskRegistryUnit::TodayDayNumber() + 30)},
    };
    for (const Case &c : cases) {
        const TRegValueItem *item = reg.FindItem(QString::fromLatin1(c.key));
        ASSERT_NE(item, nullptr) << c.key;
        EXPECT_EQ(item->ValueType, c.type) << c.key;
        EXPECT_EQ(item->Value, c.value) << c.key;
    }
    const QString words = reg.GetString(QStringLiteral("AS_WordCapitalization"));
    EXPECT_TRUE(words.startsWith(QStringLiteral("ABBA|ACDC|ATB|")));
    EXPECT_TRUE(words.contains(QStringLiteral("|DJs@Work|feat|")));
    EXPECT_TRUE(words.endsWith(QStringLiteral("|VNV|vs|")));
    // Forty separators, with the list both starting and ending in a pipe.
    EXPECT_EQ(words.count(QLatin1Char('|')), 40);
    // Pins the size of the built-in default table, so adding or removing a default key changes
    // this count.
    EXPECT_EQ(reg.Keys().size(), 51);
    // Day 45000 was 15 March 2023: the count starts on 30 December 1899.
    EXPECT_GT(TOrskRegistryUnit::TodayDayNumber(), 45000);
}

TEST(OrskRegistryUnit, DefaultLanguageComesFromTheMachineSettings)
{
    // With no machine-wide value, the language default is empty.
    EXPECT_EQ(TOrskRegistryUnit().GetString(QStringLiteral("ActiveLanguage")), QString());
    {
        // The inner block ends the QSettings object, so the value is written before the next
        // registry is constructed.
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Corvantis Software"),
                          QStringLiteral("Tavlo"));
        machine.setValue(QStringLiteral("Active Language"), QStringLiteral("/opt/lang/german.xml"));
    }
    EXPECT_EQ(TOrskRegistryUnit().GetString(QStringLiteral("ActiveLanguage")), QStringLiteral("/opt/lang/german.xml"));
    // The temporary root lives for the whole run, so the value is removed here to keep later tests
    // seeing an empty default.
    QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Corvantis Software"),
              QStringLiteral("Tavlo"))
        .remove(QStringLiteral("Active Language"));
}

TEST(OrskRegistryUnit, WritesTheExactAsciiText)
{
    TOrskRegistryUnit reg;
    reg.SetString(QStringLiteral("Probe"), QStringLiteral("caf\u00e9 @ <a&b> 'x' \"y\"\r\nz\t\u20ac"));
    // Key names are escaped the same way as values.
    reg.SetString(QStringLiteral("Odd<Key>"), QStringLiteral("1"));
    const QByteArray text = reg.SettingsText();

    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<items>\r\n"));
    EXPECT_TRUE(text.endsWith("</items>\r\n"));
    EXPECT_TRUE(
        text.contains(line(QStringLiteral("Probe"), rtString,
                           QStringLiteral("caf&#233; &#64; &lt;a&amp;b&gt; &apos;x&apos; &quot;y&quot;z&#8364;"))
                          .toLatin1()));
    EXPECT_TRUE(text.contains(line(QStringLiteral("Odd&lt;Key&gt;"), rtString, QStringLiteral("1")).toLatin1()));
    EXPECT_TRUE(text.contains(line(QStringLiteral("ActiveEncoderType"), rtInteger, QStringLiteral("3")).toLatin1()));
    // Every byte must be below 128, so any non-ASCII character has to go out as a numeric
    // reference.
    for (const char c : text)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 128);
    // Every line ends with CR LF, and there is no bare line feed.
    EXPECT_EQ(text.count("\r\n"), text.count('\n'));
    // Three lines (declaration, opening and closing tag) plus one per key.
    EXPECT_EQ(text.count("\r\n"), reg.Keys().size() + 3);
}

TEST(OrskRegistryUnit, RoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Options.dat"));
    // A file from an earlier run: unknown keys, one with a type the program would not give it,
    // and a known key stored with another type (the built-in type stays).
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Type 2 is read back as an integer and type 1 as a string, per the checks below.
    f.write(settingsFile("<item name=\"FutureOption\" type=\"2\">17</item>\r\n"
                         "<item name=\"ActiveEncoderType\" type=\"1\">5</item>\r\n"
                         "<item name=\"MP3_VerboseGain\" type=\"1\">0</item>\r\n"
                         "<item name=\"Strange\" type=\"abc\">x</item>\r\n"));
    f.close();

    TOrskRegistryUnit first;
    ASSERT_TRUE(first.LoadSettings(file));
    EXPECT_EQ(first.GetInteger(QStringLiteral("FutureOption")), 17);
    // A non-numeric type attribute leaves the item untyped instead of rejecting the file.
    EXPECT_EQ(first.FindItem(QStringLiteral("Strange"))->ValueType, rtUndefined);
    EXPECT_EQ(first.FindItem(QStringLiteral("ActiveEncoderType"))->ValueType, rtInteger);
    EXPECT_EQ(first.GetInteger(QStringLiteral("ActiveEncoderType")), 5);
    // The item keeps the string type it was loaded with; SetInteger only changes the value.
    first.SetInteger(QStringLiteral("MP3_VerboseGain"), 7);
    EXPECT_EQ(first.FindItem(QStringLiteral("MP3_VerboseGain"))->ValueType, rtString);
    first.SetString(QStringLiteral("SaveToFolder"), QStringLiteral("/music/Caf\u00e9/\U0001F3B5 @home\nnext"));
    first.SetString(QStringLiteral("Spaces"), QStringLiteral("  padded  "));
    ASSERT_TRUE(first.SaveSettings(file));
    const QByteArray saved = readAll(file);
    EXPECT_TRUE(saved.contains(line(QStringLiteral("MP3_VerboseGain"), rtString, QStringLiteral("7")).toLatin1()));
    EXPECT_TRUE(saved.contains(line(QStringLiteral("FutureOption"), rtInteger, QStringLiteral("17")).toLatin1()));
    EXPECT_TRUE(saved.contains("Caf&#233;/&#127925; &#64;homenext"));

    TOrskRegistryUnit second;
    ASSERT_TRUE(second.LoadSettings(file));
    EXPECT_EQ(second.GetString(QStringLiteral("SaveToFolder")),
              QStringLiteral("/music/Caf\u00e9/\U0001F3B5 @homenext"));
    // Leading and trailing spaces survive the round trip.
    EXPECT_EQ(second.GetString(QStringLiteral("Spaces")), QStringLiteral("  padded  "));
    EXPECT_EQ(second.GetInteger(QStringLiteral("MP3_VerboseGain")), 7);
    EXPECT_EQ(second.FindItem(QStringLiteral("MP3_VerboseGain"))->ValueType, rtString);
    // Loading the saved file and writing it again gives identical bytes.
    EXPECT_EQ(second.SettingsText(), saved);
    // Nothing but the settings file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Options.dat")});
}

TEST(OrskRegistryUnit, ReadsReferencesOfBothSurrogateHalves)
{
    TOrskRegistryUnit reg;
    // 55356 and 57269 are the high and low UTF-16 halves of U+1F3B5 (127925); the reader joins the
    // two references into one character.
    ASSERT_TRUE(reg.LoadSettingsText(settingsFile("<item name=\"Note\" type=\"1\">a&#55356;&#57269;b</item>\r\n")));
    EXPECT_EQ(reg.GetString(QStringLiteral("Note")), QStringLiteral("a\U0001F3B5b"));
}

TEST(OrskRegistryUnit, BrokenFilesChangeNothing)
{
    // Every broken case either carries a ProxyPort item or fails early, so any partial apply
    // before the error would show up as a changed text.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not xml at all"),
        QByteArray("<?xml version=\"1.0\"?><items><item name=\"ProxyPort\" type=\"2\">81</item>"),
        settingsFile("<item name=\"ProxyPort\" type=\"2\">81</item><item name=\"x\">&undefined;</item>\r\n"),
        settingsFile("<item name=\"ProxyPort\" type=\"2\">81</item>\r\n") + "<trailing/>",
        QByteArray("\xff\xfe\x00<\x00i\x00", 8),
    };
    for (const QByteArray &text : cases) {
        TOrskRegistryUnit reg;
        const QByteArray before = reg.SettingsText();
        EXPECT_FALSE(reg.LoadSettingsText(text)) << text.constData();
        // A failed load must leave every value as it was before the call.
        EXPECT_EQ(reg.SettingsText(), before) << text.constData();
    }
    TOrskRegistryUnit reg;
    EXPECT_FALSE(reg.LoadSettings(QStringLiteral("/nonexistent/Options.dat")));
    // Saving into a folder that does not exist reports failure.
    EXPECT_FALSE(reg.SaveSettings(QStringLiteral("/nonexistent/folder/Options.dat")));
}

TEST(OrskRegistryUnit, SurvivesEveryTruncationOfItsOwnFile)
{
    TOrskRegistryUnit source;
    source.SetString(QStringLiteral("Text"), QStringLiteral("a\u00e9<&>\U0001F3B5"));
    const QByteArray text = source.SettingsText();
    // Every seventh prefix length of a valid file is tried; the load result is ignored, and
    // ProxyPort must still be its default 80 afterwards.
    for (qsizetype n = 0; n < text.size(); n += 7) {
        TOrskRegistryUnit reg;
        reg.LoadSettingsText(text.left(n));
        EXPECT_EQ(reg.GetInteger(QStringLiteral("ProxyPort")), 80);
    }
}

TEST(OrskRegistryUnit, GettersFallBackAsDocumented)
{
    TOrskRegistryUnit reg;
    EXPECT_EQ(reg.GetString(QStringLiteral("NoSuchKey")), QString());
    EXPECT_EQ(reg.GetInteger(QStringLiteral("NoSuchKey"), -1), -1);
    EXPECT_FALSE(reg.GetBoolean(QStringLiteral("NoSuchKey")));
    EXPECT_FALSE(reg.PropertyExists(QStringLiteral("NoSuchKey")));
    EXPECT_TRUE(reg.PropertyExists(QStringLiteral("ProxyPort")));

    struct Case {
        const char *value;
        int integer;
        bool boolean;
    };
    // An integer needs the whole text to be a number that fits an int, otherwise the caller's
    // default (99) comes back. The expected booleans treat true or false in any case and non-zero
    // numbers as their value, and other text as false.
    const Case cases[] = {
        {"-1", -1, true},   {"0", 0, false},    {"42", 42, true}, {"True", 99, true},        {"false", 99, false},
        {"TRUE", 99, true}, {"abc", 99, false}, {"", 99, false},  {"99999999999", 99, true}, {"12abc", 99, false},
    };
    for (const Case &c : cases) {
        reg.SetString(QStringLiteral("Probe"), QString::fromLatin1(c.value));
        EXPECT_EQ(reg.GetInteger(QStringLiteral("Probe"), 99), c.integer) << c.value;
        EXPECT_EQ(reg.GetBoolean(QStringLiteral("Probe")), c.boolean) << c.value;
    }
    reg.SetBoolean(QStringLiteral("Flag"), true);
    // SetBoolean stores true as "-1" and sets the boolean type.
    EXPECT_EQ(reg.FindItem(QStringLiteral("Flag"))->Value, QStringLiteral("-1"));
    EXPECT_EQ(reg.FindItem(QStringLiteral("Flag"))->ValueType, rtBoolean);
    // A stored number that is not one gives the caller's default, not the built-in one.
    reg.SetString(QStringLiteral("ProxyPort"), QStringLiteral("eighty"));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("ProxyPort"), 5), 5);
}

TEST(OrskRegistryUnit, NeverWritesTheProxyPassword)
{
    TOrskRegistryUnit reg;
    // The password is kept in memory for the session.
    reg.SetString(QStringLiteral("ProxyPassword"), QStringLiteral("secret"));
    EXPECT_EQ(reg.GetString(QStringLiteral("ProxyPassword")), QStringLiteral("secret"));
    EXPECT_FALSE(reg.SettingsText().contains("secret"));
    // The key is still written, but with an empty value.
    EXPECT_TRUE(reg.SettingsText().contains(line(QStringLiteral("ProxyPassword"), rtString, QString()).toLatin1()));
}
