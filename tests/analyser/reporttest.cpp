// The HTML reports: made by the stylesheet from real analysis logs, rendered
// headless by the report view, and kept from reading or writing anything else.
#include "analysertestutil.h"

#include "analyser/mpegcheckerobject.h"
#include "analyser/mpegreportproducer.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

using namespace analysertest;

namespace {

// Each test starts from one analysis log: SetUp writes a damaged MP3 into the fixture folder, runs
// the checker on it and keeps the log, which `report()` turns into HTML.
class ReportTest : public TAnalyserTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so `dir` and the global objects already exist when the MP3 is
        // written into `dir` below.
        TAnalyserTest::SetUp();
        QByteArray broken = Frames(120);
        // Three headers are broken, at bytes 12,510, 25,020 and 37,530 of the frame data (30, 60
        // and 90 times 417); the test below looks for these places in the report.
        for (const int k : {30, 60, 90})
            BreakHeader(broken, k * 417);
        // The ampersand, angle brackets and quotes in the file name check that the report escapes
        // them and shows the name as text.
        const QString mp3 = dir.filePath(QStringLiteral("broken & <odd> 'name'.mp3"));
        // The frame data sits between a leading ID3v2 tag and a trailing ID3v1 tag, so the
        // positions in the report include the leading tag.
        ASSERT_TRUE(fixtures::writeFile(mp3, fixtures::id3v2Tag(500) + broken + fixtures::id3v1Tag()));
        TBitrateItem distribution;
        checker.CheckMPEG(mp3, &distribution, false);
        // Only the extracted log outlives SetUp; the distribution filled by CheckMPEG is not used
        // afterwards.
        log = checker.ExtractReport();
    }
    // The tests overwrite the user's stylesheet and the labeling file, so TearDown restores both,
    // including after a failed test.
    void TearDown() override
    {
        // Put back what the start-up routine and the installation provide.
        QFile::remove(TPlixGlobal::GetTemplatePath() + QStringLiteral("mpega.xsl"));
        // Rewriting the labeling file from the full list of native strings undoes the two-label
        // file written by LabelsComeFromLabelingWithEnglishForMissingOnes.
        TPlixGlobal::CreateMP3ALabelingFile(PlixGlobal()->TM()->GetStrings(QStringLiteral("MP3AXSL")));
    }
    // The report as the report view shows it, as plain text.
    static QString rendered(const QString &AFilename)
    {
        // Loading the bytes into a QTextBrowser and reading them back as plain text drops the
        // markup and resolves entities, so the checks compare visible text.
        QTextBrowser browser;
        browser.setHtml(QString::fromUtf8(fixtures::readFile(AFilename)));
        return browser.toPlainText();
    }
    QString label(int AIndex) const { return PlixGlobal()->TM()->NumberedString(QStringLiteral("MP3AXSL"), AIndex); }
    // Returns the path of the written report, or an empty string when no report could be made.
    QString report(const QString &AName) { return TMPEGReportProducer::CreateReport(log, dir.filePath(AName)); }

    TMPEGCheckerObject checker;
    QString log;
};

} // namespace

TEST_F(ReportTest, DamagedFileReportShowsItsSections)
{
    const QString html = report(QStringLiteral("report.html"));
    // On success the returned path is exactly the requested one in the fixture folder.
    ASSERT_EQ(html, dir.filePath(QStringLiteral("report.html")));
    const QByteArray bytes = fixtures::readFile(html);
    // The report starts with the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Every newline is part of a CRLF pair, so the report uses CRLF line endings throughout.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    const QString text = rendered(html);
    // The title and each section heading must appear as the translated label text.
    for (int index : {1, 2, 14, 30, 39, 44, 48}) // title, the sections
        EXPECT_TRUE(text.contains(label(index))) << label(index).toStdString();
    // The log has sync errors, so the all-clear label must be absent.
    EXPECT_FALSE(text.contains(label(31))); // "No sync errors were found."
    EXPECT_TRUE(text.contains(QStringLiteral("broken & <odd> 'name'.mp3")));
    // Positions are file offsets: for k = 30 the report must show 12,514 (500 + 12,510 + 4).
    for (const int k : {30, 60, 90})
        EXPECT_TRUE(text.contains(QString::number(500 + k * 417 + 4))) << k;
    for (const char *severity : {"low", "medium"})
        EXPECT_TRUE(text.contains(QLatin1String(severity)));
    EXPECT_TRUE(text.contains(QStringLiteral("100.00"))); // one bitrate holds every frame
}

