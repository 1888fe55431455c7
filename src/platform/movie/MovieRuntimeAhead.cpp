#include "platform/movie/MovieRuntimeAhead.h"

#include <QPointer>

#include "orblib/Log.h"
#include "platform/movie/RuffleEngine.h"
#include "platform/movie/RuffleRuntime.h"

namespace launcher {
namespace {

QPointer<RuffleRuntime>& Waiting() {
    static QPointer<RuffleRuntime> runtime;
    return runtime;
}

}  // namespace

void StartMovieRuntimeAhead() {
    if (Waiting()) return;
    if (qEnvironmentVariable("LAUNCHER_MOVIE_RUNTIME") == QLatin1String("placeholder")) return;
    QString reason;
    RuffleEngine* engine = RuffleEngine::Get(&reason);
    if (!engine) return;  // the control states why when it is created
    // A window of its own that is never shown; the control makes it its child.
    auto* runtime = new RuffleRuntime(*engine, nullptr);
    runtime->StartAhead();
    Waiting() = runtime;
    orblib::Log(orblib::kLogInfo, u"SWF engine starting ahead of its movie");
}

RuffleRuntime* TakeMovieRuntimeAhead(QWidget* parent) {
    RuffleRuntime* runtime = Waiting();
    Waiting() = nullptr;
    if (!runtime) return nullptr;
    if (!runtime->Usable()) {
        delete runtime;
        return nullptr;
    }
    runtime->setParent(parent);
    return runtime;
}

RuffleRuntime* MovieRuntimeAhead() { return Waiting(); }

void DiscardMovieRuntimeAhead() {
    delete Waiting().data();
    Waiting() = nullptr;
}

}  // namespace launcher
