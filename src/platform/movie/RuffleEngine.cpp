#include "platform/movie/RuffleEngine.h"

#include <QApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "platform/movie/MovieHttpServer.h"
#include "platform/movie/RuffleDirectory.h"
#include "platform/movie/SocketProxyServer.h"

namespace launcher {

RuffleEngine* RuffleEngine::Get(QString* reason) {
    static RuffleEngine* engine = nullptr;
    static QString failure;
    if (engine) return engine;
    if (!failure.isEmpty()) {
        if (reason) *reason = failure;
        return nullptr;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (reason) *reason = QStringLiteral("no widget application");
        return nullptr;
    }

    QString why;
    const QString directory = FindRuffleDirectory(&why);
    if (directory.isEmpty()) {
        failure = why;
        if (reason) *reason = failure;
        return nullptr;
    }
    auto* app = QCoreApplication::instance();
    auto* http = new MovieHttpServer(directory, app);
    auto* sockets = new SocketProxyServer(app);
    if (!http->Start(&why) || !sockets->Start(&why)) {
        failure = QStringLiteral("SWF engine servers cannot listen: %1").arg(why);
        delete http;
        delete sockets;
        if (reason) *reason = failure;
        return nullptr;
    }

    // No storage name: an off-the-record profile that keeps its cache in memory.
    auto* profile = new QWebEngineProfile(app);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    QObject::connect(app, &QObject::destroyed, [] {
        delete engine;
        engine = nullptr;
    });
    engine = new RuffleEngine();
    engine->directory_ = directory;
    engine->profile_ = profile;
    engine->http_ = http;
    engine->sockets_ = sockets;
    return engine;
}

}  // namespace launcher
