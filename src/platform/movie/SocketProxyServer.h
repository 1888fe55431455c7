#pragma once
// The engine's socket proxy: a movie's Socket / XMLSocket becomes a WebSocket from
// the page to this loopback server, which relays binary messages to and from a TCP
// connection with the host and port the movie asked for. Only loopback hosts are
// reached; either side closing closes the other.
#include <QString>
#include <QUrl>
#include <QWebSocketServer>

namespace launcher {

class SocketProxyServer : public QObject {
    Q_OBJECT

public:
    explicit SocketProxyServer(QObject* parent = nullptr);

    bool Start(QString* error);
    // The WebSocket address that stands for host:port, as the page configures it.
    QUrl ProxyUrl(const QString& host, quint16 port) const;
    // The base every proxy address starts with (ws://127.0.0.1:port/token).
    QString BaseUrl() const;

    // Loopback host names the proxy accepts, resolved to the address it connects to
    // ("localhost" is IPv4 only, as everywhere in this build).
    static QString LoopbackAddress(const QString& host);

private:
    void OnNewConnection();

    QWebSocketServer server_;
    QString token_;
};

}  // namespace launcher
