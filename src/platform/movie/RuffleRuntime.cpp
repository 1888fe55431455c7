#include "platform/movie/RuffleRuntime.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "orblib/Log.h"
#include "platform/movie/InvokeXml.h"
#include "platform/movie/MovieHttpServer.h"
#include "platform/movie/MovieStreamReader.h"
#include "platform/movie/RuffleBridge.h"
#include "platform/movie/RuffleEngine.h"
#include "platform/movie/SocketProxyServer.h"

namespace launcher {
namespace {

QByteArray HostPage(const QJsonObject& settings) {
    QFile file(QStringLiteral(":/movie/movie_host.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The settings sit inside a script element: "<" is escaped so that no value
    // (movie variables come from outside) can end that element.
    QByteArray json = QJsonDocument(settings).toJson(QJsonDocument::Compact);
    json.replace("<", "\\u003c");
    return file.readAll().replace("/*SETTINGS*/null", json);
}

// The engine reports what it cannot do (a socket to a port without a proxy entry,
// a movie it cannot parse) on the page's console; warnings and errors go to the log.
class MovieHostPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                  const QString&) override {
        if (level == InfoMessageLevel) return;
        orblib::Log(level == ErrorMessageLevel ? orblib::kLogError : orblib::kLogInfo,
                    u"SWF engine: %hs", message.left(1000).toUtf8().constData());
    }
};

// The smallest movie the engine accepts: an uncompressed header (version 10, 17
// bytes), an empty stage at 24 frames per second, one frame that shows nothing.
QByteArray WarmUpMovie() {
    static const char kMovie[] =
        "FWS\x0a\x11\0\0\0"  // signature, version, length
        "\0"                 // empty stage rectangle
        "\0\x18\x01\0"       // frame rate, frame count
        "\x40\0\0\0";        // ShowFrame, End
    return QByteArray(kMovie, sizeof kMovie - 1);
}

QString JsonText(const QJsonValue& value) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

}  // namespace

RuffleRuntime::RuffleRuntime(RuffleEngine& engine, QWidget* parent)
    : MovieRuntime(parent), engine_(engine) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    view_->setPage(new MovieHostPage(engine.Profile(), view_));
    layout->addWidget(view_);

    channel_ = new QWebChannel(this);
    auto* bridge = new RuffleBridge(*this);
    bridge->setParent(this);
    channel_->registerObject(QStringLiteral("bridge"), bridge);
    view_->page()->setWebChannel(channel_);

    startTimer_ = new QTimer(this);
    startTimer_->setSingleShot(true);
    connect(startTimer_, &QTimer::timeout, this,
            [this] { OnFailed(QStringLiteral("the SWF engine did not start the movie in time")); });
    connect(view_->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) OnFailed(QStringLiteral("the host page did not load"));
    });
    connect(view_->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { OnFailed(QStringLiteral("the page process ended")); });
}

RuffleRuntime::~RuffleRuntime() {
    if (!warmUpPath_.isEmpty()) engine_.Http().Withdraw(warmUpPath_);
    if (!moviePath_.isEmpty()) engine_.Http().Withdraw(moviePath_);
    if (!pagePath_.isEmpty()) engine_.Http().Withdraw(pagePath_);
}

void RuffleRuntime::StartAhead() {
    if (aheadOfMovie_ || loaded_) return;
    aheadOfMovie_ = true;
    MovieHttpServer& http = engine_.Http();
    const QString base = http.BaseUrl().toString();
    warmUpPath_ = http.Publish(WarmUpMovie(), "application/x-shockwave-flash");
    const QJsonObject settings{
        {QStringLiteral("enginePath"), base + QStringLiteral("/ruffle/")},
        {QStringLiteral("warmUpUrl"), base + warmUpPath_},
    };
    pagePath_ = http.Publish(HostPage(settings), "text/html; charset=utf-8");
    view_->setUrl(QUrl(base + pagePath_));
}

bool RuffleRuntime::Load(com::IStream& stream) {
    if (loaded_) return false;
    auto movie = ReadMovieStream(stream);
    if (!movie) return false;
    movie_ = std::move(*movie);
    loaded_ = true;

    MovieHttpServer& http = engine_.Http();
    const QString base = http.BaseUrl().toString();
    moviePath_ = http.Publish(movie_, "application/x-shockwave-flash");
    const QJsonObject movieSettings{
        {QStringLiteral("movieUrl"), base + moviePath_},
        {QStringLiteral("flashVars"), flashVars_},
        {QStringLiteral("socketProxyBase"), engine_.Sockets().BaseUrl()},
        // The engine needs one proxy entry per host and port, and each costs start-up
        // time (tens of microseconds), so only the ports the owner named get one.
        {QStringLiteral("socketHosts"),
         QJsonArray{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}},
        {QStringLiteral("socketPorts"), QJsonArray{firstSocketPort_, lastSocketPort_}},
    };
    if (failed_) {
        // The page started ahead already failed: the owner swaps in the placeholder.
        emit StartFailed(failure_);
        return true;
    }
    startTimer_->start(kStartTimeoutMs);
    if (aheadOfMovie_) {
        pendingMovie_ = movieSettings;
        if (pageReady_) SendMovieToPage();
        return true;
    }
    const QJsonObject settings{
        {QStringLiteral("enginePath"), base + QStringLiteral("/ruffle/")},
        {QStringLiteral("movie"), movieSettings},
    };
    pagePath_ = http.Publish(HostPage(settings), "text/html; charset=utf-8");
    view_->setUrl(QUrl(base + pagePath_));
    return true;
}

