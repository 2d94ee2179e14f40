/*
 * Checks the translation engine, which joins a native XML translation file with an optional
 * language file: a text asked for by category and index comes from the language file when it has
 * the entry, else from the native one, else "<not found>". The fixture writes each XML text into a
 * temporary directory and passes the paths to the engine or to a TRTTranslationManager. Failures
 * are thrown as EOrskTranslationError, and the tests check that the message names the file and
 * that texts already loaded survive. Other tests cover loading on first use from several threads,
 * truncated input and oddly laid-out but valid files.
 */
#include <gtest/gtest.h>

#include "i18n/orsktranslationengine.h"
#include "i18n/orsktranslationerror.h"
#include "i18n/rttranslationmanager.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

// The native file has metadata, one form with two objects, and three categories. The index "abc"
// covers a string without a numeric index. MP3AXSL holds two strings here but only one in the
// German file, so counting shows which file a category is taken from.
const QByteArray kNative = R"(<?xml version="1.0" encoding="UTF-8"?>
<translation>
  <metadata><name>English</name><author>Us</author><language>English</language><modified>today</modified></metadata>
  <forms>
    <form name="MainForm" caption="Main" hint="The main window">
      <objects>
        <object name="OkButton" action="true"><attributes><Caption>OK</Caption><Hint>Accept</Hint></attributes></object>
        <object name="List"><attributes><columns><column>Name</column><column>Size</column></columns></attributes></object>
      </objects>
    </form>
  </forms>
  <categories>
    <category name="MiscStrings">
      <string index="7">Native seven</string>
      <string index="8">Native eight</string>
      <string index="abc">Not numbered</string>
    </category>
    <category name="MPEGA"><string index="2">Good</string></category>
    <category name="MP3AXSL"><string index="1">First</string><string index="9">Second</string></category>
  </categories>
</translation>
)";

// Element and attribute names use other letter cases (LANGUAGEFILE, Category NAME, String INDEX),
// and the tests expect them to be read like the lowercase ones. Entry 8 has spaces at both ends
// that must be kept, and entry 9 holds entity references that the parser turns into text.
const QByteArray kGerman = R"(<?xml version="1.0" encoding="UTF-8"?>
<LANGUAGEFILE>
  <MetaData><Name>Deutsch</Name><AUTHOR>Sie</AUTHOR><Language>Deutsch</Language><Modified>heute</Modified></MetaData>
  <Categories>
    <Category NAME="MiscStrings">
      <String INDEX="8"> Acht mit Leerzeichen </String>
      <string index="9">Neun &amp; &#252;ber</string>
    </Category>
    <category name="MP3AXSL"><string index="1">Erstens</string></category>
  </Categories>
</LANGUAGEFILE>
)";

// gtest makes a new fixture for each test, so every test starts with an empty directory and an
// engine that has loaded nothing.
class TranslationEngineTest : public ::testing::Test
{
protected:
    // A failed open is only recorded as a non-fatal expectation and the path is still returned, so
    // the load that follows reports the missing file. The QFile closes when the function returns,
    // which flushes the bytes before the engine reads them.
    QString Write(const QString &AName, const QByteArray &AData)
    {
        const QString path = FDir.filePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return path;
    }
    QTemporaryDir FDir;
    // Members are destroyed in reverse order, so the engine goes before the directory that holds
    // its files.
    TOrskTranslationEngine FEngine;
};

} // namespace

