#pragma once
// Shows one HTML report file: nothing else is loaded (no pictures, style
// sheets or pages from elsewhere, nothing from the network), links do not
// navigate inside it and there is no context menu. Rich text only, no scripts.
#include <QTextBrowser>
#include <QUrl>

class TReportBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TReportBrowser(QWidget *AParent = nullptr);

    // Shows the report file; false when it cannot be read.
    bool ShowReport(const QString &AFilename);
    QString ReportFile() const { return FReport.toLocalFile(); }

    QVariant loadResource(int AType, const QUrl &AName) override;

private:
    QUrl FReport;
};
