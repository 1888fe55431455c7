/*
 * Tests the HTTP server that gives the movie engine its files and its published documents. Answer
 * computes a response for a method and a path without any socket. Start binds the server to
 * loopback for the same answers over TCP. Engine files come from one folder under "/ruffle/".
 * Published documents live in memory under a path returned by Publish and stop being served after
 * Withdraw. Over a socket, each connection is closed after its single answer.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "FlashTestSupport.h"

#include "platform/movie/MovieHttpServer.h"

namespace {

using launcher::MovieHttpServer;

// secret.txt sits beside the engine folder, not inside it, so each refused request below checks
// that nothing outside that folder can be reached.
TEST(MovieHttpServer, ServesEngineFilesAndPublishedDocumentsOnly) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir("engine");
    const QString engine = root.filePath("engine");
    QFile script(QDir(engine).filePath("ruffle.js"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("// engine");
    script.close();
    QFile secret(root.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();

    MovieHttpServer server(engine);
    const QString movie = server.Publish("FWS movie", "application/x-shockwave-flash");

    auto ok = server.Answer("GET", "/ruffle/ruffle.js");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "// engine");
    EXPECT_TRUE(ok.contentType.startsWith("text/javascript"));

    auto published = server.Answer("GET", movie.toUtf8());
    EXPECT_EQ(published.status, 200);
    EXPECT_EQ(published.body, "FWS movie");
    // A query string is ignored when the published path is looked up.
    EXPECT_EQ(server.Answer("GET", movie.toUtf8() + "?x=1").status, 200);

    // Refused are plain and percent-encoded parent references, the folder itself, a dot file, a
    // file outside the folder and a well-formed but unpublished document path. Any method other
    // than GET gets 405 here.
    const struct {
        QByteArray method;
        QByteArray path;
        int status;
    } refused[] = {
        {"GET", "/ruffle/../secret.txt", 404},
        {"GET", "/ruffle/%2e%2e/secret.txt", 404},
        {"GET", "/ruffle/..%2fsecret.txt", 404},
        {"GET", "/ruffle/", 404},
        {"GET", "/ruffle/.hidden", 404},
        {"GET", "/secret.txt", 404},
        {"GET", "/d/0123456789abcdef0123456789abcdef", 404},
        {"POST", "/ruffle/ruffle.js", 405},
    };
    for (const auto& r : refused)
        EXPECT_EQ(server.Answer(r.method, r.path).status, r.status) << r.path.constData();

    // After Withdraw the same path answers 404.
    server.Withdraw(movie);
    EXPECT_EQ(server.Answer("GET", movie.toUtf8()).status, 404);
}

// Two publications get different paths, each the 3-character prefix plus 32 characters, 35 in all.
TEST(MovieHttpServer, PublishedPathsAreUnguessable) {
    MovieHttpServer server(QString{});
    const QString a = server.Publish("a", "text/plain");
    const QString b = server.Publish("b", "text/plain");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 3 + 32);
}

// Sends raw bytes to a running server and collects everything until it closes.
QByteArray Exchange(MovieHttpServer& server, const QByteArray& request) {
    // Writes the request as soon as the socket connects, then gathers reads until the server
    // disconnects, giving up after 5 seconds. The last readAll picks up bytes that arrived
    // together with the close.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.BaseUrl().port()));
    QByteArray answer;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    if (!QTest::qWaitFor([&] { return closed; }, 5000))
        ADD_FAILURE() << "the server kept the connection";
    return answer + socket.readAll();
}

// Start with no parent binds to 127.0.0.1. Content-Length 11 is the length of "movie bytes".
TEST(MovieHttpServer, AnswersOverLoopbackAndClosesEachConnection) {
    MovieHttpServer server(QString{});
    ASSERT_TRUE(server.Start(nullptr));
    EXPECT_EQ(server.BaseUrl().host(), "127.0.0.1");
    const QString movie = server.Publish("movie bytes", "application/x-shockwave-flash");

    const QByteArray get =
        Exchange(server, "GET " + movie.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(get.startsWith("HTTP/1.1 200 OK\r\n")) << get.constData();
    EXPECT_TRUE(get.contains("\r\nCache-Control: no-store\r\n")) << get.constData();
    EXPECT_TRUE(get.contains("\r\nContent-Length: 11\r\n")) << get.constData();
    EXPECT_TRUE(get.endsWith("\r\n\r\nmovie bytes")) << get.constData();

    // HEAD gets the same status line and headers, but no body after the blank line.
    const QByteArray head = Exchange(server, "HEAD " + movie.toUtf8() + " HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(head.endsWith("\r\n\r\n"));

    // A line that is no request gets a 400 answer.
    EXPECT_TRUE(Exchange(server, "nonsense\r\n\r\n").startsWith("HTTP/1.1 400 "));
    // A request head that never ends is cut off without an answer.
    EXPECT_TRUE(Exchange(server, "GET /" + QByteArray(20000, 'a')).isEmpty());
}

}  // namespace
