/*
 * Accepts WebSocket connections on a loopback listener and relays each one to a TCP connection.
 * OnNewConnection checks every pending socket's path for the token, a port from 1 to 65535 and a
 * loopback host, then hands the socket to a SocketRelay parented to the server. The relay owns
 * both sockets. It buffers page data until TCP connects and forwards TCP reads to the page as
 * binary messages. It removes itself with deleteLater once either side closes, and closing_ makes
 * that teardown run once.
 */
#include "platform/movie/SocketProxyServer.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

#include "orblib/Log.h"
#include "platform/movie/MovieHttpServer.h"

namespace launcher {
namespace {

// One movie connection: WebSocket on one side, TCP on the other.
class SocketRelay : public QObject {
public:
    // The WebSocket is reparented so it is deleted with the relay. Every handler is connected
    // before connectToHost starts, so early connect or error signals reach them. Text messages go
    // out as their UTF-8 bytes, so the TCP side sees only bytes.
    SocketRelay(QWebSocket* web, const QString& address, quint16 port) : web_(web) {
        web_->setParent(this);
        tcp_.setParent(this);
        connect(web_, &QWebSocket::binaryMessageReceived, this, &SocketRelay::FromWeb);
        connect(web_, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { FromWeb(text.toUtf8()); });
        connect(web_, &QWebSocket::disconnected, this, &SocketRelay::WebClosed);
        connect(&tcp_, &QTcpSocket::connected, this, &SocketRelay::TcpConnected);
        connect(&tcp_, &QTcpSocket::readyRead, this, [this] {
            if (web_->isValid()) web_->sendBinaryMessage(tcp_.readAll());
        });
        connect(&tcp_, &QTcpSocket::disconnected, this, &SocketRelay::TcpClosed);
        // While still connected, an error is left to the disconnected signal. A refused or failed
        // connection attempt never becomes connected, so the relay is closed here instead.
        connect(&tcp_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (tcp_.state() != QAbstractSocket::ConnectedState) TcpClosed();
        });
        tcp_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        tcp_.connectToHost(QHostAddress(address), port);
    }

private:
    // Page data that arrives while TCP is still connecting is appended to pending_, keeping its
    // order, and TcpConnected writes it out first.
    void FromWeb(const QByteArray& data) {
        if (tcp_.state() == QAbstractSocket::ConnectedState)
            tcp_.write(data);
        else
            pending_ += data;
    }
    void TcpConnected() {
        if (!pending_.isEmpty()) tcp_.write(pending_);
        pending_.clear();
    }
    void WebClosed() {
        // Closing one socket makes the other emit its close signal. The guard stops the second
        // call from closing again or calling deleteLater twice.
        if (closing_) return;
        closing_ = true;
        // Whatever the movie sent last still goes out before the close.
        if (tcp_.state() == QAbstractSocket::ConnectedState)
            tcp_.disconnectFromHost();
        else
            tcp_.abort();
        deleteLater();
    }
    // Unread TCP bytes are sent to the page before the WebSocket closes. closing_ is set first, so
    // the WebClosed that web_->close() triggers returns early.
    void TcpClosed() {
        if (closing_) return;
        closing_ = true;
        if (tcp_.bytesAvailable() > 0 && web_->isValid()) web_->sendBinaryMessage(tcp_.readAll());
        web_->close();
        deleteLater();
    }

    QWebSocket* web_;
    QTcpSocket tcp_;
    QByteArray pending_;
    // Set by whichever side closes first.
    bool closing_ = false;
};

}  // namespace

SocketProxyServer::SocketProxyServer(QObject* parent)
    : QObject(parent),
      server_(QStringLiteral("movie-socket-proxy"), QWebSocketServer::NonSecureMode),
      token_(RandomToken()) {
    connect(&server_, &QWebSocketServer::newConnection, this, &SocketProxyServer::OnNewConnection);
}

bool SocketProxyServer::Start(QString* error) {
    if (server_.isListening()) return true;
    // Port 0 lets the system choose a free port, which BaseUrl later reads through serverPort.
    // LocalHost binds the IPv4 loopback only.
    if (server_.listen(QHostAddress::LocalHost, 0)) return true;
    if (error) *error = server_.errorString();
    return false;
}

QString SocketProxyServer::BaseUrl() const {
    return QStringLiteral("ws://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(token_);
}

QUrl SocketProxyServer::ProxyUrl(const QString& host, quint16 port) const {
    // ProxyUrl("localhost", 843) appends /localhost/843, the three path parts OnNewConnection
    // expects after splitting.
    return QUrl(BaseUrl() + QStringLiteral("/%1/%2").arg(host).arg(port));
}

QString SocketProxyServer::LoopbackAddress(const QString& host) {
    const QString lower = host.toLower();
    if (lower == QLatin1String("localhost")) return QStringLiteral("127.0.0.1");
    QHostAddress address;
    if (address.setAddress(host) && address.isLoopback()) return address.toString();
    return {};
}

void SocketProxyServer::OnNewConnection() {
    // One newConnection signal can stand for several queued sockets, so the loop drains them all.
    while (QWebSocket* web = server_.nextPendingConnection()) {
        // Path: /<token>/<host>/<port>
        const QStringList parts =
            web->requestUrl().path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        bool portOk = false;
        // parts.value(2) is empty when there are fewer parts, so toUInt fails instead of indexing
        // past the end.
        const uint port = parts.value(2).toUInt(&portOk);
        const QString address = parts.size() == 3 ? LoopbackAddress(parts[1]) : QString();
        if (parts.size() != 3 || parts[0] != token_ || !portOk || port == 0 || port > 65535 ||
            address.isEmpty()) {
            // The path carries the proxy's token: it is not logged.
            orblib::Log(orblib::kLogError,
                        u"movie socket refused: not a loopback endpoint of this proxy");
            // A refused socket is closed with a policy code and deleted later, because it may
            // still emit signals during the close.
            web->close(QWebSocketProtocol::CloseCodePolicyViolated);
            web->deleteLater();
            continue;
        }
        (new SocketRelay(web, address, quint16(port)))->setParent(this);
    }
}

}  // namespace launcher
