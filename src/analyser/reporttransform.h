#pragma once
// The part of the analyser's report that links the XSLT library. It lives in
// a module of its own, loaded on first use (TModuleLoader), so that programs
// and commands that make no report start without it.
#include <QByteArray>
#include <QString>

class ReportTransform
{
public:
    ReportTransform() = default;
    virtual ~ReportTransform() = default;
    ReportTransform(const ReportTransform &) = delete;
    ReportTransform &operator=(const ReportTransform &) = delete;

    // What the stylesheet file AStylesheet makes of the XML document ALog
    // (in the encoding it declares), as text into AResult; false when either
    // cannot be read or the transformation fails. The stylesheet may read the files of
    // AReadableFolder (canonical, with a trailing "/") and nothing else; it
    // may not write files, create folders or use the network. One
    // transformation at a time per thread.
    virtual bool Apply(const QByteArray &ALog, const QString &AStylesheet, const QString &AReadableFolder,
                       QString &AResult) = 0;
};

// The module's one exported function: the module's transform, kept by it.
extern "C" {
using ReportTransformEntry = ReportTransform *(*)();
}
#define NIMBAL_REPORT_TRANSFORM_ENTRY "NimbalReportTransform"
