// Run: build/bench/flash/flash_bench (offscreen WebEngine settings are the defaults
// below; the environment may override them).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWidget>

#include "game/CShockwaveFlash.h"
#include "game/LoadMovieFromMemory.h"
#include "platform/movie/MovieRuntimeAhead.h"
#include "platform/movie/RuffleEngine.h"
#include "platform/movie/RuffleRuntime.h"
#include "platform/movie/SocketProxyServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A blocking echo server on its own thread, so that only the client side and the
// proxy share the UI event loop.
class EchoThread {
public:
    // Binding port 0 lets the kernel choose a free port, which getsockname then reads back.
    EchoThread() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int peer = accept(listener_, nullptr, nullptr);
                if (peer < 0) return;
                // Each accepted connection gets its own detached thread that writes back whatever
                // it reads until the peer closes.
                std::thread([peer] {
                    int one = 1;
                    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    char buffer[65536];
                    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;)
                        if (write(peer, buffer, size_t(n)) != n) break;
                    close(peer);
                }).detach();
            }
        });
    }
    ~EchoThread() {
        // Shutting the listener down makes the blocked accept fail, so the accepting thread
        // returns and can be joined.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    quint16 Port() const { return port_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

// Runs the Qt event loop, waiting up to 5 ms for events on each pass, until done() holds; returns
// false once timeoutMs have passed first.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Takes the samples by value, so sorting leaves the caller's vector untouched; with 2000 samples
// the median is index 1000 and p90 index 1800.
void ReportPercentiles(benchmark::State& state, std::vector<double> micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
}

// The explicit length of 8 keeps the embedded NUL bytes, which a constructor taking only the
// literal would stop at.
const QByteArray kFrame("\x04\0\0\0ping", 8);

// Times each iteration's send() until received() holds.
void TimeRoundTrips(benchmark::State& state, const std::function<void()>& send,
                    const std::function<bool()>& received) {
    std::vector<double> micros;
    for (auto _ : state) {
        // The measured time includes the send itself and every event-loop pass until the answer
        // arrives.
        const auto start = Clock::now();
        send();
        PumpUntil(received, 5000);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        micros.push_back(elapsed.count() * 1e6);
    }
    ReportPercentiles(state, micros);
}

// Baseline: the client talks straight to the echo server over TCP, with no proxy in between.
void BM_SocketRoundTripDirect(benchmark::State& state) {
    EchoThread echo;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, echo.Port());
    if (!client.waitForConnected(5000)) return state.SkipWithError("no connection");
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray got;
    TimeRoundTrips(
        state,
        [&] {
            got.clear();
            client.write(kFrame);
        },
        [&] {
            // The echo can arrive in several pieces, so reads accumulate until the whole frame is
            // back.
            got += client.readAll();
            return got.size() >= kFrame.size();
        });
}
BENCHMARK(BM_SocketRoundTripDirect)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// The same round trip through the socket proxy: a WebSocket to the proxy, which forwards to the
// echo server.
void BM_SocketRoundTripProxy(benchmark::State& state) {
    EchoThread echo;
    launcher::SocketProxyServer proxy;
    if (!proxy.Start(nullptr)) return state.SkipWithError("proxy cannot listen");
    QWebSocket client;
    QByteArray got;
    QObject::connect(&client, &QWebSocket::binaryMessageReceived,
                     [&](const QByteArray& d) { got += d; });
    // The proxy URL names the echo server's host and port as the target.
    client.open(proxy.ProxyUrl("127.0.0.1", echo.Port()));
    if (!PumpUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000))
        return state.SkipWithError("no connection");
    TimeRoundTrips(
        state,
        [&] {
            got.clear();
            client.sendBinaryMessage(kFrame);
        },
        [&] { return got.size() >= kFrame.size(); });
}
BENCHMARK(BM_SocketRoundTripProxy)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

