/*
 * Shows only the chosen local report; loadResource hands out nothing except that one HTML file.
 */
#include "reportbrowser.h"

#include <QFileInfo>

TReportBrowser::TReportBrowser(QWidget *AParent) : QTextBrowser(AParent)
{
    // Clicking a link does not navigate anywhere.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool TReportBrowser::ShowReport(const QString &AFilename)
{
    if (!QFileInfo(AFilename).isFile())
        return false;
    FReport = QUrl::fromLocalFile(AFilename);
    setSource(FReport, QTextDocument::HtmlResource);
    return true;
}

QVariant TReportBrowser::loadResource(int AType, const QUrl &AName)
{
    // Any other request, such as images or style sheets, gets an empty QVariant.
    if (AType == QTextDocument::HtmlResource && AName == FReport)
        return QTextBrowser::loadResource(AType, AName);
    return {};
}
