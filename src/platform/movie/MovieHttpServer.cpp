/*
 * Serves HTTP/1.1 on the loopback interface, one request per connection. Start() listens on a port
 * the system picks, BaseUrl() builds the address from it, and Publish()/Withdraw() add and remove
 * in-memory bodies in documents_. Answer() consults those on every request, alongside the bundled
 * qwebchannel.js and the optional engine files. OnNewConnection() gathers each socket's request
 * head, hands the method, path and If-None-Match value to Answer(), then writes the response with
 * Connection: close and closes the socket.
 */
#include "platform/movie/MovieHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace launcher {
namespace {

// A head that grows beyond 16 KiB without its blank line aborts the connection.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
// A connection with no reads or writes for 15 seconds is aborted.
constexpr int kIdleTimeoutMs = 15000;
// The engine's files are public and fixed for an executable: the browser cache may
// keep them (a second control, or the next start, skips the download and can reuse the
// compiled module), and asks again with the validator once they are stale.
const QByteArray kEngineFileCaching = "max-age=86400";

QByteArray ContentTypeFor(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".js"))) return "text/javascript; charset=utf-8";
    if (fileName.endsWith(QLatin1String(".wasm"))) return "application/wasm";
    if (fileName.endsWith(QLatin1String(".map"))) return "application/json";
    return "application/octet-stream";
}

// Only the statuses Answer() produces have their own text; any other gets "Error".
QByteArray StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        default:
            return "Error";
    }
}

// The value of a header (name in lower case) of a request head, blanks trimmed.
QByteArray HeaderValue(const QByteArray& head, const QByteArray& name) {
    // Lines are split on LF alone, so trimming removes the CR; the first matching line wins.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

}  // namespace

QString RandomToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    // Each word becomes eight hex digits with leading zeros, so 0xab gives "000000ab" and the
    // token is always 32 characters.
    for (quint32 word : words) token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

MovieHttpServer::MovieHttpServer(std::optional<RuffleFiles> engineFiles, QObject* parent)
    : QObject(parent), engineFiles_(std::move(engineFiles)) {
    connect(&server_, &QTcpServer::newConnection, this, &MovieHttpServer::OnNewConnection);
}

// An empty directory means no engine files, so every /ruffle/ path answers 404.
MovieHttpServer::MovieHttpServer(const QString& engineDirectory, QObject* parent)
    : MovieHttpServer(engineDirectory.isEmpty()
                          ? std::nullopt
                          : std::optional<RuffleFiles>(RuffleFiles::FromFolder(engineDirectory)),
                      parent) {}

bool MovieHttpServer::Start(QString* error) {
    if (server_.isListening()) return true;
    // Port 0 lets the system choose a free port; calling Start() again while listening changes
    // nothing.
    if (server_.listen(QHostAddress::LocalHost, 0)) return true;
    if (error) *error = server_.errorString();
    return false;
}

QUrl MovieHttpServer::BaseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

QString MovieHttpServer::Publish(QByteArray body, QByteArray contentType) {
    const QString path = QStringLiteral("/d/") + RandomToken();
    documents_.insert(path, Document{std::move(contentType), std::move(body)});
    return path;
}

void MovieHttpServer::Withdraw(const QString& path) { documents_.remove(path); }

MovieHttpServer::Response MovieHttpServer::Answer(const QByteArray& method,
                                                  const QByteArray& rawPath,
                                                  const QByteArray& ifNoneMatch) const {
    if (method != "GET" && method != "HEAD") return {405, "text/plain", "method not allowed\n"};
    // The query is cut before percent-decoding, so "/d/abc?x=1" looks up "/d/abc". Lookup order is
    // published documents, then the bundled channel script, then engine files.
    const QString path = QUrl::fromPercentEncoding(
        rawPath.left(rawPath.indexOf('?') < 0 ? rawPath.size() : rawPath.indexOf('?')));
    if (auto it = documents_.constFind(path); it != documents_.constEnd())
        return {200, it->contentType, it->body};
    if (path == QLatin1String("/qwebchannel.js")) {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (file.open(QIODevice::ReadOnly)) return {200, ContentTypeFor(path), file.readAll()};
    }
    static const QLatin1String kEnginePrefix("/ruffle/");
    if (path.startsWith(kEnginePrefix) && engineFiles_) {
        // Only plain file names directly inside the engine's files.
        const QString name = path.mid(kEnginePrefix.size());
        if (!RuffleFiles::IsPlainName(name)) return {404, "text/plain", "not found\n"};
        const QByteArray tag = engineFiles_->EntityTag(name);
        // A browser that still holds this version gets no body: neither the read nor
        // the built-in copy's decompression is paid again.
        if (!ifNoneMatch.isEmpty() && ifNoneMatch == tag) {
            // When the tag matches but the file is gone, no branch returns and the request ends in
            // 404.
            if (engineFiles_->Has(name))
                return {304, ContentTypeFor(name), {}, kEngineFileCaching, tag};
        } else if (auto body = engineFiles_->Read(name)) {
            return {200, ContentTypeFor(name), std::move(*body), kEngineFileCaching, tag};
        }
    }
    return {404, "text/plain", "not found\n"};
}

void MovieHttpServer::OnNewConnection() {
    // Drains every pending connection, since one signal may announce several.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The timer is the socket's child, so it is deleted along with the socket.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(kIdleTimeoutMs);
        // Only a connection that stops moving is cut, not a long transfer.
        connect(socket, &QTcpSocket::bytesWritten, idle, [idle] { idle->start(kIdleTimeoutMs); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
            idle->start(kIdleTimeoutMs);
            // After the one response, further input is read and discarded so it does not pile up.
            if (socket->property("answered").toBool()) {
                socket->readAll();
                return;
            }
            // Partial heads are kept in the socket's dynamic property between readyRead calls.
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (head.size() > kMaxRequestHead)
                    socket->abort();
                else
                    socket->setProperty("head", head);
                return;
            }
            socket->setProperty("answered", true);
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            Response response =
                requestLine.size() == 3
                    ? Answer(requestLine[0], requestLine[1], HeaderValue(head, "if-none-match"))
                    : Response{400, "text/plain", "bad request\n"};
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                             StatusText(response.status) +
                             "\r\nContent-Type: " + response.contentType +
                             "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                             "\r\nCache-Control: " + response.cacheControl + "\r\n";
            if (!response.entityTag.isEmpty()) out += "ETag: " + response.entityTag + "\r\n";
            out += "Connection: close\r\n\r\n";
            // A HEAD reply keeps the Content-Length of the body it omits.
            if (requestLine.value(0) != "HEAD") out += response.body;
            socket->write(out);
            // disconnectFromHost waits for the queued bytes to be written before closing, and the
            // disconnected signal then deletes the socket.
            socket->disconnectFromHost();
        });
    }
}

}  // namespace launcher
