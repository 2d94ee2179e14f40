#pragma once
// The HTML reports of the analyser: the MPEG report made from an analysis log
// by the stylesheet "mpega.xsl" of the template folder, and the FLAC result page.
#include "mpegnode.h"

#include <QSet>
#include <QString>

class TMPEGReportProducer
{
public:
    // Transforms the analysis log AInData with mpega.xsl (which imports the
    // generated labeling.xsl beside it) and saves the HTML to ADefaultFilename
    // (UTF-8 with byte-order mark, CR LF). Returns ADefaultFilename, or an
    // empty text on any failure. The transformation may read only files of the
    // template folder, and may neither write files nor use the network.
    static QString CreateReport(const QString &AInData, const QString &ADefaultFilename);
    // Writes the FLAC result page of AData; same return rule.
    static QString CreateFLACReport(const TMPEGNode &AData, const QString &ADefaultFilename);
    // Makes sure AName.xsl exists in the template folder (copied from the
    // all-users templates folder, which stands in for the program's resources,
    // when missing) and returns its text; empty when there is none.
    static QString LoadXSLFromResource(const QString &AName, const QString &ASection);

    // Where the report of AFilename goes in ADir: its name with ".html"; a name
    // already in AUsed gets a number ("name (2).html"). The name is added to AUsed.
    static QString ReportFilename(const QString &ADir, const QString &AFilename, QSet<QString> &AUsed);

    // The HTML of the FLAC result page, as CreateFLACReport saves it.
    static QString FLACReportText(const TMPEGNode &AData);
};
