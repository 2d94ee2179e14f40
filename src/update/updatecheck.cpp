#include "updatecheck.h"

#include "core/plixglobal.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

TUpdateCheck::TUpdateCheck(QObject *AParent) : QObject(AParent)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this,
            [this] { Finish(false, QStringLiteral("No answer within %1 seconds").arg(FTimeoutMs / 1000.0)); });
    // Answers are never kept: each check asks the service anew.
    FManager.setCache(nullptr);
}

TUpdateCheck::~TUpdateCheck()
{
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
        delete FReply.data();
    }
}

void TUpdateCheck::Start(const QUrl &AURL, const TProxySettings &AProxy)
{
    if (FRunning)
        return;
    FRunning = true;
    FResult = TUpdateCheckResult();
    FBody.clear();
    QNetworkProxy proxy;
    QString reason;
    if (!AProxy.MakeProxy(proxy, &reason)) {
        // Finished() comes from the event loop, as it does for every other end.
        QTimer::singleShot(0, this, [this, reason] { Finish(false, reason); });
        return;
    }
    // On the manager itself, so that it serves every address (the local host included).
    FManager.setProxy(proxy);
    QNetworkRequest request(AURL);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Nimbal Audio Joiner/") + TPlixGlobal::GetVersionText());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    FReply = FManager.get(request);
    connect(FReply, &QNetworkReply::readyRead, this, &TUpdateCheck::ReplyReadyRead);
    connect(FReply, &QNetworkReply::finished, this, &TUpdateCheck::ReplyFinished);
    FTimer.start(FTimeoutMs);
}

void TUpdateCheck::Cancel()
{
    if (FRunning)
        Finish(false, QStringLiteral("Cancelled"), true);
}

void TUpdateCheck::ReplyReadyRead()
{
    if (!FReply || !FRunning)
        return;
    // A body above the limit is no answer of the service's: stop reading at once.
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxAnswerSize) {
        Finish(false, QStringLiteral("The answer is larger than %1 bytes").arg(kMaxAnswerSize));
        return;
    }
    FBody += FReply->read(kMaxAnswerSize + 1 - FBody.size());
    if (FBody.size() > kMaxAnswerSize)
        Finish(false, QStringLiteral("The answer is larger than %1 bytes").arg(kMaxAnswerSize));
}

void TUpdateCheck::ReplyFinished()
{
    if (!FReply || !FRunning)
        return;
    const QVariant status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        Finish(false, QStringLiteral("The service answered %1 %2")
                          .arg(status.toInt())
                          .arg(FReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    if (FReply->error() != QNetworkReply::NoError) {
        Finish(false, FReply->errorString());
        return;
    }
    if (!status.isValid()) {
        Finish(false, QStringLiteral("The answer is not HTTP"));
        return;
    }
    ReplyReadyRead();
    if (!FRunning)
        return;
    QString text;
    QString reason;
    if (CheckAnswer(FReply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), FBody, text, reason))
        Finish(true, text);
    else
        Finish(false, reason);
}

void TUpdateCheck::Finish(bool AAnswered, const QString &ATextOrReason, bool ACancelled)
{
    FRunning = false;
    FTimer.stop();
    if (FReply) {
        QNetworkReply *reply = FReply;
        FReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    FResult = TUpdateCheckResult();
    FResult.Answered = AAnswered;
    FResult.Cancelled = ACancelled;
    (AAnswered ? FResult.Text : FResult.Reason) = ATextOrReason;
    FBody.clear();
    emit Finished();
}

bool TUpdateCheck::CheckAnswer(const QByteArray &AContentType, const QByteArray &ABody, QString &AText,
                               QString &AReason)
{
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
            if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
            if (charset != "utf-8" && charset != "us-ascii") {
                AReason = QStringLiteral("The answer's character set is not UTF-8 (\"%1\")")
                              .arg(QString::fromLatin1(charset.left(40)));
                return false;
            }
        }
    }
    if (ABody.size() > kMaxAnswerSize) {
        AReason = QStringLiteral("The answer is larger than %1 bytes").arg(kMaxAnswerSize);
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(ABody);
    if (decoder.hasError()) {
        AReason = QStringLiteral("The answer is not valid UTF-8");
        return false;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
        if (control && u != u'\n' && u != u'\r' && u != u'\t') {
            AReason = QStringLiteral("The answer holds control characters");
            return false;
        }
    }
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
    if (check.Running())
        loop.exec();
    return check.Result();
}
