/*
 * Runs one request to the update service. Start resolves the proxy, loads the transport module
 * once, sends the GET and starts a single-shot timer. The transport's callback lands in Answered,
 * which screens the status and the body. Every ending (answer, failure, timeout, cancel and early
 * errors) goes through Finish, which stops the timer, aborts the transport, fills the result and
 * emits Finished. Run wraps all of this in a local event loop for a blocking call.
 */
#include "updatecheck.h"

#include "core/moduleloader.h"
#include "core/plixglobal.h"
#include "updatetransport.h"

#include <QEventLoop>
#include <QStringDecoder>

namespace {

QString tooLargeText()
{
    // With kMaxAnswerSize at 64 * 1024 this reads "larger than 65536 bytes".
    return QStringLiteral("The answer is larger than %1 bytes").arg(TUpdateCheck::kMaxAnswerSize);
}

} // namespace

TUpdateCheck::TUpdateCheck(QObject *AParent) : QObject(AParent)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this,
            [this] { Finish(false, QStringLiteral("No answer within %1 seconds").arg(FTimeoutMs / 1000.0)); });
}

TUpdateCheck::~TUpdateCheck() = default;

void TUpdateCheck::Start(const QUrl &AURL, const TProxySettings &AProxy)
{
    // A second Start while one is running is ignored, and the first request goes on.
    if (FRunning)
        return;
    FRunning = true;
    // Clears the previous result, so Result() during a run does not show an old answer.
    FResult = TUpdateCheckResult();
    TTransportRequest request;
    QString reason;
    if (!AProxy.Resolve(request.ProxyHost, request.ProxyPort, &reason)) {
        // Finished() comes from the event loop, as it does for every other end.
        QTimer::singleShot(0, this, [this, reason] { Finish(false, reason); });
        return;
    }
    if (!FTransport)
        FTransport.reset(
            TModuleLoader::Create<UpdateTransport>(QStringLiteral("nimbal_network"), NIMBAL_UPDATE_TRANSPORT_ENTRY));
    if (!FTransport) {
        QTimer::singleShot(0, this,
                           [this] { Finish(false, QStringLiteral("The network module could not be loaded")); });
        return;
    }
    request.URL = AURL;
    request.UserAgent = QStringLiteral("Nimbal Audio Joiner/") + TPlixGlobal::GetVersionText();
    request.ProxyUser = AProxy.User;
    request.ProxyPassword = AProxy.Password;
    // The transport stops reading past this size; CheckAnswer checks the size again on the body it
    // gets.
    request.MaxBody = kMaxAnswerSize;
    FTransport->Start(request, [this](const TTransportAnswer &AAnswer) { Answered(AAnswer); });
    // The timer starts after the transport, and it covers the whole transfer, not just the
    // connection.
    FTimer.start(FTimeoutMs);
}

void TUpdateCheck::Cancel()
{
    if (FRunning)
        Finish(false, QStringLiteral("Cancelled"), true);
}

void TUpdateCheck::Answered(const TTransportAnswer &AAnswer)
{
    // A callback that arrives after Finish (timeout or cancel) is dropped.
    if (!FRunning)
        return;
    if (AAnswer.TooLarge) {
        Finish(false, tooLargeText());
        return;
    }
    // The status is checked before Error, so a non-2xx answer that also carries an error text
    // reports the status, for example "answered 404 Not Found".
    if (AAnswer.HasStatus && (AAnswer.Status < 200 || AAnswer.Status > 299)) {
        Finish(false, QStringLiteral("The service answered %1 %2").arg(AAnswer.Status).arg(AAnswer.StatusText));
        return;
    }
    if (!AAnswer.Error.isEmpty()) {
        Finish(false, AAnswer.Error);
        return;
    }
    // Neither an error nor a status: whatever came back was not an HTTP answer.
    if (!AAnswer.HasStatus) {
        Finish(false, QStringLiteral("The answer is not HTTP"));
        return;
    }
    QString text;
    QString reason;
    if (CheckAnswer(AAnswer.ContentType, AAnswer.Body, text, reason))
        Finish(true, text);
    else
        Finish(false, reason);
}

void TUpdateCheck::Finish(bool AAnswered, const QString &ATextOrReason, bool ACancelled)
{
    // The transport promises no callback after Abort, so no answer can arrive once the result is
    // set.
    FRunning = false;
    FTimer.stop();
    if (FTransport)
        FTransport->Abort();
    // A fresh result leaves only one of Text and Reason filled.
    FResult = TUpdateCheckResult();
    FResult.Answered = AAnswered;
    FResult.Cancelled = ACancelled;
    (AAnswered ? FResult.Text : FResult.Reason) = ATextOrReason;
    emit Finished();
}

bool TUpdateCheck::CheckAnswer(const QByteArray &AContentType, const QByteArray &ABody, QString &AText,
                               QString &AReason)
{
    // "text/plain; charset=utf-8" splits into the type and one parameter. Parameters are
    // lowercased before they are compared.
    const QList<QByteArray> parts = AContentType.split(';');
    const QByteArray type = parts.first().trimmed().toLower();
    if (type != "text/plain") {
        AReason = QStringLiteral("The answer is not plain text (Content-Type \"%1\")")
                      .arg(QString::fromLatin1(AContentType.left(100)));
        return false;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed().toLower();
        if (parameter.startsWith("charset=")) {
            QByteArray charset = parameter.mid(8);
            // A quoted value such as "\"utf-8\"" loses its quotes. The size check keeps a lone
            // quote from counting as both the opening and the closing one.
            if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
            // When there is no charset parameter at all, the body is still decoded as UTF-8 below.
            if (charset != "utf-8" && charset != "us-ascii") {
                AReason = QStringLiteral("The answer's character set is not UTF-8 (\"%1\")")
                              .arg(QString::fromLatin1(charset.left(40)));
                return false;
            }
        }
    }
    if (ABody.size() > kMaxAnswerSize) {
        AReason = tooLargeText();
        return false;
    }
    // A stateless decoder treats the body as one complete piece, so a sequence cut off at the end
    // sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(ABody);
    if (decoder.hasError()) {
        AReason = QStringLiteral("The answer is not valid UTF-8");
        return false;
    }
    // A leading byte order mark is dropped so that it does not end up in the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        // This rejects C0 controls, DEL and the C1 range 0x80 to 0x9F; line breaks and tabs pass.
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
        if (control && u != u'\n' && u != u'\r' && u != u'\t') {
            AReason = QStringLiteral("The answer holds control characters");
            return false;
        }
    }
    // A body of only white space trims to empty and fails.
    AText = text.trimmed();
    if (AText.isEmpty()) {
        AReason = QStringLiteral("The answer is empty");
        return false;
    }
    return true;
}

TUpdateCheckResult TUpdateCheck::Run(const QUrl &AURL, const TProxySettings &AProxy, int ATimeoutMs)
{
    TUpdateCheck check;
    check.SetTimeout(ATimeoutMs);
    QEventLoop loop;
    connect(&check, &TUpdateCheck::Finished, &loop, &QEventLoop::quit);
    check.Start(AURL, AProxy);
    // The loop runs only while the check is running; Finished quits it.
    if (check.Running())
        loop.exec();
    return check.Result();
}
