/*
 * Catches exceptions that escape event delivery and turns each one into a log entry, an error box
 * and a report file; the program then goes on. notify wraps delivery in try/catch.
 * DescribeCurrentException rethrows the active exception to recover its class name and message.
 * ExceptionReporterNotify then logs, shows the box and writes the report, in that order. The
 * constructor installs a document opener backed by desktop services, and the destructor clears it.
 */
#include "plixapplication.h"

#include "core/plixglobal.h"
#include "core/tavlolog.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString demangle(const char *AName)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which std::free releases. On failure the mangled
    // name is used as it is.
    std::unique_ptr<char, void (*)(void *)> out(abi::__cxa_demangle(AName, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && out ? out.get() : AName);
}

} // namespace

TPlixApplication::TPlixApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationDisplayName(QStringLiteral("Nimbal Audio Joiner"));
    TPlixGlobal::SetDocumentOpener([](const QUrl &AUrl) { return QDesktopServices::openUrl(AUrl); });
}

TPlixApplication::~TPlixApplication()
{
    TPlixGlobal::SetDocumentOpener({});
}

bool TPlixApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        QString className;
        QString message;
        DescribeCurrentException(className, message);
        ExceptionReporterNotify(className, message);
    }
    // After an exception, the event is reported as not handled.
    return false;
}

void TPlixApplication::DescribeCurrentException(QString &AClassName, QString &AMessage)
{
    try {
        // Rethrows the active exception so it can be classified. Outside a catch block this calls
        // std::terminate.
        throw;
    } catch (const std::exception &e) {
        AClassName = demangle(typeid(e).name());
        AMessage = QString::fromUtf8(e.what());
    } catch (...) {
        // An exception not derived from std::exception has no message, only a type name.
        const std::type_info *type = abi::__cxa_current_exception_type();
        AClassName = type ? demangle(type->name()) : QStringLiteral("unknown");
        AMessage = QString();
    }
}

QString TPlixApplication::ExceptionReporterNotify(const QString &AClassName, const QString &AMessage)
{
    TTavloLog::WriteLogEvent(QStringLiteral("Exception %1: %2").arg(AClassName, AMessage), TLogEventLevel::lelError);
    ShowExceptionBox(TPlixGlobal::ExceptionBoxText(AClassName, AMessage));
    // The same time stamps the report text and is passed on for the report file.
    const QDateTime now = QDateTime::currentDateTime();
    const QString report = QStringLiteral("Date: %1 | Program: Nimbal Audio Joiner %2 | Class: %3 | Message: %4")
                               .arg(now.toString(Qt::ISODate), TPlixGlobal::GetVersionText(), AClassName, AMessage);
    return TPlixGlobal::WriteExceptionReport(report, now);
}

void TPlixApplication::ShowExceptionBox(const QString &AText)
{
    QMessageBox::critical(activeWindow(), applicationDisplayName(), AText, QMessageBox::Ok);
}
