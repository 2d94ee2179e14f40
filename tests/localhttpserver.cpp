/*
 * Runs the test HTTP server. It listens on a free localhost port and gathers each socket's bytes
 * until a blank line ends a request head. It then parses the request line and the headers, records
 * the request, and writes back whatever bytes the handler returns. Only request heads are parsed.
 * An endless answer keeps a timer refilling the socket until the socket goes away.
 */
#include "localhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

QByteArray TLocalHttpRequest::Header(const QByteArray &AName) const
{
    // Name matching ignores case. With a repeated header, the first one recorded wins.
    for (const auto &[name, value] : Headers)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

TLocalHttpServer::TLocalHttpServer(THandler AHandler, QObject *AParent)
    : QObject(AParent), FHandler(std::move(AHandler))
{
    // Port 0 lets the system pick a free port, and Port() reads it back from the listening server.
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = FServer.nextPendingConnection()) {
            // Each socket is parented to the server object and deleted once the peer disconnects.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString TLocalHttpServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

TLocalHttpServer::TAnswer TLocalHttpServer::Response(int AStatus, const QByteArray &AContentType,
                                                     const QByteArray &ABody, const QByteArray &AExtraHeaders)
{
    // The reason phrase is "Status" for every code. AExtraHeaders is inserted before the blank
    // line, so each of its lines must end in CRLF. For example, Response(200, "text/plain", "ok")
    // gives "HTTP/1.1 200 Status", then the Content-Type and "Content-Length: 2" lines, a blank
    // line and "ok".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(AStatus) + " Status\r\n";
    if (!AContentType.isEmpty())
        head += "Content-Type: " + AContentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\n" + AExtraHeaders + "\r\n";
    return {head + ABody, false};
}

void TLocalHttpServer::ReadFrom(QTcpSocket *ASocket)
{
    // Unused bytes from the previous readyRead are kept in the socket's "buffer" property, so a
    // head split across reads is joined before parsing.
    QByteArray buffer = ASocket->property("buffer").toByteArray() + ASocket->readAll();
    qsizetype end;
    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
        // Lines are split on LF only. The CR left at each line's end is removed by trimmed().
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        TLocalHttpRequest request;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.Method = first.value(0);
        request.Target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // Lines without a colon, or with nothing before it, are not recorded as headers.
            if (colon > 0)
                request.Headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
        }
        FRequests.append(request);
        const TAnswer answer = FHandler(request);
        // An empty answer writes nothing, so the client waits on an unanswered request.
        if (answer.Bytes.isEmpty())
            continue;
        ASocket->write(answer.Bytes);
        if (answer.Endless) {
            // The timer is a child of the socket and dies with it. Every millisecond it adds 8192
            // bytes, but only while less than 64 KiB is waiting to be sent. This keeps the queued
            // output bounded.
            auto *timer = new QTimer(ASocket);
            connect(timer, &QTimer::timeout, ASocket, [ASocket] {
                if (ASocket->bytesToWrite() < 65536)
                    ASocket->write(QByteArray(8192, 'x'));
            });
            timer->start(1);
        }
    }
    ASocket->setProperty("buffer", buffer);
}
