#pragma once
// What every engine-backed control of the process shares: the engine's files, the
// loopback HTTP server, the socket proxy and the browser profile. The profile may keep
// the engine's files and their compiled code in a disk cache under the user's cache
// folder; movies and host pages are never stored (they are served "no-store"), and
// the pages' own storage lives in a private folder that goes with the process.
#include <memory>
#include <optional>

#include <QString>

#include "platform/movie/RuffleFiles.h"

class QTemporaryDir;
class QWebEngineProfile;

namespace launcher {

class MovieHttpServer;
class SocketProxyServer;

// The disk cache of the engine's files for one engine version under a user's cache
// folder; empty when disabled. LAUNCHER_ENGINE_CACHE=off disables it, any other
// value replaces the user's cache folder.
QString EngineCacheFolder(const QString& userCacheFolder, const QString& setting,
                          const QString& engineVersion);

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