void RuffleRuntime::OnPageReady() {
    pageReady_ = true;
    if (!pendingMovie_.isEmpty()) SendMovieToPage();
}

void RuffleRuntime::SendMovieToPage() {
    RunScript(
        QStringLiteral("movieHost.start(%1)")
            .arg(QString::fromUtf8(QJsonDocument(pendingMovie_).toJson(QJsonDocument::Compact))));
    pendingMovie_ = {};
}

void RuffleRuntime::OnWarmedUp() {
    if (warmedUp_) return;
    warmedUp_ = true;
    engine_.Http().Withdraw(warmUpPath_);
    orblib::Log(orblib::kLogInfo, u"SWF engine ready ahead of its movie");
    emit WarmUpDone();
}

void RuffleRuntime::SetSocketPorts(quint16 first, quint16 last) {
    firstSocketPort_ = first;
    lastSocketPort_ = last;
}

void RuffleRuntime::RunScript(const QString& script) { view_->page()->runJavaScript(script); }

void RuffleRuntime::Play() {
    playing_ = true;
    if (started_) RunScript(QStringLiteral("movieHost.play()"));
}

void RuffleRuntime::Stop() {
    playing_ = false;
    if (started_) RunScript(QStringLiteral("movieHost.stop()"));
}

void RuffleRuntime::OnStarted() {
    if (failed_ || started_) return;
    started_ = true;
    startTimer_->stop();
    if (!playing_) RunScript(QStringLiteral("movieHost.stop()"));
    for (const InvokeRequest& call : earlyCalls_) {
        RunScript(QStringLiteral("movieHost.callWhenRegistered(%1, %2, %3)")
                      .arg(JsonText(call.name), JsonText(call.arguments))
                      .arg(kEarlyCallWaitMs));
    }
    earlyCalls_.clear();
    orblib::Log(orblib::kLogInfo, u"movie started on the SWF engine");
    emit MovieStarted();
}

void RuffleRuntime::OnFailed(const QString& reason) {
    if (failed_ || started_) return;
    failed_ = true;
    failure_ = reason;
    startTimer_->stop();
    orblib::Log(orblib::kLogError, u"SWF engine cannot play the movie: %hs",
                reason.toUtf8().constData());
    // A page started ahead has no owner to tell before its movie comes; Load does.
    if (loaded_) emit StartFailed(reason);
}

void RuffleRuntime::OnFlashCall(const QString& name, const QString& argumentsJson) {
    const QJsonArray arguments = QJsonDocument::fromJson(argumentsJson.toUtf8()).array();
    emit FlashCall(BuildInvokeXml(name, arguments));
}

std::optional<QString> RuffleRuntime::CallFunction(const QString& request) {
    const auto invoke = ParseInvokeXml(request);
    if (!invoke || failed_) return std::nullopt;
    if (!started_) {
        // The Flash control ran the movie's first frame inside the load, so its owners
        // call in right after loading (the game parameters). The engine starts the movie
        // later: such calls are held and delivered, in order, once the movie has
        // registered the function. There is no reply to give yet.
        earlyCalls_.push_back(*invoke);
        return std::nullopt;
    }

    // The page answers asynchronously; the control's callers expect the reply at
    // once, so the call waits in a local event loop (events keep flowing, as they do
    // inside the control while a movie runs a callback).
    struct Reply {
        bool done = false;
        QString text;
    };
    auto reply = std::make_shared<Reply>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    const QString script = QStringLiteral("movieHost.call(%1, %2)")
                               .arg(JsonText(invoke->name), JsonText(invoke->arguments));
    view_->page()->runJavaScript(script, [reply, waiting](const QVariant& result) {
        reply->done = true;
        reply->text = result.toString();
        if (waiting) waiting->quit();
    });
    if (!reply->done) {
        QTimer::singleShot(kCallTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply->done) return std::nullopt;
    const QJsonObject answer = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    if (!answer.value(QStringLiteral("ok")).toBool()) return std::nullopt;
    return ValueToXml(answer.value(QStringLiteral("value")));
}

}  // namespace launcher
