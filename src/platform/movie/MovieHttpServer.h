#pragma once
// The loopback HTTP server from which the engine's view fetches the engine's files,
// the host page and the movie. WebEngine cannot fetch WebAssembly from custom
// schemes or files here, hence plain HTTP on 127.0.0.1. Movies and pages live only
// in memory, under unguessable paths, and are never cached by the client.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <optional>

#include "platform/movie/RuffleFiles.h"

namespace launcher {

class MovieHttpServer : public QObject {
    Q_OBJECT

public:
    // The engine's files are served under /ruffle/ (none without them).
    explicit MovieHttpServer(std::optional<RuffleFiles> engineFiles, QObject* parent = nullptr);
    explicit MovieHttpServer(const QString& engineDirectory, QObject* parent = nullptr);

    bool Start(QString* error);
    QUrl BaseUrl() const;

    // Serves body at a fresh random path until withdrawn; returns that path.
    QString Publish(QByteArray body, QByteArray contentType);
    void Withdraw(const QString& path);

    struct Response {
        int status = 404;
        QByteArray contentType;
        QByteArray body;
        QByteArray cacheControl = "no-store";
        QByteArray entityTag = {};  // engine files only
    };
    // The answer to one request line's method and path, given the request's
    // If-None-Match value (also used by tests).
    Response Answer(const QByteArray& method, const QByteArray& path,
                    const QByteArray& ifNoneMatch = {}) const;

private:
    void OnNewConnection();

    std::optional<RuffleFiles> engineFiles_;
    QTcpServer server_;
    struct Document {
        QByteArray contentType;
        QByteArray body;
    };
    QHash<QString, Document> documents_;
};

// 128 random bits as 32 hex digits.
QString RandomToken();

}  // namespace launcher
