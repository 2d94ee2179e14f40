#pragma once
// The part of the update check that links the network library. It lives in a
// module of its own, loaded on first use (TModuleLoader), so that programs and
// commands that never go online start without it.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

struct TTransportRequest {
    QUrl URL;
    QString UserAgent;
    QString ProxyHost; // empty: a direct connection
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;
    qint64 MaxBody = 0; // a body above this many bytes is not read to its end
};

struct TTransportAnswer {
    bool TooLarge = false;  // the body (announced or read) is above MaxBody
    bool HasStatus = false; // an HTTP status came back
    int Status = 0;
    QString StatusText;
    QString Error; // the transfer's error, empty when there is none
    QByteArray ContentType;
    QByteArray Body;
};

class UpdateTransport
{
public:
    UpdateTransport() = default;
    virtual ~UpdateTransport() = default; // ends a running transfer
    UpdateTransport(const UpdateTransport &) = delete;
    UpdateTransport &operator=(const UpdateTransport &) = delete;

    // Sends one GET without any cache. ADone comes once, from the event loop
    // of the calling thread: when the answer is in, the transfer failed or the
    // body grew too large; never after Abort().
    virtual void Start(const TTransportRequest &ARequest, std::function<void(const TTransportAnswer &)> ADone) = 0;
    virtual void Abort() = 0;
};

// The module's one exported function: a new transport, the caller's to delete.
extern "C" {
using UpdateTransportEntry = UpdateTransport *(*)();
}
#define NIMBAL_UPDATE_TRANSPORT_ENTRY "NimbalUpdateTransport"
