/*
 * Wraps one movie runtime widget made by the runtime factory. Flash vars and socket ports are
 * stored here and pushed to whichever runtime is attached, so they can be set before or after
 * Create. Once Create has attached a runtime, the other methods forward to it; without one they do
 * nothing or return false or empty. When the runtime reports a start failure, a placeholder
 * runtime takes its place and Attach reconnects the signals to it.
 */
#include "game/CShockwaveFlash.h"

#include <QWidget>

#include "platform/movie/MovieRuntime.h"
#include "platform/movie/MovieRuntimeFactory.h"
#include "platform/movie/PlaceholderRuntime.h"

CShockwaveFlash::CShockwaveFlash() = default;

CShockwaveFlash::~CShockwaveFlash() { delete runtime_.data(); }

int CShockwaveFlash::Create(const QString& windowName, std::uint32_t style, const QRect& rect,
                            QWidget* parent, int controlId) {
    // Returns 0 without a parent or when a runtime already exists, so a second Create leaves the
    // first runtime in place.
    if (!parent || runtime_) return 0;
    controlId_ = controlId;
    launcher::MovieRuntime* runtime = launcher::CreateMovieRuntime(parent);
    runtime->setWindowTitle(windowName);
    runtime->setObjectName(QStringLiteral("flash%1").arg(controlId));
    runtime->setGeometry(rect);
    Attach(runtime);
    // Only the kStyleVisible bit of style is read here.
    runtime->setVisible(style & kStyleVisible);
    return 1;
}

QWidget* CShockwaveFlash::Window() const { return runtime_.data(); }

void CShockwaveFlash::Attach(launcher::MovieRuntime* runtime) {
    runtime_ = runtime;
    // Applying the stored values here carries them over to a placeholder created after a start
    // failure.
    runtime->SetFlashVars(flashVars_);
    runtime->SetSocketPorts(firstSocketPort_, lastSocketPort_);
    connect(runtime, &launcher::MovieRuntime::FSCommand, this, &CShockwaveFlash::FSCommand);
    connect(runtime, &launcher::MovieRuntime::FlashCall, this, &CShockwaveFlash::FlashCall);
    // Queued, so the swap runs from the event loop after the failing runtime's emitting code has
    // returned.
    connect(runtime, &launcher::MovieRuntime::StartFailed, this,
            &CShockwaveFlash::FallBackToPlaceholder, Qt::QueuedConnection);
}

// The engine failed after the movie was accepted: the placeholder takes the same
// place, the same movie bytes and the same play state.
void CShockwaveFlash::FallBackToPlaceholder(const QString& reason) {
    launcher::MovieRuntime* failed = runtime_;
    if (!failed) return;
    auto* placeholder = static_cast<launcher::PlaceholderRuntime*>(
        launcher::CreatePlaceholderRuntime(failed->parentWidget(), reason));
    placeholder->setWindowTitle(failed->windowTitle());
    placeholder->setObjectName(failed->objectName());
    placeholder->setGeometry(failed->geometry());
    placeholder->LoadBytes(failed->Movie());
    if (failed->IsPlaying()) placeholder->Play();
    Attach(placeholder);
    placeholder->setVisible(failed->isVisible());
    // Hidden at once but deleted later, so the failed runtime is not destroyed while it may still
    // be running code.
    failed->hide();
    failed->deleteLater();
}

void CShockwaveFlash::SetFlashVars(const QString& flashVars) {
    flashVars_ = flashVars;
    if (runtime_) runtime_->SetFlashVars(flashVars);
}

void CShockwaveFlash::SetSocketPorts(quint16 first, quint16 last) {
    firstSocketPort_ = first;
    lastSocketPort_ = last;
    if (runtime_) runtime_->SetSocketPorts(first, last);
}

bool CShockwaveFlash::LoadFromStream(launcher::com::IStream& stream) {
    return runtime_ && runtime_->Load(stream);
}

void CShockwaveFlash::Play() {
    if (runtime_) runtime_->Play();
}

void CShockwaveFlash::Stop() {
    if (runtime_) runtime_->Stop();
}

bool CShockwaveFlash::IsPlaying() const { return runtime_ && runtime_->IsPlaying(); }

std::optional<QString> CShockwaveFlash::CallFunction(const QString& request) {
    // An empty optional means no runtime, as distinct from an empty answer from the movie.
    if (!runtime_) return std::nullopt;
    return runtime_->CallFunction(request);
}
