// The game window's own start-up: from the factory call (the dialog made over a
// packaged skin) to its frame painted, without a game frame movie. The Flash control
// is created as usual; the engine is warmed by a first window, as the program warms
// it before the game starts.
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPaintEvent>

#include "GameWindowFixture.h"
#include "LauncherTestSupport.h"
#include "game/CGameDialog.h"
#include "support/ScriptedMessageBoxes.h"
#include "web/WebSchemes.h"

namespace {

class PaintWatcher : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Shows a new window and returns once its frame has been painted.
bool OpenAndPaint(gametest::GameWindowFixture& fixture) {
    std::unique_ptr<launcher::CGameDialog> dialog = fixture.MakeDialog();
    PaintWatcher watcher;
    dialog->installEventFilter(&watcher);
    dialog->show();
    QDeadlineTimer deadline(10000);
    while (!watcher.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool ok = watcher.painted && dialog->Initialized();
    dialog->hide();
    return ok;
}

void BM_GameWindowToFramePainted(benchmark::State& state) {
    gametest::GameWindowFixture fixture;
    testsupport::ScriptedMessageBoxes boxes;
    if (!fixture.Build({})) {
        state.SkipWithError("skin could not be built");
        return;
    }
    // The first window of the process also starts the page engine behind the Flash
    // control; it is reported apart.
    const auto started = std::chrono::steady_clock::now();
    if (!OpenAndPaint(fixture)) {
        state.SkipWithError("the window never painted");
        return;
    }
    state.counters["first_window_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    for (auto _ : state) {
        if (!OpenAndPaint(fixture)) state.SkipWithError("the window never painted");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_GameWindowToFramePainted)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    launcher::RegisterWebSchemes();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
