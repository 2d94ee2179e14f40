#pragma once
// One request to the update service: a GET of the address, through the proxy
// of the settings, answered in plain text. Asynchronous: Start() returns at
// once, Finished() comes when the answer is in, the request failed, ran out of
// time or was cancelled.
//
// An answer counts only with a 2xx status, a "text/plain" body in UTF-8 (or
// ASCII) of at most 64 KiB holding no control characters but line breaks and
// tabs, and something in it besides white space. Everything else, certificate
// errors included, is a failure with its reason.
#include "proxysettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class UpdateTransport;
struct TTransportAnswer;

struct TUpdateCheckResult {
    bool Answered = false;  // the service answered with a text
    bool Cancelled = false; // Cancel() ended the request
    QString Text;           // the answer, trimmed
    QString Reason;         // why there is no answer (never holds the password)
};

class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kMaxAnswerSize = 64 * 1024;

    explicit TUpdateCheck(QObject *AParent = nullptr);
    ~TUpdateCheck() override;

    // The whole transfer must end within this time (default 30 s).
    void SetTimeout(int AMs) { FTimeoutMs = AMs; }
    // Sends the request. A proxy that cannot be used fails the check (the
    // result comes through Finished() all the same).
    void Start(const QUrl &AURL, const TProxySettings &AProxy);
    // Ends a running request; its result is "cancelled".
    void Cancel();
    bool Running() const { return FRunning; }
    const TUpdateCheckResult &Result() const { return FResult; }

    // Runs one check to its end in a local event loop (the command-line tool).
    static TUpdateCheckResult Run(const QUrl &AURL, const TProxySettings &AProxy, int ATimeoutMs = kDefaultTimeoutMs);

    // Checks an answer's Content-Type and body; the trimmed text, or false
    // with the reason.
    static bool CheckAnswer(const QByteArray &AContentType, const QByteArray &ABody, QString &AText, QString &AReason);

signals:
    void Finished();

private:
    void Answered(const TTransportAnswer &AAnswer);
    void Finish(bool AAnswered, const QString &ATextOrReason, bool ACancelled = false);

    std::unique_ptr<UpdateTransport> FTransport; // from the network module, made on the first Start()
    QTimer FTimer;
    TUpdateCheckResult FResult;
    int FTimeoutMs = kDefaultTimeoutMs;
    bool FRunning = false;
};
