// The network module: one HTTP GET through Qt's network access, behind
// UpdateTransport.
#include "update/updatetransport.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Wraps one QNetworkAccessManager with at most one reply in flight; Start replaces any running
// request, and Deliver hands each request at most one answer because FDone is moved out and
// cleared before the callback runs.
class NetworkTransport final : public UpdateTransport
{
public:
    NetworkTransport()
    {
        // Answers are never kept: each check asks the service anew.
        FManager.setCache(nullptr);
    }
    // Aborting on destruction also clears the callback, so a transport being destroyed delivers no
    // answer.
    ~NetworkTransport() override { Abort(); }

    void Start(const TTransportRequest &ARequest, std::function<void(const TTransportAnswer &)> ADone) override
    {
        // A new Start cancels the previous reply without calling that reply's callback.
        Abort();
        FRequest = ARequest;
        FDone = std::move(ADone);
        FBody.clear();
        // On the manager itself, so that it serves every address (the local host included).
        FManager.setProxy(ARequest.ProxyHost.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                       : QNetworkProxy(QNetworkProxy::HttpProxy, ARequest.ProxyHost,
                                                                       static_cast<quint16>(ARequest.ProxyPort),
                                                                       ARequest.ProxyUser, ARequest.ProxyPassword));
        QNetworkRequest request(ARequest.URL);
        request.setHeader(QNetworkRequest::UserAgentHeader, ARequest.UserAgent);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        FReply = FManager.get(request);
        // With FContext as the receiver, one disconnect in Abort cuts both lambdas, and they
        // cannot outlive the transport.
        QObject::connect(FReply, &QNetworkReply::readyRead, &FContext, [this] { ReadyRead(); });
        QObject::connect(FReply, &QNetworkReply::finished, &FContext, [this] { Finished(); });
    }

    void Abort() override
    {
        // FDone is cleared first, so a late signal cannot report to the old caller.
        FDone = nullptr;
        if (FReply) {
            QNetworkReply *reply = FReply;
            FReply = nullptr;
            // Disconnected before abort(), since abort emits finished, which would otherwise reach
            // Finished.
            QObject::disconnect(reply, nullptr, &FContext, nullptr);
            reply->abort();
            // deleteLater rather than delete, because Abort can run from inside this reply's own
            // signal through Deliver.
            reply->deleteLater();
        }
    }

private:
    // False when the body is too large (the answer has then gone out).
    bool ReadyRead()
    {
        if (!FReply)
            return false;
        // A body above the limit is no answer of the service's: stop reading at once.
        const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above MaxBody fails at once; otherwise at most MaxBody + 1 bytes are
        // read in total, so one byte over proves the body too large. With MaxBody 1000 and 990
        // bytes held, up to 11 more are read, and 1001 bytes count as TooLarge.
        if (!(length.isValid() && length.toLongLong() > FRequest.MaxBody)) {
            FBody += FReply->read(FRequest.MaxBody + 1 - FBody.size());
            if (FBody.size() <= FRequest.MaxBody)
                return true;
        }
        TTransportAnswer answer;
        answer.TooLarge = true;
        // Deliver aborts the reply, so Finished does not run for it afterwards.
        Deliver(answer);
        return false;
    }

    void Finished()
    {
        if (!FReply)
            return;
        TTransportAnswer answer;
        const QVariant status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        answer.HasStatus = status.isValid();
        answer.Status = status.toInt();
        answer.StatusText = FReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (FReply->error() != QNetworkReply::NoError)
            answer.Error = FReply->errorString();
        // Only a 2xx status without a network error drains the remaining bytes, and that can still
        // end as TooLarge; failures are delivered with whatever body has been read so far.
        const bool success = answer.HasStatus && answer.Status >= 200 && answer.Status <= 299 && answer.Error.isEmpty();
        if (success && !ReadyRead())
            return;
        answer.ContentType = FReply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.Body = FBody;
        Deliver(answer);
    }

    void Deliver(const TTransportAnswer &AAnswer)
    {
        // The callback is taken out before Abort clears FDone and is called last, so it may call
        // Start again without its new request being disturbed.
        const std::function<void(const TTransportAnswer &)> done = std::move(FDone);
        Abort();
        if (done)
            done(AAnswer);
    }

    QObject FContext; // the receiver of the reply's signals
    QNetworkAccessManager FManager;
    QPointer<QNetworkReply> FReply;
    TTransportRequest FRequest;
    std::function<void(const TTransportAnswer &)> FDone;
    QByteArray FBody;
};

} // namespace

// Exported C entry point that allocates a new transport and keeps no pointer to it.
extern "C" Q_DECL_EXPORT UpdateTransport *NimbalUpdateTransport()
{
    return new NetworkTransport;
}