TEST_F(TranslationEngineTest, ActiveLanguageWinsEntryByEntry)
{
    // The second path is the active language file. Its entries override the native ones one by one
    // and never category by category.
    FEngine.LoadTranslation(Write(QStringLiteral("native.xml"), kNative), Write(QStringLiteral("de.xml"), kGerman));
    ASSERT_TRUE(FEngine.Loaded());
    // The text is kept exactly as written, with no trimming.
    EXPECT_EQ(FEngine.MiscString(8), QStringLiteral(" Acht mit Leerzeichen "));
    EXPECT_EQ(FEngine.MiscString(9), QStringLiteral("Neun & \u00fcber"));
    EXPECT_EQ(FEngine.MiscString(7), QStringLiteral("Native seven"));  // missing in the language file
    EXPECT_EQ(FEngine.MPEGAString(2), QStringLiteral("Good"));         // category only in the native file
    EXPECT_EQ(FEngine.MiscString(-1), QStringLiteral("Not numbered")); // index "abc" counts as -1
    EXPECT_EQ(FEngine.MiscString(1000), QStringLiteral("<not found>"));
    EXPECT_EQ(FEngine.PropString(1), QStringLiteral("<not found>")); // category nowhere
    EXPECT_EQ(FEngine.FormatString(1), QStringLiteral("<not found>"));

    // Counting and positions come from the file that has the category.
    EXPECT_EQ(FEngine.StringCount(QStringLiteral("MP3AXSL")), 1);
    // Positions count within the category of the file that has it. The German MP3AXSL has one
    // string, so position 1 gives an empty QString and not the native "Second".
    EXPECT_EQ(FEngine.GetStringByIndex(QStringLiteral("MP3AXSL"), 0), QStringLiteral("Erstens"));
    EXPECT_EQ(FEngine.GetStringByIndex(QStringLiteral("MP3AXSL"), 1), QString());
    EXPECT_EQ(FEngine.StringCount(QStringLiteral("MPEGA")), 1);
    // Category names must match in case. An unknown category counts as -1.
    EXPECT_EQ(FEngine.StringCount(QStringLiteral("mpega")), -1);
    EXPECT_EQ(FEngine.GetStringByIndex(QStringLiteral("Nowhere"), 0), QString());

    EXPECT_EQ(FEngine.LanguageManager().Language(), QStringLiteral("Deutsch"));
    EXPECT_EQ(FEngine.NativeManager().Author(), QStringLiteral("Us"));
    // Forms and components are read from the native manager, because the German file has no forms
    // element.
    const TRTForm *form = FEngine.NativeManager().FormCollection().FindForm(QStringLiteral("MainForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Hint, QStringLiteral("The main window"));
    const TRTComponent *ok = form->FindComponent(QStringLiteral("OkButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->HasAction);
    // Caption and Hint are stored in the order they appear in the attributes element.
    ASSERT_EQ(ok->PropertyCount(), 2);
    EXPECT_EQ(ok->Properties[1].Name, QStringLiteral("Hint"));
    EXPECT_EQ(form->FindComponent(QStringLiteral("List"))->Columns,
              (QStringList{QStringLiteral("Name"), QStringLiteral("Size")}));
}

TEST_F(TranslationEngineTest, WithoutALanguageFileTheNativeTextsServe)
{
    const QString native = Write(QStringLiteral("native.xml"), kNative);
    // Three inputs count as having no language: an empty path, a file that does not exist, and a
    // directory. None of them throws, and the language manager stays empty each time.
    for (const QString &language : {QString(), FDir.filePath(QStringLiteral("missing.xml")), FDir.path()}) {
        FEngine.LoadTranslation(native, language);
        EXPECT_EQ(FEngine.MiscString(8), QStringLiteral("Native eight"));
        EXPECT_EQ(FEngine.StringCount(QStringLiteral("MP3AXSL")), 2);
        EXPECT_TRUE(FEngine.LanguageManager().IsEmpty());
    }
}

TEST_F(TranslationEngineTest, MissingNativeFileStopsWithFileNotFound)
{
    const QString missing = FDir.filePath(QStringLiteral("native.xml"));
    try {
        // An empty language path leaves the missing native file as the only error.
        FEngine.LoadTranslation(missing, QString());
        FAIL() << "no error";
    } catch (const EOrskTranslationError &e) {
        // The message must match exactly: "File not found: " followed by the full path.
        EXPECT_EQ(e.Message(), QStringLiteral("File not found: ") + missing);
    }
    // After the throw nothing is loaded, so lookups give the not-found text.
    EXPECT_FALSE(FEngine.Loaded());
    EXPECT_EQ(FEngine.MiscString(7), QStringLiteral("<not found>"));
}

TEST_F(TranslationEngineTest, MalformedFilesFailNamingTheFile)
{
    const QByteArray meta = "<metadata><name>n</name><author>a</author><language>l</language><modified>m</modified>"
                            "</metadata>";
    // Every case must be rejected. They are: an empty file, incomplete metadata, a form without
    // objects, an object without attributes, an unclosed string element, a second root element,
    // elements nested 200 deep, and bytes that are not text.
    const QByteArray cases[] = {
        "",
        "<root><metadata><name>n</name></metadata></root>",
        "<root>" + meta + "<forms><form name=\"F\"/></forms></root>",
        "<root>" + meta + "<forms><form name=\"F\"><objects><object name=\"O\"/></objects></form></forms></root>",
        "<root>" + meta + "<categories><category name=\"C\"><string index=\"1\">x</category></categories></root>",
        "<root>" + meta + "</root><second/>",
        "<root>" + meta + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200) + "</root>",
        "\xff\xfe\x00\x01garbage",
    };
    const QString native = Write(QStringLiteral("native.xml"), kNative);
    for (const QByteArray &text : cases) {
        const QString broken = Write(QStringLiteral("broken.xml"), text);
        // A new manager for each case, so IsEmpty shows that a failed load leaves nothing behind.
        TRTTranslationManager manager;
        try {
            manager.LoadFromFile(broken);
            ADD_FAILURE() << "loaded: " << text.constData();
        } catch (const EOrskTranslationError &e) {
            EXPECT_TRUE(e.Message().contains(broken)) << e.Message().toStdString();
        }
        EXPECT_TRUE(manager.IsEmpty());
        // A broken language file keeps the native texts.
        EXPECT_THROW(FEngine.LoadTranslation(native, broken), EOrskTranslationError);
        EXPECT_TRUE(FEngine.Loaded());
        EXPECT_EQ(FEngine.MiscString(7), QStringLiteral("Native seven"));
    }
}

// Files named for their first use: parsed once, when a text is first asked
// for (from several threads at once here); a missing native file fails at
// once, a broken one on first use, leaving the texts that loaded.
TEST_F(TranslationEngineTest, FilesForFirstUseLoadWhenATextIsAskedFor)
{
    const QString native = Write(QStringLiteral("native.xml"), kNative);
    const QString german = Write(QStringLiteral("german.xml"), kGerman);
    // Only the paths are recorded here; the texts below are parsed by whichever thread asks first.
    FEngine.SetFilesForFirstUse(native, german);
    // The list is sized up front, so each thread writes its own existing element and none of them
    // resizes the list.
    QList<QString> seen(8);
    {
        // A jthread joins when it is destroyed, so at the end of this block all eight threads are
        // finished and every slot is filled.
        std::vector<std::jthread> threads;
        for (qsizetype i = 0; i < seen.size(); ++i)
            threads.emplace_back([this, &seen, i] { seen[i] = FEngine.MiscString(i % 2 ? 7 : 9); });
    }
    for (qsizetype i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen.at(i), i % 2 ? QStringLiteral("Native seven") : QStringLiteral("Neun & \u00fcber"));
    EXPECT_TRUE(FEngine.Loaded());
    // After a successful load on first use, LateError stays empty.
    EXPECT_TRUE(FEngine.LateError().isEmpty());

    const QString missing = FDir.filePath(QStringLiteral("missing.xml"));
    // A missing native file is found at once, when the files are set, and no texts are left.
    EXPECT_THROW(FEngine.SetFilesForFirstUse(missing, QString()), EOrskTranslationError);
    EXPECT_EQ(FEngine.MiscString(7), QStringLiteral("<not found>"));

    // The unclosed root is only found when the file is parsed, so the error shows on first use.
    const QString broken = Write(QStringLiteral("broken.xml"), "<root>");
    FEngine.SetFilesForFirstUse(native, broken);
    EXPECT_EQ(FEngine.MiscString(7), QStringLiteral("Native seven"));
    // The deferred error cannot be thrown to the caller, so it is kept in LateError with the file
    // name.
    EXPECT_TRUE(FEngine.LateError().contains(broken));
    FEngine.SetFilesForFirstUse(broken, QString());
    EXPECT_EQ(FEngine.MiscString(7), QStringLiteral("<not found>"));
    EXPECT_FALSE(FEngine.Loaded());
    EXPECT_TRUE(FEngine.LateError().contains(broken));
}

TEST_F(TranslationEngineTest, NoPrefixOfAValidFileCrashes)
{
    const QByteArray text = kNative + kGerman;
    // Every third prefix of the two files joined together is loaded. Long prefixes hold a second
    // XML declaration and root. Each load must either succeed or throw EOrskTranslationError; any
    // other exception or a crash fails the test.
    for (qsizetype n = 0; n <= text.size(); n += 3) {
        TRTTranslationManager manager;
        try {
            manager.LoadFromText(text.left(n), QStringLiteral("prefix"));
        } catch (const EOrskTranslationError &) {
        }
    }
    TRTTranslationManager whole;
    EXPECT_NO_THROW(whole.LoadFromText(kNative, QStringLiteral("whole")));
}

// What is taken from a file laid out unusually: the first of each part, the
// text of an element with the texts of the elements inside it behind its own,
// and the first problem only once the whole file is known to be good XML.
TEST_F(TranslationEngineTest, UnusualLayoutsAreReadAsTheFileSays)
{
    // Only the first METADATA, forms, Objects and Attributes count, and elements the reader does
    // not know are skipped. Name becomes "acX": the element's own text "a" and "c", then "X" from
    // inside it. Caption gives "capalit" the same way. Every child of ITEMS gives one string,
    // while text directly inside ITEMS is dropped. Any child of a category is a string, and one
    // without an index gets -1. Attribute names and action="TRUE" are read regardless of letter
    // case.
    const QByteArray text =
        "<r><METADATA><Name>a<b>X</b>c</Name><author/><language>l</language><modified>m</modified>"
        "<name>second</name></METADATA><metadata><name>z</name></metadata>"
        "<forms><form name=\"F1\" caption=\"c\" HINT=\"h\"><foo/><Objects><object name=\"O\" action=\"TRUE\"><x/>"
        "<Attributes><Caption>cap<i>it</i>al</Caption><ITEMS>junk<item>a<b>1</b></item><other>b</other></ITEMS>"
        "<columns><column>c1</column></columns></Attributes><attributes><Caption>no</Caption></attributes></object>"
        "</Objects><objects><object name=\"Z\"/></objects></form></forms><forms><form name=\"G\"/></forms>"
        "<categories><category name=\"C1\"><string index=\"1\">one</string><s index=\" 2\">two<q>!</q></s>"
        "<string>none</string></category></categories><categories><category name=\"C3\"/></categories></r>";
    TRTTranslationManager manager;
    ASSERT_NO_THROW(manager.LoadFromText(text, QStringLiteral("unusual")));
    // Text around the inner element comes first, then the inner element's text.
    EXPECT_EQ(manager.Name(), QStringLiteral("acX"));
    EXPECT_EQ(manager.Author(), QString());
    // The second forms element, with G, is ignored, so only F1 is counted.
    EXPECT_EQ(manager.FormCollection().FormCount(), 1);
    const TRTForm *form = manager.FormCollection().FindForm(QStringLiteral("F1"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Hint, QStringLiteral("h"));
    // The second objects element, with Z, is ignored.
    ASSERT_EQ(form->Components().size(), 1u);
    const TRTComponent &object = form->Components().front();
    EXPECT_TRUE(object.HasAction);
    ASSERT_EQ(object.Properties.size(), 1u);
    EXPECT_EQ(object.Properties.front().Value, QStringLiteral("capalit"));
    EXPECT_EQ(object.Strings, QStringList({QStringLiteral("a1"), QStringLiteral("b")}));
    EXPECT_EQ(object.Columns, QStringList({QStringLiteral("c1")}));
    EXPECT_EQ(manager.StringsCollection().CategoryCount(), 1);
    const TRTStringCategory *strings = manager.StringsCollection().FindCategory(QStringLiteral("C1"));
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->StringCount(), 3);
    EXPECT_EQ(strings->StringAt(1)->Value, QStringLiteral("two!"));
    // The third entry has no index attribute, so its index is -1.
    EXPECT_EQ(strings->StringAt(2)->Index, -1);

    // A form without objects after a good one; the metadata is checked first,
    // and neither is reported before the XML error further on.
    const QByteArray meta = "<metadata><name>n</name><author>a</author><language>l</language></metadata>";
    // Case 1: form D has no objects and the metadata lacks modified, yet the metadata error is
    // reported. Case 2: the same file with bad XML further on reports the XML error instead. Case
    // 3: the missing attributes of object C in form A come before form D, which has no objects.
    const struct {
        QByteArray text;
        const char *says;
    } problems[] = {
        {"<r><forms><form name=\"D\"/></forms>" + meta + "</r>", "the metadata element \"modified\" is missing"},
        {"<r><forms><form name=\"D\"/></forms>" + meta + "<bad></r>", "not valid XML"},
        {"<r><metadata><name>n</name><author>a</author><language>l</language><modified>m</modified></metadata>"
         "<forms><form name=\"A\"><objects><object name=\"B\"><attributes/></object><object name=\"C\"/></objects>"
         "</form><form name=\"D\"/></forms></r>",
         "the object \"C\" of form \"A\" has no attributes element"},
    };
    // The same manager is reused; each load must throw with the expected text.
    for (const auto &p : problems) {
        try {
            manager.LoadFromText(p.text, QStringLiteral("problem"));
            ADD_FAILURE() << p.text.constData();
        } catch (const EOrskTranslationError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(p.says))) << e.Message().toStdString();
        }
    }
}
