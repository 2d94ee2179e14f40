#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the update check: every
// request is recorded and answered by the test's handler, in the test's own
// event loop. Also serves as a proxy (the request target is then an absolute
// address).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

struct TLocalHttpRequest {
    QByteArray Method;
    QByteArray Target; // "/path?query", or "http://host:port/path?query" through a proxy
    QList<QPair<QByteArray, QByteArray>> Headers;
    // The value of a header (name in any case); empty when absent.
    QByteArray Header(const QByteArray &AName) const;
};

class TLocalHttpServer : public QObject
{
    Q_OBJECT
public:
    // What the handler's answer means: the bytes are sent as they are; none
    // (an empty answer) leaves the request unanswered; with AEndless the
    // answer's head is followed by body bytes without end.
    struct TAnswer {
        QByteArray Bytes;
        bool Endless = false;
    };
    using THandler = std::function<TAnswer(const TLocalHttpRequest &)>;

    explicit TLocalHttpServer(THandler AHandler, QObject *AParent = nullptr);

    quint16 Port() const { return FServer.serverPort(); }
    // "http://127.0.0.1:PORT"
    QString Url() const;
    const QList<TLocalHttpRequest> &Requests() const { return FRequests; }

    // A whole answer with Content-Length (and Content-Type when given).
    static TAnswer Response(int AStatus, const QByteArray &AContentType, const QByteArray &ABody,
                            const QByteArray &AExtraHeaders = QByteArray());

private:
    void ReadFrom(QTcpSocket *ASocket);

    QTcpServer FServer;
    THandler FHandler;
    QList<TLocalHttpRequest> FRequests;
};
