/*
 * Tests TPlixGlobal: its folder layout under the user's data home, first-use copying of templates,
 * unique temporary names, and the version carried in web addresses. It also covers natural string
 * comparison, document opening through a replaceable opener, window size storage, the report label
 * stylesheet, exception reports, session defaults and options saving. Before each test the fixture
 * deletes the company folder in both the user and system data folders, so template copying starts
 * from scratch. Each test then gets a fresh TPlixGlobal, and PlixGlobal() is expected to return
 * it.
 */
#include "isolatedhome.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/plixsession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

bool writeFile(const QString &AName, const QByteArray &AData)
{
    QDir().mkpath(QFileInfo(AName).absolutePath());
    QFile f(AName);
    // Parent folders are created first; the write counts as successful only when every byte was
    // written.
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

QByteArray readAll(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PlixGlobalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing both folders makes the next GetUserBasePath call behave as a first use again.
        QDir(IsolatedHome::DataHome() + QStringLiteral("Corvantis Software")).removeRecursively();
        QDir(IsolatedHome::SystemDataDir() + QStringLiteral("Corvantis Software")).removeRecursively();
    }
    TPlixGlobal FGlobal;
};

} // namespace

TEST_F(PlixGlobalTest, FoldersLieUnderTheUsersDataHome)
{
    const QString root = IsolatedHome::DataHome() + QStringLiteral("Corvantis Software/");
    const QString base = root + QStringLiteral("Nimbal Audio Joiner/");
    // Passing true gives the company folder, the default gives the product folder, and both end
    // with a slash.
    EXPECT_EQ(TPlixGlobal::GetUserBasePath(true), root);
    EXPECT_EQ(TPlixGlobal::GetUserBasePath(), base);
    EXPECT_EQ(TPlixGlobal::GetTemplatePath(), base + QStringLiteral("templates/"));
    EXPECT_EQ(TPlixGlobal::OptionsFilename(), base + QStringLiteral("Options.dat"));
    EXPECT_EQ(TPlixGlobal::ColumnsFilename(), base + QStringLiteral("columns.dat"));
    EXPECT_EQ(TPlixGlobal::GetLogsFolder(), base + QStringLiteral("logs/"));
    // Asking for the logs folder is expected to create it.
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("logs")).isDir());
    EXPECT_EQ(TPlixGlobal::GetLanguagePath(), TPlixGlobal::GetProgramPath() + QStringLiteral("Languages/"));
    EXPECT_EQ(TPlixGlobal::GetEncoderPaths(), TPlixGlobal::GetProgramPath() + QStringLiteral("Encoders/"));
    // Without an installed copy, the shared data is the "share" folder beside the program.
    EXPECT_EQ(TPlixGlobal::GetCommonBasePath(), TPlixGlobal::GetProgramPath() + QStringLiteral("share/"));
}

TEST_F(PlixGlobalTest, CopiesTheTemplatesOnFirstUseOnly)
{
    const QString common = IsolatedHome::SystemDataDir() + QStringLiteral("Corvantis Software/Nimbal Audio Joiner/");
    // Empty files and hidden folders in the source are set up to check that they are not copied.
    ASSERT_TRUE(writeFile(common + QStringLiteral("templates/mpega.xsl"), "shared"));
    ASSERT_TRUE(writeFile(common + QStringLiteral("templates/sub/deep.txt"), "deep"));
    ASSERT_TRUE(writeFile(common + QStringLiteral("templates/empty.txt"), QByteArray()));
    ASSERT_TRUE(writeFile(common + QStringLiteral("templates/.hidden/skip.txt"), "hidden"));
    // Once the system data folder holds the product folder, it becomes the shared base path.
    EXPECT_EQ(TPlixGlobal::GetCommonBasePath(), common);

    // This GetUserBasePath call performs the first-use copy that the next reads depend on.
    const QString templates = TPlixGlobal::GetUserBasePath() + QStringLiteral("templates/");
    EXPECT_EQ(readAll(templates + QStringLiteral("mpega.xsl")), QByteArray("shared"));
    EXPECT_EQ(readAll(templates + QStringLiteral("sub/deep.txt")), QByteArray("deep"));
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("empty.txt")));
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral(".hidden")));

    // The user's own changes stay; a later call copies nothing while "templates" exists.
    ASSERT_TRUE(writeFile(templates + QStringLiteral("mpega.xsl"), "mine"));
    QFile::remove(templates + QStringLiteral("sub/deep.txt"));
    TPlixGlobal::GetUserBasePath();
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("sub/deep.txt")));
    // Once "templates" is gone it is filled again.
    QDir(templates).removeRecursively();
    TPlixGlobal::GetUserBasePath();
    EXPECT_EQ(readAll(templates + QStringLiteral("mpega.xsl")), QByteArray("shared"));
}

