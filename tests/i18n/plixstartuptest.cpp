/*
 * Tests TPlixStartup, which sets up the process-wide global, the translation engine and the log,
 * and tears them down again when it goes out of scope. SetUp clears the user's data folder under
 * the isolated home, writes a small German language file, and saves options that point at it with
 * one preset value, keeping the saved bytes. Each test then builds a startup in some mode and
 * checks what it loaded, what it generated and what it left on disk.
 */
#include "../core/isolatedhome.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/tavlolog.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/plixstartup.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readAll(const QString &AName)
{
    QFile f(AName);
    // An unreadable file gives an empty array, so a later comparison fails instead of aborting the
    // test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &AName, const QByteArray &AData)
{
    QDir().mkpath(QFileInfo(AName).absolutePath());
    QFile f(AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

class PlixStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the data folder means every test starts without settings or templates left by
        // an earlier one.
        QDir(IsolatedHome::DataHome() + QStringLiteral("Corvantis Software")).removeRecursively();
        FLanguage = IsolatedHome::Root() + QStringLiteral("lang/german.xml");
        write(FLanguage, "<t><metadata><name>n</name><author>a</author><language>Deutsch</language>"
                         "<modified>m</modified></metadata><categories><category name=\"MiscStrings\">"
                         "<string index=\"35\">Mindestens zwei Dateien</string></category>"
                         "<category name=\"MP3AXSL\"><string index=\"1\">Bericht &amp; mehr</string></category>"
                         "</categories></t>");
        TOrskRegistryUnit reg;
        reg.SetString(QStringLiteral("ActiveLanguage"), FLanguage);
        reg.SetInteger(QStringLiteral("MP3_CBRPreset"), 2);
        ASSERT_TRUE(reg.SaveSettings(TPlixGlobal::OptionsFilename()));
        // The bytes as saved are kept, so a test can later prove the file was not rewritten.
        FOptions = readAll(TPlixGlobal::OptionsFilename());
    }
    QString FLanguage;
    QByteArray FOptions;
};

} // namespace

TEST_F(PlixStartupTest, ReadOnlyStartTakesTheUsersSettingsAndLanguageAndWritesNothingBack)
{
    {
        TPlixStartup startup(TPlixStartup::TSettingsMode::smReadOnly);
        // The startup installs its own global as the process-wide one and its engine as that
        // global's translator.
        ASSERT_EQ(PlixGlobal(), &startup.Global());
        EXPECT_EQ(PlixGlobal()->TM(), &startup.Engine());
        EXPECT_EQ(PlixGlobal()->Reg()->GetInteger(QStringLiteral("MP3_CBRPreset"), -1), 2);
        EXPECT_EQ(PlixGlobal()->ActiveLanguage(), FLanguage);
        EXPECT_EQ(PlixGlobal()->TM()->MiscString(35), QStringLiteral("Mindestens zwei Dateien"));
        // Index 34 is not in the German file, so it must come from the native texts loaded along
        // with it.
        EXPECT_NE(PlixGlobal()->TM()->MiscString(34), QStringLiteral("<not found>")); // from native.xml
        EXPECT_TRUE(startup.Warnings().isEmpty());
        EXPECT_TRUE(TTavloLog::IsOpen());
        EXPECT_TRUE(TTavloLog::Filename().startsWith(TPlixGlobal::GetUserBasePath(true)));
        const QByteArray labels = readAll(TPlixGlobal::GetTemplatePath() + QStringLiteral("labeling.xsl"));
        // The labeling template is generated from the MP3AXSL texts, with the first one as T_001
        // and its ampersand still escaped.
        EXPECT_TRUE(labels.contains("<xsl:variable name=\"T_001\">Bericht &amp; mehr</xsl:variable>"));
        // This change is made only so the check after the scope can show that read-only mode did
        // not save it.
        PlixGlobal()->Reg()->SetInteger(QStringLiteral("MP3_CBRPreset"), 4);
    }
    // Once the startup is destroyed, no global is installed, the log is closed and the options
    // file is byte for byte as SetUp saved it.
    EXPECT_EQ(PlixGlobal(), nullptr);
    EXPECT_FALSE(TTavloLog::IsOpen());
    EXPECT_EQ(readAll(TPlixGlobal::OptionsFilename()), FOptions);
}

TEST_F(PlixStartupTest, ReadWriteStartSavesAtTheEnd)
{
    {
        TPlixStartup startup(TPlixStartup::TSettingsMode::smReadWrite);
        PlixGlobal()->Reg()->SetInteger(QStringLiteral("MP3_CBRPreset"), 4);
    }
    TOrskRegistryUnit reg;
    // Read-write mode saves on destruction, so the changed preset can be read back from the file.
    ASSERT_TRUE(reg.LoadSettings(TPlixGlobal::OptionsFilename()));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("MP3_CBRPreset"), -1), 4);
}

TEST_F(PlixStartupTest, BrokenLanguageFileFallsBackToTheNativeTexts)
{
    // Metadata without the language element makes the file unusable: exactly one warning, naming
    // the file, and the native texts take over.
    write(FLanguage, "<t><metadata><name>only a name</name></metadata></t>");
    TPlixStartup startup(TPlixStartup::TSettingsMode::smReadOnly);
    ASSERT_EQ(startup.Warnings().size(), 1);
    EXPECT_TRUE(startup.Warnings().first().contains(FLanguage));
    EXPECT_EQ(PlixGlobal()->TM()->MiscString(56), QStringLiteral("Variable bitrate"));
}

TEST_F(PlixStartupTest, TextsOnFirstUseComeWhenAskedForAndLeaveLabelingAlone)
{
    const QString labeling = TPlixGlobal::GetTemplatePath() + QStringLiteral("labeling.xsl");
    QFile::remove(labeling);
    // In this mode labeling.xsl is not regenerated, yet the German text is still there when it is
    // first asked for, and no late error is recorded.
    TPlixStartup startup(TPlixStartup::TSettingsMode::smReadOnly, TPlixStartup::TTextsMode::tmOnFirstUse);
    EXPECT_FALSE(QFile::exists(labeling));
    EXPECT_EQ(PlixGlobal()->TM()->MiscString(35), QStringLiteral("Mindestens zwei Dateien"));
    EXPECT_TRUE(startup.Warnings().isEmpty());
    EXPECT_TRUE(startup.Engine().LateError().isEmpty());
}
