/*
 * Builds the engine state that the process shares, once. It locates the engine files, starts the
 * HTTP server and the socket proxy as children of the application, and creates a browser profile
 * set up for movie pages. Get caches the engine in a function-local static. It also caches the
 * first failure of the file lookup or the server start, so later calls return that reason without
 * retrying. MakeProfile picks either a named disk-cache profile with temporary page storage or an
 * off-the-record in-memory profile. Get clears diskCache_ when the second was taken. The engine is
 * deleted when the application object is destroyed.
 */
#include "platform/movie/RuffleEngine.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "orblib/Log.h"
#include "platform/movie/MovieHttpServer.h"
#include "platform/movie/SocketProxyServer.h"

namespace launcher {
namespace {

// A profile whose pages keep nothing beyond the process. With a disk cache folder it
// is a named profile (the browser engine keeps a disk cache only for those);
// the pages' storage (cookies, local storage of movies) then goes to a private
// temporary folder, preferably in the runtime folder, which is memory on most systems.
QWebEngineProfile* MakeProfile(const QString& diskCache, std::unique_ptr<QTemporaryDir>& storage,
                               QObject* parent) {
    // If the cache folder cannot be created, the memory-only profile below is used.
    if (!diskCache.isEmpty() && QDir().mkpath(diskCache)) {
        QString runtimeRoot = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // Without a runtime location, the system temporary folder holds the page storage.
        if (runtimeRoot.isEmpty()) runtimeRoot = QDir::tempPath();
        storage =
            std::make_unique<QTemporaryDir>(runtimeRoot + QStringLiteral("/launcher-pages-XXXXXX"));
        if (storage->isValid()) {
            auto* profile = new QWebEngineProfile(QStringLiteral("swf-engine"), parent);
            profile->setPersistentStoragePath(storage->path());
            profile->setCachePath(diskCache);
            profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
            profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
            return profile;
        }
        // Resetting storage signals the fallback to Get, which then clears diskCache_.
        storage.reset();
    }
    // No storage name: an off-the-record profile that keeps its cache in memory.
    auto* profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    return profile;
}

}  // namespace

QString EngineCacheFolder(const QString& setting, const QString& engineVersion) {
    // For example, setting "/var/cache" and version "0.6.0" give
    // "/var/cache/launcher-swf-engine/0.6.0", so each engine version gets its own cache.
    if (setting.isEmpty() || setting == QLatin1String("off")) return {};
    return QDir(setting).filePath(QStringLiteral("launcher-swf-engine/") + engineVersion);
}

RuffleEngine::~RuffleEngine() = default;

RuffleEngine* RuffleEngine::Get(QString* reason) {
    static RuffleEngine* engine = nullptr;
    static QString failure;
    if (engine) return engine;
    // A recorded failure is final for the process; the missing-application case below is not
    // recorded.
    if (!failure.isEmpty()) {
        if (reason) *reason = failure;
        return nullptr;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (reason) *reason = QStringLiteral("no widget application");
        return nullptr;
    }

    QString why;
    auto files = RuffleFiles::Find(&why);
    if (!files) {
        failure = why;
        if (reason) *reason = failure;
        return nullptr;
    }
    auto* app = QCoreApplication::instance();
    auto* http = new MovieHttpServer(files, app);
    auto* sockets = new SocketProxyServer(app);
    // If the HTTP server fails, the proxy is never started, and why holds the HTTP server's
    // message. Neither server has been handed over yet, so both are deleted here.
    if (!http->Start(&why) || !sockets->Start(&why)) {
        failure = QStringLiteral("SWF engine servers cannot listen: %1").arg(why);
        delete http;
        delete sockets;
        if (reason) *reason = failure;
        return nullptr;
    }

    auto* created = new RuffleEngine();
    created->files_ = std::move(files);
    created->diskCache_ = EngineCacheFolder(qEnvironmentVariable("LAUNCHER_ENGINE_CACHE"),
                                            created->files_->Version());
    QWebEngineProfile* profile = MakeProfile(created->diskCache_, created->pageStorage_, app);
    // When MakeProfile fell back to memory, DiskCache() and the log below report the cache as off.
    if (!created->pageStorage_) created->diskCache_.clear();
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    created->profile_ = profile;
    created->http_ = http;
    created->sockets_ = sockets;

    orblib::Log(orblib::kLogInfo, u"SWF engine %hs %hs, disk cache %hs",
                created->files_->Version().toUtf8().constData(),
                created->files_->Describe().toUtf8().constData(),
                created->diskCache_.isEmpty() ? "off" : created->diskCache_.toUtf8().constData());

    // The capture-less lambda reaches the static engine directly. The servers and the profile are
    // children of the application and are deleted by Qt, not by ~RuffleEngine.
    QObject::connect(app, &QObject::destroyed, [] {
        delete engine;
        engine = nullptr;
    });
    // The engine is published only after it is fully set up, so no caller sees a half-built one.
    engine = created;
    return engine;
}

}  // namespace launcher