TEST_F(PlixGlobalTest, MissingTemplateSourceLeavesAnEmptyFolder)
{
    // With no system-wide templates, the source is the share folder beside the
    // program, which the build fills with the report stylesheets.
    if (QFileInfo(TPlixGlobal::GetCommonBasePath() + QStringLiteral("templates")).isDir())
        GTEST_SKIP() << "templates are installed beside the program; no missing source to test here";
    const QString templates = TPlixGlobal::GetUserBasePath() + QStringLiteral("templates/");
    EXPECT_TRUE(QFileInfo(templates).isDir());
    EXPECT_TRUE(QDir(templates).isEmpty());
}

TEST_F(PlixGlobalTest, UniqueNamesUseUpperCaseBracedIdentifiers)
{
    // An uppercase hexadecimal GUID in 8-4-4-4-12 groups inside braces.
    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(guid.match(TPlixGlobal::GetNewGUID()).hasMatch());
    const QString temp = TPlixGlobal::GetTempPath();
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // The temporary folder must not be readable by group or others, nor writable by others.
    EXPECT_EQ(QFile::permissions(temp) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

    const QString a = TPlixGlobal::GetUniqueID32Filename();
    const QString b = TPlixGlobal::GetUniqueID32Filename();
    EXPECT_NE(a, b);
    const QString names[] = {a, TPlixGlobal::GetUniqueID31Filename(), TPlixGlobal::GetUniqueLyrics3Filename(),
                             TPlixGlobal::GetUniquePictureFilename(QStringLiteral("jpg"), QStringLiteral("prop_"))};
    const char *suffixes[] = {".ID32", ".ID31", ".L32", ".jpg"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(names[i].startsWith(temp)) << names[i].toStdString();
        EXPECT_TRUE(names[i].endsWith(QString::fromLatin1(suffixes[i]))) << names[i].toStdString();
    }
    // The picture name is the given prefix followed directly by a braced identifier.
    EXPECT_TRUE(names[3].mid(temp.size()).startsWith(QStringLiteral("prop_{")));
}

TEST_F(PlixGlobalTest, WebAddressesCarryTheVersion)
{
    // The build number is zero-padded to four digits; for example, build 42 gives "x.y.z.0042".
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(TPlixGlobal::VersionMajor())
                                .arg(TPlixGlobal::VersionMinor())
                                .arg(TPlixGlobal::VersionRelease())
                                .arg(TPlixGlobal::VersionBuild(), 4, 10, QLatin1Char('0'));
    EXPECT_EQ(TPlixGlobal::GetVersionText(), version);
    EXPECT_EQ(TPlixGlobal::GetUpdatesURL(),
              TPlixGlobal::GetBaseURL() + QStringLiteral("/application_check_updates.php?rivo_version=") + version +
                  QStringLiteral("&custom_build_id=1&product_version_state_id=1&product_id=9"));
    EXPECT_TRUE(TPlixGlobal::GetAppSiteURL().endsWith(
        QStringLiteral(
            "/products/nimbal-audio-joiner/?utm_source=nimbal-audio-joiner&utm_medium=software&utm_content=") +
        version + QStringLiteral("&utm_campaign=Nimbal-Audio-Joiner")));
    EXPECT_TRUE(TPlixGlobal::GetDownloadURL().endsWith(QStringLiteral("/tavlo/download/")));
    EXPECT_TRUE(QUrl(TPlixGlobal::GetUpdatesURL()).isValid());
}

TEST_F(PlixGlobalTest, ComparesInNaturalOrderIgnoringCase)
{
    // Whatever the test machine's locale, and in the "C" locale explicitly.
    const QLocale before;
    // cLocale is built under the C locale, and the default is restored so FGlobal keeps the
    // machine's locale; every case is checked with both.
    QLocale::setDefault(QLocale::c());
    const TPlixGlobal cLocale;
    QLocale::setDefault(before);
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    // Digit runs compare by value, so "a007" equals "a7"; in "a7b" against "a07c" the numbers tie
    // and b before c decides.
    const Case cases[] = {{"track2.mp3", "track10.mp3", -1},
                          {"Track10", "track9", 1},
                          {"ABC", "abc", 0},
                          {"b", "A", 1},
                          {"", "a", -1},
                          {"a007", "a7", 0},
                          {"a7b", "a07c", -1}};
    for (const Case &c : cases) {
        for (const TPlixGlobal *g : std::initializer_list<const TPlixGlobal *>{&FGlobal, &cLocale}) {
            const int r = g->CompareString(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
            // Reduces the result to -1, 0 or 1, because only the sign is specified.
            EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        }
    }
}

TEST_F(PlixGlobalTest, OpensAddressesAndDocumentsWithTheDefaultHandler)
{
    QList<QUrl> opened;
    // The opener is replaced so nothing is launched; it records each address and reports success.
    TPlixGlobal::SetDocumentOpener([&opened](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    });
    EXPECT_TRUE(TPlixGlobal::ExecuteDocument(QStringLiteral("HTTP://WWW.EXAMPLE.COM/Page"), QStringLiteral("-x")));
    EXPECT_TRUE(TPlixGlobal::ExecuteDocument(QStringLiteral("/music/a b#1.mp3")));
    EXPECT_TRUE(TPlixGlobal::ExploreFolder(QStringLiteral("/music/")));
    // Reset before the list goes out of scope, so later tests never call into a dangling
    // reference.
    TPlixGlobal::SetDocumentOpener({});
    ASSERT_EQ(opened.size(), 3);
    // QUrl lowercases the scheme and host of the upper-case address.
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(opened[0].host(), QStringLiteral("www.example.com"));
    // A local path becomes a file URL, so the space and '#' stay part of the file name.
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QStringLiteral("/music/a b#1.mp3")));
    EXPECT_EQ(opened[2].toLocalFile(), QStringLiteral("/music/"));
}

