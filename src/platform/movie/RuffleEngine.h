#pragma once
// What every engine-backed control of the process shares: the engine's files, the
// loopback HTTP server, the socket proxy and the browser profile: memory-only (no disk
// cache, so movie bytes never reach the disk) unless LAUNCHER_ENGINE_CACHE names a
// folder for a disk cache of the engine's files. That cache was measured (see
// docs/performance.md) and gives nothing here, since this browser engine keeps no
// compiled code for it, so it stays off by default.
#include <memory>
#include <optional>

#include <QString>

#include "platform/movie/RuffleFiles.h"

class QTemporaryDir;
class QWebEngineProfile;

namespace launcher {

class MovieHttpServer;
class SocketProxyServer;

// The disk cache of the engine's files for one engine version below the folder the
// setting (LAUNCHER_ENGINE_CACHE) names; empty when the setting is empty or "off".
QString EngineCacheFolder(const QString& setting, const QString& engineVersion);

class RuffleEngine {
public:
    // The process's engine, started on first use; nullptr when it cannot run, with
    // the reason. Needs a QApplication.
    static RuffleEngine* Get(QString* reason);
    ~RuffleEngine();

    QWebEngineProfile* Profile() const { return profile_; }
    MovieHttpServer& Http() const { return *http_; }
    SocketProxyServer& Sockets() const { return *sockets_; }
    const RuffleFiles& Files() const { return *files_; }
    // The disk cache folder of the engine's files; empty when there is none.
    QString DiskCache() const { return diskCache_; }

private:
    RuffleEngine() = default;

    std::optional<RuffleFiles> files_;
    QString diskCache_;
    std::unique_ptr<QTemporaryDir> pageStorage_;
    QWebEngineProfile* profile_ = nullptr;
    MovieHttpServer* http_ = nullptr;
    SocketProxyServer* sockets_ = nullptr;
};

}  // namespace launcher
