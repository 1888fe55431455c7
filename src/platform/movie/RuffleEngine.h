#pragma once
// What every engine-backed control of the process shares: the engine's files, the
// loopback HTTP server, the socket proxy and a memory-only browser profile (no disk
// cache, so movie bytes never reach the disk).
#include <QString>

class QWebEngineProfile;

namespace launcher {

class MovieHttpServer;
class SocketProxyServer;

class RuffleEngine {
public:
    // The process's engine, started on first use; nullptr when it cannot run, with
    // the reason. Needs a QApplication.
    static RuffleEngine* Get(QString* reason);

    QWebEngineProfile* Profile() const { return profile_; }
    MovieHttpServer& Http() const { return *http_; }
    SocketProxyServer& Sockets() const { return *sockets_; }
    QString Directory() const { return directory_; }

private:
    RuffleEngine() = default;

    QString directory_;
    QWebEngineProfile* profile_ = nullptr;
    MovieHttpServer* http_ = nullptr;
    SocketProxyServer* sockets_ = nullptr;
};

}  // namespace launcher
