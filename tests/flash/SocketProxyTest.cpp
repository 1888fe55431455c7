// The socket proxy between a page's WebSocket and a loopback TCP server, driven by
// a real WebSocket client.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include "FlashTestSupport.h"
#include "platform/movie/SocketProxyServer.h"

namespace {

// Upper bound for every wait in this file; a wait that runs out fails its assertion instead of
// hanging.
constexpr int kTimeoutMs = 5000;

// Loopback TCP server that, by default, writes back whatever an accepted connection sends; port 0
// lets the system pick a free port, read later through serverPort(). Only the latest accepted
// connection is kept in peer, and peerClosed turns true when it disconnects.
struct EchoServer {
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    bool peerClosed = false;
    bool echo = true;

    EchoServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] {
                if (echo) peer->write(peer->readAll());
            });
            QObject::connect(peer, &QTcpSocket::disconnected, [this] { peerClosed = true; });
        });
    }
};

// WebSocket client that appends every binary message to received, so a reply split over several
// messages still compares as one byte string, and notes when its connection ends.
struct Client {
    QWebSocket socket;
    QByteArray received;
    bool closed = false;
    Client() {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& data) { received += data; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
    }
};

class SocketProxy : public ::testing::Test {
protected:
    // Each test gets its own proxy, which must start before the test body runs.
    void SetUp() override { ASSERT_TRUE(proxy_.Start(nullptr)); }
    launcher::SocketProxyServer proxy_;
};

TEST_F(SocketProxy, RelaysBytesBothWaysAndClosesTheTcpSideWithTheWebSocket) {
    EchoServer echo;
    // Both host spellings must reach the same loopback server; peerClosed is reset so each pass
    // waits for its own close.
    for (const QString host : {"127.0.0.1", "localhost"}) {
        echo.peerClosed = false;
        Client client;
        client.socket.open(proxy_.ProxyUrl(host, echo.server.serverPort()));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return client.socket.state() == QAbstractSocket::ConnectedState; }, kTimeoutMs));
        // Sent at once, possibly before the TCP side is connected: held, then relayed.
        client.socket.sendBinaryMessage(QByteArray("\x04\0\0\0ping", 8));
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.received.size() >= 8; }, kTimeoutMs));
        // Both literals pass the length 8 so the embedded zero bytes are kept; the string
        // constructor alone would stop at the first zero.
        EXPECT_EQ(client.received, QByteArray("\x04\0\0\0ping", 8));
        // Closing the WebSocket must make the proxy drop its TCP connection to the server.
        client.socket.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return echo.peerClosed; }, kTimeoutMs))
            << host.toStdString();
    }
}

// The server speaks first and hangs up; the client must get "bye" before its own socket is closed.
TEST_F(SocketProxy, ServerClosingClosesTheWebSocketAfterItsLastBytes) {
    EchoServer server;
    server.echo = false;
    Client client;
    client.socket.open(proxy_.ProxyUrl("127.0.0.1", server.server.serverPort()));
    // The server can only write once the proxy's TCP connection has arrived and set peer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.peer != nullptr; }, kTimeoutMs));
    server.peer->write("bye");
    server.peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.closed; }, kTimeoutMs));
    EXPECT_EQ(client.received, "bye");
}

TEST_F(SocketProxy, RefusesAnythingButLoopbackEndpointsOfItsOwn) {
    EchoServer echo;
    const quint16 port = echo.server.serverPort();
    const QString base = proxy_.BaseUrl();
    // Overwrites the last four characters of the base URL with "0000", giving a proxy address the
    // proxy did not hand out.
    const QString wrongToken = QString(base).replace(base.size() - 4, 4, "0000");
    // Refused: two hosts that are not loopback, port 0, a port above 65535, a path without a port,
    // and a loopback endpoint under the altered base.
    const QUrl refused[] = {
        proxy_.ProxyUrl("10.1.2.3", port),
        proxy_.ProxyUrl("example.com", port),
        QUrl(base + QStringLiteral("/127.0.0.1/0")),
        QUrl(base + QStringLiteral("/127.0.0.1/70000")),
        QUrl(base + QStringLiteral("/127.0.0.1")),
        QUrl(wrongToken + QStringLiteral("/127.0.0.1/%1").arg(port)),
    };
    for (const QUrl& url : refused) {
        Client client;
        client.socket.open(url);
        // A refused request must end with the WebSocket closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.closed; }, kTimeoutMs))
            << url.toString().toStdString();
    }
    // No refused request may have made the proxy open a TCP connection, not even those naming the
    // echo server's real port.
    EXPECT_EQ(echo.peer, nullptr);
}

TEST(SocketProxyAddress, OnlyLoopbackHostsResolve) {
    using launcher::SocketProxyServer;
    EXPECT_EQ(SocketProxyServer::LoopbackAddress("localhost"), "127.0.0.1");
    EXPECT_EQ(SocketProxyServer::LoopbackAddress("LOCALHOST"), "127.0.0.1");
    EXPECT_EQ(SocketProxyServer::LoopbackAddress("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(SocketProxyServer::LoopbackAddress("127.5.6.7"), "127.5.6.7");
    EXPECT_EQ(SocketProxyServer::LoopbackAddress("::1"), "::1");
    // Hosts that only start or end like a loopback name, the empty host and the any-address host
    // must all yield an empty result.
    for (const char* host :
         {"", "0.0.0.0", "10.0.0.1", "example.com", "localhost.evil", "127.0.0.1.evil"})
        EXPECT_TRUE(SocketProxyServer::LoopbackAddress(host).isEmpty()) << host;
}

}  // namespace
