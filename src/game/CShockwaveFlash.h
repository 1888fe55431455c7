#pragma once
// The Flash control as its hosting dialogs see it: a child window at a rectangle,
// one movie loaded from memory, Play / Stop / IsPlaying / CallFunction, and the
// FSCommand and FlashCall events delivered to the owner on the UI thread. What
// plays the movie is a movie runtime: the SWF engine, or the placeholder when the
// engine cannot run.
#include <cstdint>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "platform/movie/ComStream.h"
#include "platform/movie/MovieRuntime.h"

class CShockwaveFlash : public QObject {
    Q_OBJECT

public:
    static constexpr std::uint32_t kStyleChild = 0x40000000u;
    static constexpr std::uint32_t kStyleVisible = 0x10000000u;

    CShockwaveFlash();
    ~CShockwaveFlash() override;

    // Creates the control window as a child of parent at rect (parent coordinates).
    // Nonzero on success; fails without a parent or when created twice.
    int Create(const QString& windowName, std::uint32_t style, const QRect& rect, QWidget* parent,
               int controlId);

    // The control window; nullptr before Create.
    QWidget* Window() const;
    launcher::MovieRuntime* Runtime() const { return runtime_; }
    int ControlId() const { return controlId_; }

    // The movie variables the movie is started with (before the movie is loaded).
    void SetFlashVars(const QString& flashVars);

    // The loopback ports (first to last) the movie's sockets may connect to, for
    // example the resource server's port range; none unless set. Before the load.
    void SetSocketPorts(quint16 first, quint16 last);

    // The persistence load: reads the whole movie from the stream. The stream is
    // not kept.
    bool LoadFromStream(launcher::com::IStream& stream);

    void Play();
    void Stop();
    bool IsPlaying() const;
    // The reply text; nothing when the movie registered no function of that name.
    std::optional<QString> CallFunction(const QString& request);

signals:
    void FSCommand(const QString& command, const QString& args);
    void FlashCall(const QString& request);

private:
    void Attach(launcher::MovieRuntime* runtime);
    void FallBackToPlaceholder(const QString& reason);

    QPointer<launcher::MovieRuntime> runtime_;
    QString flashVars_;
    quint16 firstSocketPort_ = 1;
    quint16 lastSocketPort_ = 0;
    int controlId_ = 0;
};