TEST_F(PlixGlobalTest, StoresWindowSizes)
{
    // Maximised with no stored size gives -1 for width and height and a state of 1.
    FGlobal.StoreFormDimensions(QStringLiteral("OptionsForm"), 300, 200, true);
    EXPECT_EQ(FGlobal.Reg()->GetString(QStringLiteral("OptionsForm")), QStringLiteral("-1|-1|1|"));
    FGlobal.StoreFormDimensions(QStringLiteral("OptionsForm"), 640, 480, false);
    EXPECT_EQ(FGlobal.Reg()->GetString(QStringLiteral("OptionsForm")), QStringLiteral("640|480|0|"));
    // A maximised window keeps the last normal size and only changes the state.
    FGlobal.StoreFormDimensions(QStringLiteral("OptionsForm"), 1920, 1080, true);
    EXPECT_EQ(FGlobal.Reg()->GetString(QStringLiteral("OptionsForm")), QStringLiteral("640|480|1|"));

    struct Case {
        const char *stored;
        bool hasSize;
        int w;
        int h;
        bool hasState;
        bool maximised;
    };
    // Only state "1" means maximised, and a non-numeric width drops the whole size to -1.
    const Case cases[] = {{"640|480|1|", true, 640, 480, true, true},  {"640|480|0|", true, 640, 480, true, false},
                          {"640|480|7|", true, 640, 480, true, false}, {"640|480", true, 640, 480, false, false},
                          {"wide|480|1|", false, -1, -1, true, true},  {"", false, -1, -1, false, false}};
    for (const Case &c : cases) {
        FGlobal.Reg()->SetString(QStringLiteral("Probe"), QString::fromLatin1(c.stored));
        const TFormDimensions d = FGlobal.GetFormDimensions(QStringLiteral("Probe"));
        EXPECT_EQ(d.HasSize, c.hasSize) << c.stored;
        EXPECT_EQ(d.Width, c.w) << c.stored;
        EXPECT_EQ(d.Height, c.h) << c.stored;
        EXPECT_EQ(d.HasState, c.hasState) << c.stored;
        EXPECT_EQ(d.Maximised, c.maximised) << c.stored;
    }
}

