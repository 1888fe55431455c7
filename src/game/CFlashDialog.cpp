#include "game/CFlashDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "configuration/LauncherConfig.h"
#include "game/CShockwaveFlash.h"
#include "game/LoadPackageMovie.h"
#include "game/WhiteKeyMask.h"
#include "platform/DesktopServices.h"
#include "platform/DialogKeys.h"

CFlashDialog::CFlashDialog(const LauncherConfig& configuration, std::function<void()> onEnd,
                           QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      config(configuration),
      showLauncher(std::move(onEnd)),
      flashCtrl(std::make_unique<CShockwaveFlash>()) {
    // Every object of the window, including those the page engine adds later for its
    // input, goes through the filter; the application filter sees them all.
    qApp->installEventFilter(this);
}

CFlashDialog::~CFlashDialog() {
    if (qApp) qApp->removeEventFilter(this);
}

void CFlashDialog::setVisible(bool visible) {
    if (visible && !initialized) {
        initialized = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

bool CFlashDialog::OnInitDialog() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(800, 600);
    setGeometry(QRect(QPoint(0, 0), size));
    if (!flashCtrl) return true;

    const QString title = QString::fromUtf8(config.title);
    setWindowTitle(title);
    flashCtrl->Create(title, CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                      QRect(QPoint(0, 0), size), this, kControlId);
    connect(flashCtrl.get(), &CShockwaveFlash::FSCommand, this, &CFlashDialog::OnFSCommand);
    connect(flashCtrl.get(), &CShockwaveFlash::FlashCall, this, &CFlashDialog::OnFlashCall);
    LoadPackageMovie(flashCtrl.get(), config, kMovieEntry);
    if (QWidget* control = flashCtrl->Window()) {
        control->setGeometry(rect());
        seeThrough = new launcher::WhiteKeyMask(this, control);
    }
    return true;
}

int CFlashDialog::exec() {
    const int result = QDialog::exec();
    // The launcher window runs once this dialog's loop has ended, not from inside the
    // movie's event: the page engine was seen not to start pages from a loop nested
    // inside an event handler, and the launcher window is made of pages.
    if (handOver && showLauncher) {
        handOver = false;
        showLauncher();
    }
    return result;
}

void CFlashDialog::OnOK() {
    if (QWidget* owner = parentWidget()) owner->close();
    done(QDialog::Accepted);
}

void CFlashDialog::OnCommand(int id) {
    if (id == kCommandMinimize) showMinimized();
    if (id == kCommandOk) OnOK();
}

void CFlashDialog::OnFSCommand(const QString& command, const QString&) {
    if (command == QLatin1String("quit")) done(QDialog::Rejected);
}

void CFlashDialog::OnFlashCall(const QString& request) {
    using Kind = launcher::FlashLauncherCall::Kind;
    const launcher::FlashLauncherCall call =
        launcher::ParseFlashLauncherCall(request.toStdU16String(), config.links.size());
    switch (call.kind) {
        case Kind::kOpenLink:
            launcher::OpenUrl(QString::fromUtf8(config.links[call.link - 1].url));
            break;
        case Kind::kQuit:
            OnOK();
            break;
        case Kind::kMinimize:
            showMinimized();
            break;
        case Kind::kEnd:
            flashCtrl->Stop();
            handOver = true;
            OnOK();
            break;
        case Kind::kNothing:
            break;
    }
}

bool CFlashDialog::IsOwnObject(QObject* object) const {
    if (object == this) return true;
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && isAncestorOf(widget);
}

bool CFlashDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
    }
    if (!IsOwnObject(watched)) return false;
    if (event->type() == QEvent::ContextMenu) return true;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress) {
        // The engine's own context menu opens on the press; its release is harmless.
        if (mouse->button() == Qt::RightButton) return true;
        if (mouse->button() == Qt::LeftButton) leftButtonHeld = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() == Qt::LeftButton) leftButtonHeld = false;
    } else if (leftButtonHeld) {
        // Dragging inside the launcher movie moves nothing in it.
        return true;
    }
    return false;
}

void CFlashDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the movie; they must not close the launcher.
    if (!launcher::SwallowDialogEndingKey(event)) QDialog::keyPressEvent(event);
}
