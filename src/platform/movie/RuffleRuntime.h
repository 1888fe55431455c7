#pragma once
// The movie runtime on the SWF engine: a web view that is the control's window,
// showing the runtime's host page, which runs the engine on the movie.
#include <memory>

#include <QJsonObject>
#include <QPointer>

#include <vector>

#include "platform/movie/InvokeXml.h"
#include "platform/movie/MovieRuntime.h"

class QWebEngineView;
class QWebChannel;
class QTimer;

namespace launcher {

class RuffleEngine;

class RuffleRuntime : public MovieRuntime {
    Q_OBJECT

public:
    // Use Create: the engine may be unable to run.
    RuffleRuntime(RuffleEngine& engine, QWidget* parent);
    ~RuffleRuntime() override;

    QString RuntimeName() const override { return QStringLiteral("swf-engine"); }
    void SetFlashVars(const QString& flashVars) override { flashVars_ = flashVars; }
    void SetSocketPorts(quint16 first, quint16 last) override;
    bool Load(com::IStream& stream) override;
    void Play() override;
    void Stop() override;
    bool IsPlaying() const override { return playing_; }
    std::optional<QString> CallFunction(const QString& request) override;
    QByteArray Movie() const override { return movie_; }

    // Loads the host page and lets the engine fetch and compile its code before there
    // is a movie; a later Load only hands the movie to that page. Once only, before Load.
    void StartAhead();
    // True once a page started ahead has the engine compiled and ready.
    bool WarmedUp() const { return warmedUp_; }
    // False once the page failed (the runtime can then play no movie).
    bool Usable() const { return !failed_; }

    // True once the engine has started the movie.
    bool Started() const { return started_; }
    QWebEngineView* View() const { return view_; }

    // How long the engine may take to start a movie before the runtime gives up.
    static constexpr int kStartTimeoutMs = 30000;
    // How long a call into the movie may take.
    static constexpr int kCallTimeoutMs = 5000;
    // How long a call made before the movie started waits for its function.
    static constexpr int kEarlyCallWaitMs = 15000;

signals:
    void MovieStarted();
    void WarmUpDone();

private:
    friend class RuffleBridge;
    void OnPageReady();
    void OnWarmedUp();
    void SendMovieToPage();
    void OnStarted();
    void OnFailed(const QString& reason);
    void OnFlashCall(const QString& name, const QString& argumentsJson);
    void RunScript(const QString& script);

    RuffleEngine& engine_;
    QWebEngineView* view_ = nullptr;
    QWebChannel* channel_ = nullptr;
    QTimer* startTimer_ = nullptr;
    QString flashVars_;
    std::vector<InvokeRequest> earlyCalls_;
    quint16 firstSocketPort_ = 1;
    quint16 lastSocketPort_ = 0;  // an empty range: no socket endpoints
    QByteArray movie_;
    QString moviePath_;
    QString pagePath_;
    QString warmUpPath_;
    QString failure_;
    QJsonObject pendingMovie_;  // for a page started ahead, until it is ready
    bool aheadOfMovie_ = false;
    bool pageReady_ = false;
    bool warmedUp_ = false;
    bool loaded_ = false;
    bool playing_ = false;
    bool started_ = false;
    bool failed_ = false;
};

}  // namespace launcher
