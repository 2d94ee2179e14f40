#pragma once
// The windowed program's application object. An exception that escapes an
// event handler ends here instead of ending the program: the user sees the
// error box, the details go to "exception <date and time>.txt" in the logs
// folder, and the program goes on. Documents and folders are opened through
// the desktop services.
#include <QApplication>

#include <exception>

class TPlixApplication : public QApplication
{
    Q_OBJECT
public:
    TPlixApplication(int &argc, char **argv);
    ~TPlixApplication() override;

    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    // Reports an exception as described above; returns the report file's name
    // (empty when it could not be written).
    QString ExceptionReporterNotify(const QString &AClassName, const QString &AMessage);
    // Class name and message of the exception being handled (call inside a catch block).
    static void DescribeCurrentException(QString &AClassName, QString &AMessage);

protected:
    // Shows the error box; tests replace it.
    virtual void ShowExceptionBox(const QString &AText);
};
