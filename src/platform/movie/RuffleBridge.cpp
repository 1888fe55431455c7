#include "platform/movie/RuffleBridge.h"

#include "platform/movie/RuffleRuntime.h"

namespace launcher {

// Page messages arrive inside a task of the browser engine, where a nested event
// loop does not run further engine tasks. Owners may call back into the movie from
// their event handlers (which waits in a nested loop), so every message is
// delivered a moment later from the plain event loop, in the order it came.
void RuffleBridge::pageReady() {
    QMetaObject::invokeMethod(
        &runtime_, [runtime = &runtime_] { runtime->OnPageReady(); }, Qt::QueuedConnection);
}

void RuffleBridge::warmedUp() {
    QMetaObject::invokeMethod(
        &runtime_, [runtime = &runtime_] { runtime->OnWarmedUp(); }, Qt::QueuedConnection);
}

void RuffleBridge::started() {
    QMetaObject::invokeMethod(
        &runtime_, [runtime = &runtime_] { runtime->OnStarted(); }, Qt::QueuedConnection);
}

void RuffleBridge::failed(const QString& reason) {
    QMetaObject::invokeMethod(
        &runtime_, [runtime = &runtime_, reason] { runtime->OnFailed(reason); },
        Qt::QueuedConnection);
}

void RuffleBridge::flashCall(const QString& name, const QString& argumentsJson) {
    QMetaObject::invokeMethod(
        &runtime_,
        [runtime = &runtime_, name, argumentsJson] { runtime->OnFlashCall(name, argumentsJson); },
        Qt::QueuedConnection);
}

void RuffleBridge::fsCommand(const QString& command, const QString& args) {
    QMetaObject::invokeMethod(
        &runtime_, [runtime = &runtime_, command, args] { emit runtime->FSCommand(command, args); },
        Qt::QueuedConnection);
}

}  // namespace launcher
