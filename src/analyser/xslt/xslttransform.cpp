// The XSLT module: the analyser's report made from its log with the XSLT
// library, behind ReportTransform.
#include "analyser/reporttransform.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>
#include <mutex>

namespace {

// The folder whose files the running transformation may read (canonical, with "/").
thread_local QString g_readableFolder;

// Installed as the generic error handler of libxml2 and libxslt, it discards all diagnostics, so
// failures are seen only through return values and the context state.
void silentError(void *, const char *, ...) {}

// Returns 1 to allow a read and 0 to deny it. Plain paths and file URLs pass only when they name
// an existing regular file directly in the readable folder. Any other scheme, a file in a
// subfolder or an unset folder is denied. With the folder "/t/", "/t/labels.xsl" passes if it
// exists; "/t/sub/x.xsl" does not.
int checkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *AValue)
{
    if (!AValue || g_readableFolder.isEmpty())
        return 0;
    const QString value = QString::fromUtf8(AValue);
    const QUrl url(value);
    QString path;
    if (url.scheme().isEmpty())
        path = value;
    else if (url.isLocalFile())
        path = url.toLocalFile();
    else
        return 0;
    const QFileInfo info(path);
    return info.isFile() && info.canonicalPath() + QLatin1Char('/') == g_readableFolder ? 1 : 0;
}

// Forbids writing files, creating folders and the network; reading goes through checkRead.
xsltSecurityPrefsPtr securityPrefs()
{
    // The preferences are built once per process, even under concurrent first calls, and are never
    // freed.
    static xsltSecurityPrefsPtr prefs = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, silentError);
        xsltSetGenericErrorFunc(nullptr, silentError);
        prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, checkRead);
        // Imports and includes are checked against the default preferences.
        xsltSetDefaultSecurityPrefs(prefs);
    });
    return prefs;
}

// Deleters that let unique_ptr release the libxml2 and libxslt objects on every early return.
struct TDocFree {
    void operator()(xmlDocPtr ADoc) const { xmlFreeDoc(ADoc); }
};
struct TStyleFree {
    void operator()(xsltStylesheetPtr AStyle) const { xsltFreeStylesheet(AStyle); }
};
struct TContextFree {
    void operator()(xsltTransformContextPtr AContext) const { xsltFreeTransformContext(AContext); }
};

class XsltTransform final : public ReportTransform
{
public:
    // The log is parsed first, then the stylesheet document, whose ownership passes to the parsed
    // stylesheet. The context gets the security preferences before the transformation runs.
    bool Apply(const QByteArray &ALog, const QString &AStylesheet, const QString &AReadableFolder,
               QString &AResult) override
    {
        xsltSecurityPrefsPtr prefs = securityPrefs();
        // The folder is stored per thread because checkRead receives no user data. The TReset
        // guard clears it on every return, so later reads on this thread are denied until the next
        // Apply sets it.
        g_readableFolder = AReadableFolder;
        struct TReset {
            ~TReset() { g_readableFolder.clear(); }
        } reset;

        // XML_PARSE_NONET keeps the parser from fetching external resources over the network;
        // "analysis.xml" serves only as the document's URL.
        std::unique_ptr<xmlDoc, TDocFree> log(
            xmlReadMemory(ALog.constData(), static_cast<int>(ALog.size()), "analysis.xml", nullptr, XML_PARSE_NONET));
        if (!log)
            return false;
        xmlDocPtr styleDoc = xmlReadFile(QFile::encodeName(AStylesheet).constData(), nullptr, XML_PARSE_NONET);
        if (!styleDoc)
            return false;
        // The stylesheet owns its document from here on.
        std::unique_ptr<xsltStylesheet, TStyleFree> style(xsltParseStylesheetDoc(styleDoc));
        // A null result leaves styleDoc with this function, which frees it by hand before
        // returning.
        if (!style) {
            xmlFreeDoc(styleDoc);
            return false;
        }
        std::unique_ptr<xsltTransformContext, TContextFree> context(xsltNewTransformContext(style.get(), log.get()));
        // If the security preferences cannot be attached, the whole call fails instead of running
        // without checks.
        if (!context || xsltSetCtxtSecurityPrefs(prefs, context.get()) != 0)
            return false;
        std::unique_ptr<xmlDoc, TDocFree> result(
            xsltApplyStylesheetUser(style.get(), log.get(), nullptr, nullptr, nullptr, context.get()));
        // The state check catches errors raised during the run that still produce a result
        // document, such as a denied read.
        if (!result || context->state != XSLT_STATE_OK)
            return false;
        xmlChar *buffer = nullptr;
        int length = 0;
        // Serialization follows the stylesheet's output settings. The library allocates the
        // buffer, so it is freed with xmlFree after the conversion, which is bounded by length.
        if (xsltSaveResultToString(&buffer, &length, result.get(), style.get()) != 0 || !buffer)
            return false;
        AResult = QString::fromUtf8(reinterpret_cast<const char *>(buffer), length);
        xmlFree(buffer);
        return true;
    }
};

} // namespace

// The loader looks this up by name. It returns the same static instance on every call, so the
// caller must not delete it; per-call data goes through g_readableFolder.
extern "C" Q_DECL_EXPORT ReportTransform *NimbalReportTransform()
{
    static XsltTransform transform;
    return &transform;
}
