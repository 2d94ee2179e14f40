/*
 * Produces the analyser's HTML report files. CreateReport makes sure the stylesheets are in the
 * template folder through LoadXSLFromResource, loads the XSLT module on demand through
 * TModuleLoader, transforms the log and saves the result with saveUtf8Lines. FLACReportText builds
 * the FLAC page directly as HTML, and CreateFLACReport saves it in the same way. ReportFilename
 * keeps output names distinct through a set of used names that the caller passes to every call.
 * Both Create functions return an empty string on failure.
 */
#include "mpegreportproducer.h"

#include "core/format.h"
#include "core/moduleloader.h"
#include "core/plixglobal.h"
#include "core/vexaxmlhelper.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "reporttransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Saves AText as lines ended by CR LF, in UTF-8 with a byte-order mark.
bool saveUtf8Lines(const QString &AFilename, const QString &AText)
{
    // Splitting on LF and chopping a trailing CR treats LF and CR LF input alike. The empty piece
    // left by a final newline is dropped so that no blank line is added: "a\r\nb\n" becomes
    // "a\r\nb\r\n". An empty text saves just the byte-order mark.
    QStringList lines = AText.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any existing report as it was.
    QSaveFile file(AFilename);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Text for the page: angle brackets dropped (as the tester's texts may carry
// them), ampersands escaped.
QString pageText(QString AText)
{
    // Brackets are removed before ampersands are escaped: "a<b>&c" becomes "ab&amp;c".
    AText.remove(QLatin1Char('<'));
    AText.remove(QLatin1Char('>'));
    AText.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    return AText;
}

} // namespace

// The file name is AName with the lower-cased section as its extension: ("mpega", "XSL") gives
// "mpega.xsl". The file is copied only when the target is missing, so a template already in the
// template folder is kept. A failed copy shows as an empty return, because the open then fails.
QString TMPEGReportProducer::LoadXSLFromResource(const QString &AName, const QString &ASection)
{
    const QString fileName = AName + QLatin1Char('.') + ASection.toLower();
    const QString target = TPlixGlobal::GetTemplatePath() + fileName;
    if (!QFileInfo::exists(target)) {
        QDir().mkpath(TPlixGlobal::GetTemplatePath());
        QFile::copy(TPlixGlobal::GetCommonBasePath() + QStringLiteral("templates/") + fileName, target);
    }
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // An existing but empty file also returns empty text, which CreateReport treats as a failure.
    return QString::fromUtf8(file.readAll());
}

QString TMPEGReportProducer::CreateReport(const QString &AInData, const QString &ADefaultFilename)
{
    // The English labels are only a fallback for labeling.xsl: their absence is no failure.
    LoadXSLFromResource(QStringLiteral("mpega-labels"), QStringLiteral("XSL"));
    // The main stylesheet's text is read only to check that it exists and is not empty; the
    // transformation reads the file again from disk.
    if (LoadXSLFromResource(QStringLiteral("mpega"), QStringLiteral("XSL")).isEmpty())
        return QString();
    const QString stylesheet = TPlixGlobal::GetTemplatePath() + QStringLiteral("mpega.xsl");
    // canonicalPath resolves links, so the folder matches what checkRead computes in the module.
    // It is empty when the path does not exist.
    const QString folder = QFileInfo(stylesheet).canonicalPath();
    if (folder.isEmpty())
        return QString();
    // The XSLT module is loaded only here. The transform is not deleted, because the module keeps
    // it.
    ReportTransform *transform =
        TModuleLoader::Create<ReportTransform>(QStringLiteral("nimbal_xslt"), NIMBAL_REPORT_TRANSFORM_ENTRY);
    if (!transform)
        return QString();
    // The log is plain ASCII (every value is escaped), declared as ISO-8859-1.
    QString html;
    // The readable folder is given a trailing "/" to match the form the module compares against. A
    // failed transform and a failed save both give an empty return.
    if (!transform->Apply(AInData.toLatin1(), stylesheet, folder + QLatin1Char('/'), html) ||
        !saveUtf8Lines(ADefaultFilename, html))
        return QString();
    return ADefaultFilename;
}

// Builds a complete HTML page line by line, with the font family spliced into several CSS rules. A
// passing file gets a green heading; a failing one gets a red heading and a table with the error
// message and the decoder state.
QString TMPEGReportProducer::FLACReportText(const TMPEGNode &AData)
{
    const QString font = QStringLiteral("font-family: Tahoma, Verdana, Arial; ");
    QStringList lines;
    lines << QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                            "<title>MPEG Analyser</title><style type=\"text/css\">"
                            ".pgtitle { font-family: Tahoma, Arial, Helvetica; font-weight: lighter; font-size: 20pt; "
                            "color: #888BA3; } "
                            ".clsTableHead { font-family: Tahoma; font-weight: bold; font-size: 10pt; color: #FFFFFF; "
                            "background-color: #6699cc; } "
                            ".clsTableHeadRed { font-family: Tahoma; font-weight: bold; font-size: 10pt; color: "
                            "#FFFFFF; background-color: #CC666D; } "
                            ".clsTableHeadGreen { font-family: Tahoma; font-weight: bold; font-size: 10pt; color: "
                            "#FFFFFF; background-color: #66CC8D; } "
                            ".clsSectionHeader { font-family: Verdana, Arial; font-weight: bold; font-size: 8pt; "
                            "text-transform: uppercase; text-decoration: none; color: #003399; } "
                            ".bc { ") +
                 font +
                 QStringLiteral("font-weight: bold; font-size: 8pt; color: #225588; } "
                                ".bcr { ") +
                 font +
                 QStringLiteral("font-weight: bold; font-size: 8pt; color: #882229; } "
                                ".nc { ") +
                 font +
                 QStringLiteral(
                     "font-weight: normal; font-size: 8pt; color: #000000; padding-left: 8px; padding-right: 8px; } "
                     "TABLE, TD { ") +
                 font +
                 QStringLiteral(
                     "font-weight: normal; font-size: 8pt; color: #000000; }"
                     "</style></head><body bgcolor=\"#FFFFFF\"><div class=\"pgtitle\">FLAC Analysis</div><p>");
    if (!AData.HasFLACError) {
        lines << QStringLiteral("<p>")
              << QStringLiteral("<div class=\"clsTableHeadGreen\">") +
                     TVexaXMLHelper::EscapeXMLText(Text(TMPEGAText::FLACPassed)) + QStringLiteral("</div>")
              << QStringLiteral("</p>");
    } else {
        // Values go through pageText; the fixed heads are inserted as they are.
        const auto row = [](const QString &AHead, const QString &AValue) {
            return QStringLiteral("<tr><td width=\"150\" class=\"bcr\" bgcolor=\"#EEABAF\" valign=\"top\">") + AHead +
                   QStringLiteral("</td><td class=\"nc\" bgcolor=\"#F5E3E4\">") + pageText(AValue) +
                   QStringLiteral("</td></tr>");
        };
        lines << QStringLiteral("<div class=\"clsTableHeadRed\">") +
                     TVexaXMLHelper::EscapeXMLText(Text(TMPEGAText::FLACFailed)) + QStringLiteral("</div>")
              << QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"1\" width=\"100%\">")
              << row(QStringLiteral("FLAC Error message: "), AData.FLACError)
              << row(QStringLiteral("FLAC Decoder state: "), AData.FLACState) << QStringLiteral("</table>");
    }
    lines << QStringLiteral("</p></body></html>");
    return lines.join(QLatin1Char('\n'));
}

// The line endings, byte-order mark and replace-on-commit rules are the same as for the XSLT
// report.
QString TMPEGReportProducer::CreateFLACReport(const TMPEGNode &AData, const QString &ADefaultFilename)
{
    return saveUtf8Lines(ADefaultFilename, FLACReportText(AData)) ? ADefaultFilename : QString();
}

// completeBaseName drops only the last extension: "song.live.mp3" becomes "song.live.html". A
// second file of that name gets "song.live (2).html" and a third "(3)". Only AUsed is checked, not
// files already on disk.
QString TMPEGReportProducer::ReportFilename(const QString &ADir, const QString &AFilename, QSet<QString> &AUsed)
{
    const QString base = QFileInfo(AFilename).completeBaseName();
    QString name = QDir(ADir).filePath(base + QStringLiteral(".html"));
    for (int n = 2; AUsed.contains(name); ++n)
        name = QDir(ADir).filePath(Format(QStringLiteral("%s (%d).html"), {base, n}));
    AUsed.insert(name);
    return name;
}