TEST_F(ReportTest, LabelsComeFromLabelingWithEnglishForMissingOnes)
{
    // A language with only a few labels: its own where it has them, English elsewhere.
    ASSERT_TRUE(TPlixGlobal::CreateMP3ALabelingFile({QStringLiteral("Analysebericht"), QStringLiteral("Datei")}));
    // Only labels 1 and 2 exist in the German file, so label 1 is German and label 30 falls back
    // to English.
    const QString text = rendered(report(QStringLiteral("de.html")));
    EXPECT_TRUE(text.contains(QStringLiteral("Analysebericht")));
    EXPECT_FALSE(text.contains(label(1)));
    EXPECT_TRUE(text.contains(label(30)));

    // The English fallback file holds the native texts, in order.
    const QByteArray defaults = fixtures::readFile(testsupport::binDir() + "/share/templates/mpega-labels.xsl");
    const QStringList native = PlixGlobal()->TM()->GetStrings(QStringLiteral("MP3AXSL"));
    // At least 84 native labels are expected in the fallback file.
    EXPECT_GE(native.size(), 84);
    // Each label i becomes the variable T_ followed by the three-digit index i + 1, so the first
    // is T_001 and the tenth is T_010, and its text must match in order.
    for (int i = 0; i < native.size(); ++i)
        EXPECT_TRUE(defaults.contains(QStringLiteral("<xsl:variable name=\"T_%1\">%2</xsl:variable>")
                                          .arg(i + 1, 3, 10, QLatin1Char('0'))
                                          .arg(native.at(i))
                                          .toUtf8()))
            << native.at(i).toStdString();
}

TEST_F(ReportTest, StylesheetCanNeitherReadElsewhereNorWrite)
{
    const QString secret = dir.filePath(QStringLiteral("secret.xml"));
    ASSERT_TRUE(fixtures::writeFile(secret, "<s>TOP-SECRET-MARKER</s>"));
    const QString written = dir.filePath(QStringLiteral("written.html"));
    // The stylesheet tries to read a file outside the log with document() and to write another
    // file with exsl:document.
    const QString hostile =
        QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                       "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
                       "<xsl:template match=\"/\"><html><body>"
                       "<p>before</p><p><xsl:value-of select=\"document('%1')\"/></p>"
                       "<exsl:document href=\"%2\" method=\"html\"><p>written</p></exsl:document>"
                       "<p>after</p></body></html></xsl:template></xsl:stylesheet>")
            .arg(QUrl::fromLocalFile(secret).toString(), written);
    ASSERT_TRUE(fixtures::writeFile(TPlixGlobal::GetTemplatePath() + QStringLiteral("mpega.xsl"), hostile.toUtf8()));
    const QString html = report(QStringLiteral("hostile.html"));
    // The producer may refuse the stylesheet and make no report; if it does make one, the secret
    // must not appear in it.
    if (!html.isEmpty()) {
        EXPECT_FALSE(fixtures::readFile(html).contains("TOP-SECRET-MARKER"));
    }
    // The write must not have happened, whatever the return value was.
    EXPECT_FALSE(QFile::exists(written));

    // Without its stylesheet the user's template folder gets the installed one again.
    QFile::remove(TPlixGlobal::GetTemplatePath() + QStringLiteral("mpega.xsl"));
    // With the user's stylesheet gone, the next report must still succeed and put the installed
    // stylesheet back into the template folder.
    EXPECT_FALSE(report(QStringLiteral("again.html")).isEmpty());
    EXPECT_TRUE(QFile::exists(TPlixGlobal::GetTemplatePath() + QStringLiteral("mpega.xsl")));

    // A log that is no XML, and a folder that cannot take the report, give no report.
    EXPECT_TRUE(TMPEGReportProducer::CreateReport(QStringLiteral("<Analysis>"), dir.filePath("x.html")).isEmpty());
    // A missing target folder makes CreateReport return empty rather than create the folders.
    EXPECT_TRUE(TMPEGReportProducer::CreateReport(log, dir.filePath("no/such/folder/x.html")).isEmpty());
}

TEST_F(ReportTest, FLACPage)
{
    TMPEGNode node;
    node.HasFLACError = true;
    // The error and the state contain markup characters so the page can be checked for how it
    // handles them.
    node.FLACError = QStringLiteral("<lost sync> & more");
    node.FLACState = QStringLiteral("<Undefined>");
    const QString page = TMPEGReportProducer::CreateFLACReport(node, dir.filePath(QStringLiteral("flac.html")));
    ASSERT_FALSE(page.isEmpty());
    const QByteArray bytes = fixtures::readFile(page);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    const QString text = rendered(page);
    EXPECT_TRUE(text.contains(QStringLiteral("FLAC Analysis")));
    EXPECT_TRUE(text.contains(PlixGlobal()->TM()->MPEGAString(35)));
    // In the rendered page the words of the error survive while its angle brackets do not.
    EXPECT_TRUE(text.contains(QStringLiteral("lost sync & more")));
    EXPECT_TRUE(text.contains(QStringLiteral("FLAC Decoder state:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Undefined")));
    // The raw bytes, not just the rendered text, must not contain the bracketed state.
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QStringLiteral("<Undefined>")));

    // A default node has no FLAC error, so the page must show the no-error string and no error
    // message heading.
    node = TMPEGNode();
    const QString ok = rendered(TMPEGReportProducer::CreateFLACReport(node, dir.filePath(QStringLiteral("ok.html"))));
    EXPECT_TRUE(ok.contains(PlixGlobal()->TM()->MPEGAString(34)));
    EXPECT_FALSE(ok.contains(QStringLiteral("FLAC Error message")));
}
