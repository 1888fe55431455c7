#pragma once
// What plays a movie inside the Flash control's window. The control talks only to
// this interface; the SWF engine and the placeholder implement it.
#include <optional>

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "platform/movie/ComStream.h"

namespace launcher {

class MovieRuntime : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Short name for logs: "swf-engine" or "placeholder".
    virtual QString RuntimeName() const = 0;

    // Movie variables handed to the movie at load (the control's FlashVars); must be
    // set before Load.
    virtual void SetFlashVars(const QString& flashVars) = 0;

    // The loopback ports (first to last) the movie's sockets may connect to; none
    // unless set. Must be set before Load.
    virtual void SetSocketPorts(quint16 first, quint16 last) { (void)first, (void)last; }

    // Reads the whole movie from the stream (magic, length, bytes); the stream is
    // not used afterwards. False when the stream does not hold a movie.
    virtual bool Load(com::IStream& stream) = 0;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;

    // Calls a function the movie registered; the request is invoke XML. The reply is
    // the return value as XML; nothing when the movie has no such function.
    virtual std::optional<QString> CallFunction(const QString& request) = 0;

    // The bytes of the loaded movie (kept so that another runtime can take over).
    virtual QByteArray Movie() const = 0;

signals:
    void FSCommand(const QString& command, const QString& args);
    void FlashCall(const QString& request);
    // The runtime could not start the movie after Load returned (engine failure).
    void StartFailed(const QString& reason);
};

}  // namespace launcher
