/*
 * Tests how language files are listed, how a file's display name is read from its metadata, and
 * how the active file is chosen. Each test writes its files into a temporary directory and checks
 * what the static TLanguageManager functions return for them: which files appear and in what
 * order, where each name comes from, and the fallback when no setting names a file.
 */
#include "../core/isolatedhome.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "i18n/languagemanager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a minimal language file whose third metadata element, the one the display name is read
// from, holds ALanguage.
QByteArray languageFile(const QByteArray &ALanguage)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t><metadata><name>x</name><author>y</author><language>" +
           ALanguage + "</language><modified>z</modified></metadata></t>";
}

void write(const QString &APath, const QByteArray &AData)
{
    // Creates the parent folders first, so that a path such as sub/italian.xml can be written.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

} // namespace

TEST(LanguageManager, ListsTheLanguageFilesByDisplayName)
{
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    write(d + QStringLiteral("native.xml"), languageFile("English"));
    write(d + QStringLiteral("german.XML"), languageFile("Deutsch"));
    write(d + QStringLiteral("french.xml"), languageFile("Fran&amp;#231;ais"));
    write(d + QStringLiteral("broken.xml"), "<t><metadata><name>");
    write(d + QStringLiteral("german_trindex.xml"), languageFile("Index"));
    write(d + QStringLiteral("empty.xml"), QByteArray());
    write(d + QStringLiteral("notes.txt"), languageFile("Notes"));
    write(d + QStringLiteral("old.xml.bak"), languageFile("Old"));
    write(d + QStringLiteral("sub/italian.xml"), languageFile("Italiano"));

    // Only .xml files directly in the folder appear, whatever the case of their extension, sorted
    // by text. The _trindex file and the empty file are left out, and broken.xml is listed under
    // its file name. The doubly escaped French name ends up as a plain character.
    const QList<TLanguageFileInfo> rows = TLanguageManager::ListLanguageFiles(dir.path());
    QStringList texts;
    for (const TLanguageFileInfo &r : rows)
        texts << r.Text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("broken.xml"), QStringLiteral("Deutsch"), QStringLiteral("English"),
                                  QStringLiteral("Fran\u00e7ais")}));
    EXPECT_EQ(rows[1].Filename, d + QStringLiteral("german.XML"));
    // Looking up a file ignores case, so GERMAN.xml finds the german.XML row at index 1.
    EXPECT_EQ(TLanguageManager::IndexOfFile(rows, d + QStringLiteral("GERMAN.xml")), 1);
    EXPECT_EQ(TLanguageManager::IndexOfFile(rows, d + QStringLiteral("spanish.xml")), -1);
    // The chosen name is the same path with its extension in lower case.
    EXPECT_EQ(TLanguageManager::ChosenFilename(d + QStringLiteral("german.XML")), d + QStringLiteral("german.xml"));
}

TEST(LanguageManager, DisplayNameIsTheThirdMetadataElement)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.xml"));
    struct Case {
        QByteArray text;
        const char *name;
    };
    // The name is the text of the third child of the root's first child, with nested markup
    // flattened. If that element is missing, or the XML is cut short or empty, the result is an
    // empty string.
    const Case cases[] = {
        {languageFile("Deutsch"), "Deutsch"},
        {"<t><m><a/><b/><c>Third <i>one</i></c></m><n><a/><b/><c>no</c></n></t>", "Third one"},
        {"<t><m><a/><b/></m><m2><a/><b/><c>no</c></m2></t>", ""},
        {"<t><m><a/><b/><c>x</c></m>", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        write(file, c.text);
        EXPECT_EQ(TLanguageManager::GetActiveLanguage(file), QString::fromLatin1(c.name)) << c.text.constData();
    }
    EXPECT_EQ(TLanguageManager::GetActiveLanguage(dir.filePath(QStringLiteral("missing.xml"))), QString());
}

TEST(LanguageManager, ActiveFileIsTheSetting)
{
    // When no global exists yet, the default path passed in is returned unchanged.
    EXPECT_EQ(TLanguageManager::GetLanguageFile(QStringLiteral("/default.xml")), QStringLiteral("/default.xml"));
    TPlixGlobal global;
    global.Reg()->SetString(QStringLiteral("ActiveLanguage"), QStringLiteral("/lang/german.xml"));
    EXPECT_EQ(TLanguageManager::GetLanguageFile(QStringLiteral("/default.xml")), QStringLiteral("/lang/german.xml"));
}