TEST_F(PlixGlobalTest, WritesTheReportLabelsAsEscapedVariables)
{
    // Labels become variables numbered T_001, T_002 and so on, in order.
    ASSERT_TRUE(TPlixGlobal::CreateMP3ALabelingFile(
        {QStringLiteral("Report"), QStringLiteral("R&B <b>\"x\"</b>"), QStringLiteral("Caf\u00e9")}));
    const QByteArray data = readAll(TPlixGlobal::GetTemplatePath() + QStringLiteral("labeling.xsl"));
    // The file starts with a UTF-8 byte order mark and uses CR LF line ends.
    ASSERT_TRUE(data.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xsl:stylesheet "));
    EXPECT_TRUE(data.contains("\r\n<xsl:variable name=\"T_001\">Report</xsl:variable>\r\n"));
    // Ampersands and angle brackets are escaped, but double quotes in element text are left as
    // they are.
    EXPECT_TRUE(data.contains("<xsl:variable name=\"T_002\">R&amp;B &lt;b&gt;\"x\"&lt;/b&gt;</xsl:variable>"));
    EXPECT_TRUE(data.endsWith("</xsl:stylesheet>"));

    // Parsing checks that the file is well formed and that each label reads back unchanged.
    QXmlStreamReader xml(data);
    QStringList values;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("variable"))
            values << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("Report"), QStringLiteral("R&B <b>\"x\"</b>"), QStringLiteral("Caf\u00e9")}));
}

TEST_F(PlixGlobalTest, ExceptionReportGoesToTheLogsFolder)
{
    const QString box = TPlixGlobal::ExceptionBoxText(QStringLiteral("std::runtime_error"), QStringLiteral("boom"));
    const QStringList lines = box.split(QLatin1Char('\n'));
    // Index 3 is not checked.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("An error has occured. "));
    EXPECT_EQ(lines[1], QStringLiteral("Please contact us at ") + TPlixGlobal::GetContactURL() +
                            QStringLiteral(" for further help."));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Class: std::runtime_error "));
    EXPECT_EQ(lines[5], QStringLiteral("Message: boom"));

    const QDateTime when(QDate(2024, 5, 17), QTime(13, 4, 5));
    const QString name = TPlixGlobal::ExceptionFilename(when);
    EXPECT_TRUE(name.startsWith(QStringLiteral("exception ")));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".txt")));
    // The generated name must not contain any character that is forbidden in Windows file names.
    EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]"))));

    const QString written = TPlixGlobal::WriteExceptionReport(QStringLiteral("details"), when);
    EXPECT_EQ(written, TPlixGlobal::GetLogsFolder() + name);
    // The report text is written followed by CR LF.
    EXPECT_EQ(readAll(written), QByteArray("details\r\n"));
}

TEST_F(PlixGlobalTest, SessionStartsCleared)
{
    const TPlixSession &s = *FGlobal.Session();
    EXPECT_FALSE(s.SaveITunesTags() || s.ForceSubtrackConversion() || s.UseAPE2AndID3v1() || s.IgnoreReadOnly() ||
                 s.DetailedLogging());
    EXPECT_TRUE(s.FLACPath().endsWith(QStringLiteral("flac")));
    EXPECT_EQ(s.AllAudioFilesFilter(), FGlobal.Reg()->GetString(QStringLiteral("AddFolderFormats")));
    EXPECT_EQ(PlixGlobal(), &FGlobal);
    EXPECT_FALSE(FGlobal.NeedsRestart());
}

TEST_F(PlixGlobalTest, LoadsAndSavesTheUsersOptions)
{
    FGlobal.Reg()->SetString(QStringLiteral("ActiveLanguage"), QStringLiteral("/x/german.xml"));
    FGlobal.Reg()->SetInteger(QStringLiteral("MP3_CBRPreset"), 2);
    ASSERT_TRUE(FGlobal.SaveSettings());
    TPlixGlobal other;
    // A fresh object keeps the default language until LoadSettings reads the file that FGlobal
    // saved.
    EXPECT_EQ(other.ActiveLanguage(), QString());
    other.LoadSettings();
    EXPECT_EQ(other.ActiveLanguage(), QStringLiteral("/x/german.xml"));
    EXPECT_EQ(other.Reg()->GetInteger(QStringLiteral("MP3_CBRPreset"), -1), 2);
}