QByteArray TestMovie() {
    QFile file(QStringLiteral(LAUNCHER_TEST_MOVIE_DIR "/ClientMovie.swf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A game-window-like dialog with one control; a runtime started ahead is taken over.
struct GameControl {
    // The dialog member is declared before the control, so it exists when Create takes its address
    // and outlives the control on destruction.
    GameControl() {
        dialog.resize(320, 240);
        dialog.show();
        flash.Create("", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                     QRect(0, 0, 320, 240), &dialog, 170);
        QObject::connect(&flash, &CShockwaveFlash::FlashCall, [this] { called = true; });
    }
    // Seconds from LoadMovieFromMemory to the movie's first ExternalInterface call.
    std::optional<double> LoadToFirstCall(const QByteArray& movie) {
        const auto start = Clock::now();
        LoadMovieFromMemory(&flash, movie.constData(), std::uint32_t(movie.size()));
        // Waits up to two minutes for the first FlashCall signal; no call in that time gives
        // nullopt.
        if (!PumpUntil([this] { return called; }, 120000)) return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    QWidget dialog;
    CShockwaveFlash flash;
    bool called = false;
};

// From LoadMovieFromMemory to the movie's first ExternalInterface call, each time in a
// fresh control (the engine's servers and profile are shared, as in the program).
// Started ahead, the control takes over a runtime whose page has compiled the engine
// (not timed): what the player waits for once the loading window closes.
void LoadToFirstCall(benchmark::State& state, bool startedAhead) {
    const QByteArray movie = TestMovie();
    if (movie.isEmpty()) return state.SkipWithError("test movie missing");
    if (!launcher::RuffleEngine::Get(nullptr))
        return state.SkipWithError("SWF engine not installed");
    std::vector<double> micros;
    for (auto _ : state) {
        launcher::RuffleRuntime* ahead = nullptr;
        if (startedAhead) {
            launcher::StartMovieRuntimeAhead();
            ahead = launcher::MovieRuntimeAhead();
            // The warm-up wait is not timed; a runtime that never warms up stops the benchmark.
            if (!ahead || !PumpUntil([&] { return ahead->WarmedUp(); }, 120000))
                return state.SkipWithError("the runtime started ahead never got ready");
        }
        GameControl control;
        // The fresh control must have taken over the runtime started ahead, or the figure would
        // not measure that path.
        if (startedAhead && control.flash.Runtime() != ahead)
            return state.SkipWithError("not taken over");
        const auto seconds = control.LoadToFirstCall(movie);
        if (!seconds) return state.SkipWithError("no call");
        state.SetIterationTime(*seconds);
        micros.push_back(*seconds * 1e6);
    }
    // Without a runtime started ahead, the first control also starts the browser engine.
    if (!startedAhead && !micros.empty()) state.counters["first_us"] = micros.front();
    ReportPercentiles(state, micros);
}

void BM_LoadToFirstCall(benchmark::State& state) { LoadToFirstCall(state, false); }
void BM_LoadToFirstCallStartedAhead(benchmark::State& state) { LoadToFirstCall(state, true); }
BENCHMARK(BM_LoadToFirstCall)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadToFirstCallStartedAhead)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// A direct start: a fresh process that starts the engine ahead first thing (as the
// program does when the configuration names the game), then creates the game's control
// and loads the movie. Timed from starting the process to the movie's first call, with
// the engine's disk cache empty (the first run ever) or filled by an earlier run.
constexpr char kDirectStartSwitch[] = "--direct-start-child";

int RunDirectStartChild() {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The engine is started ahead before the control exists, as in a direct start, and the child's
    // clock runs from its own start.
    launcher::StartMovieRuntimeAhead();
    GameControl control;
    if (!control.LoadToFirstCall(TestMovie())) return 1;
    std::printf("first-call-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
    // Standard output is a pipe to the parent, so it is flushed for the report to reach the parent
    // before the child exits.
    std::fflush(stdout);
    return 0;
}

// Runs one child; the figure is the wall time from starting it to its report.
std::optional<double> TimeDirectStart(const QString& cacheSetting) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LAUNCHER_ENGINE_CACHE", cacheSetting);
    child.setProcessEnvironment(environment);
    const auto start = Clock::now();
    // The benchmark relaunches its own binary with the child switch, so the time includes process
    // start-up.
    child.start(QCoreApplication::applicationFilePath(), {kDirectStartSwitch});
    std::optional<double> seconds;
    QByteArray output;
    // Each wait allows up to two minutes for more output; the time is taken as soon as the report
    // line has been seen.
    while (child.waitForReadyRead(120000)) {
        output += child.readAllStandardOutput();
        if (output.contains("first-call-ms")) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    // The child gets 30 seconds to exit and is killed after that.
    if (!child.waitForFinished(30000)) child.kill();
    return seconds;
}

enum class EngineCache { kMemoryOnly, kColdDisk, kWarmDisk };

void DirectStart(benchmark::State& state, EngineCache cache) {
    if (TestMovie().isEmpty()) return state.SkipWithError("test movie missing");
    QTemporaryDir keptCache;
    // For a warm cache one untimed run first fills keptCache, which every timed run then reuses.
    if (cache == EngineCache::kWarmDisk && !TimeDirectStart(keptCache.path()))
        return state.SkipWithError("the first run failed");
    std::vector<double> micros;
    for (auto _ : state) {
        QTemporaryDir freshCache;
        // "off" keeps the engine cache in memory; the cold case gets an empty directory per
        // iteration, the warm case the directory filled earlier.
        const QString setting = cache == EngineCache::kMemoryOnly ? QStringLiteral("off")
                                : cache == EngineCache::kWarmDisk ? keptCache.path()
                                                                  : freshCache.path();
        const auto seconds = TimeDirectStart(setting);
        if (!seconds) return state.SkipWithError("the child never reported a call");
        state.SetIterationTime(*seconds);
        micros.push_back(*seconds * 1e6);
    }
    ReportPercentiles(state, micros);
}

// The program's own profile keeps nothing on disk; the engine's disk cache
// (LAUNCHER_ENGINE_CACHE) is measured empty and filled by an earlier run.
void BM_DirectStartMemoryOnly(benchmark::State& state) {
    DirectStart(state, EngineCache::kMemoryOnly);
}
void BM_DirectStartColdDiskCache(benchmark::State& state) {
    DirectStart(state, EngineCache::kColdDisk);
}
void BM_DirectStartWarmDiskCache(benchmark::State& state) {
    DirectStart(state, EngineCache::kWarmDisk);
}
BENCHMARK(BM_DirectStartMemoryOnly)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectStartColdDiskCache)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectStartWarmDiskCache)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Round trips of the movie's own socket: movie -> engine -> proxy -> TCP echo and
// back, timed by the movie over 200 rounds.
void BM_MovieSocketRoundTrip(benchmark::State& state) {
    const QByteArray movie = TestMovie();
    if (movie.isEmpty()) return state.SkipWithError("test movie missing");
    if (!launcher::RuffleEngine::Get(nullptr))
        return state.SkipWithError("SWF engine not installed");
    EchoThread echo;
    constexpr int kRounds = 200;
    for (auto _ : state) {
        QWidget dialog;
        dialog.resize(320, 240);
        dialog.show();
        CShockwaveFlash flash;
        flash.Create("", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                     QRect(0, 0, 320, 240), &dialog, 170);
        // The movie reads the echo server's address and the number of rounds from these variables.
        flash.SetFlashVars(QStringLiteral("socketHost=127.0.0.1&socketPort=%1&socketRounds=%2")
                               .arg(echo.Port())
                               .arg(kRounds));
        flash.SetSocketPorts(echo.Port(), echo.Port());
        double totalMs = -1;
        // The handler looks for the tag naming the round count and reads the number after it up to
        // the next '<' as the total milliseconds; totalMs stays -1 until then.
        QObject::connect(&flash, &CShockwaveFlash::FlashCall, [&](const QString& request) {
            static const QString kTag =
                QStringLiteral("<string>socket-rounds</string><string>%1</string><string>")
                    .arg(kRounds);
            const qsizetype at = request.indexOf(kTag);
            if (at >= 0) totalMs = request.mid(at + kTag.size()).section('<', 0, 0).toDouble();
        });
        LoadMovieFromMemory(&flash, movie.constData(), std::uint32_t(movie.size()));
        if (!PumpUntil([&] { return totalMs >= 0; }, 180000))
            return state.SkipWithError("no report");
        // The movie's total over 200 rounds becomes the time of one round, in seconds.
        state.SetIterationTime(totalMs / 1000.0 / kRounds);
        state.counters["round_trip_ms"] = totalMs / kRounds;
    }
}
BENCHMARK(BM_MovieSocketRoundTrip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // These defaults are set only where the environment leaves them empty, and before the
    // application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // This attribute has to be set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Child mode runs the direct-start child and returns before any benchmark is registered or
    // run.
    if (argc == 2 && std::strcmp(argv[1], kDirectStartSwitch) == 0) return RunDirectStartChild();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
