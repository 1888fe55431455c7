/*
 * Picks the runtime for a new Flash control. The environment variable can force the placeholder,
 * and an engine that cannot run here yields a placeholder carrying the engine's reason. Otherwise
 * a runtime started ahead is taken over when one is usable, and a new one is built when not. Each
 * choice is logged.
 */
#include "platform/movie/MovieRuntimeFactory.h"

#include "orblib/Log.h"
#include "platform/movie/MovieRuntimeAhead.h"
#include "platform/movie/PlaceholderRuntime.h"
#include "platform/movie/RuffleEngine.h"
#include "platform/movie/RuffleRuntime.h"

namespace launcher {

MovieRuntime* CreatePlaceholderRuntime(QWidget* parent, const QString& reason) {
    orblib::Log(orblib::kLogInfo, u"Flash control uses the placeholder runtime: %hs",
                reason.toUtf8().constData());
    return new PlaceholderRuntime(parent, reason);
}

MovieRuntime* CreateMovieRuntime(QWidget* parent) {
    if (qEnvironmentVariable("LAUNCHER_MOVIE_RUNTIME") == QLatin1String("placeholder"))
        return CreatePlaceholderRuntime(parent, QStringLiteral("chosen by LAUNCHER_MOVIE_RUNTIME"));
    QString reason;
    RuffleEngine* engine = RuffleEngine::Get(&reason);
    if (!engine) return CreatePlaceholderRuntime(parent, reason);
    const QByteArray origin = engine->Files().Describe().toUtf8();
    // TakeMovieRuntimeAhead returns nullptr when none waits or the waiting one failed; either way
    // a fresh runtime follows.
    if (RuffleRuntime* ahead = TakeMovieRuntimeAhead(parent)) {
        orblib::Log(orblib::kLogInfo, u"Flash control uses the SWF engine %hs, started ahead",
                    origin.constData());
        return ahead;
    }
    orblib::Log(orblib::kLogInfo, u"Flash control uses the SWF engine %hs", origin.constData());
    return new RuffleRuntime(*engine, parent);
}

}  // namespace launcher
