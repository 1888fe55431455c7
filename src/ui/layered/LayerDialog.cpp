/*
 * The picture window is built on its first show or exec. Create asks the subclass for the control
 * surface, sizes the window to the picture, masks out alpha-0 pixels and lays the surface over it.
 * Later moves, resizes, minimising and showing or hiding are passed on to the surface. When
 * ShowAllowed refuses, exec runs its own loop, which done or an accepted close ends.
 */
#include "ui/layered/LayerDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "ui/layered/ControlDialog.h"
#include "ui/layered/LayerGeometry.h"

using namespace launcher;

CLayerDialog::CLayerDialog(QImage picture, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      background(picture.convertToFormat(QImage::Format_ARGB32)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

// The controls are released before the surface is hidden and deleted, because the layer window
// owns the surface.
CLayerDialog::~CLayerDialog() {
    if (controlDialog) {
        controlDialog->ReleaseControls();
        controlDialog->hide();
        delete controlDialog;
        controlDialog = nullptr;
    }
}

void CLayerDialog::Create() {
    if (created) return;
    created = true;
    const QSize size = background.size();
    QPoint position = pos();
    // Falls back to the primary screen when the window has no screen yet. With neither, the
    // current position is kept.
    if (centreOnCreate) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) position = CentreInWorkArea(screen->availableGeometry(), size);
    }
    // The surface must exist before the resize and move below, whose event handlers pass size and
    // position on to it.
    controlDialog = MakeControlDialog();
    setFixedSize(size);
    move(position);
    // Alpha-0 pixels are neither drawn nor clickable.
    setMask(AlphaInputRegion(background));
    FollowWithControlDialog();
    InitLayerControls();
    OnRenderRequest();
}

void CLayerDialog::setVisible(bool visible) {
    if (visible && !created) Create();
    // A refused show returns before anything is shown, so neither window appears. Hiding always
    // goes through.
    if (visible && !ShowAllowed()) return;
    QDialog::setVisible(visible);
    if (!controlDialog) return;
    if (visible) {
        FollowWithControlDialog();
        controlDialog->show();
        controlDialog->raise();
    } else {
        controlDialog->hide();
    }
}

int CLayerDialog::exec() {
    if (!created) Create();
    // The attribute makes a later show modal, since QDialog::exec is bypassed here.
    if (ShowAllowed()) return QDialog::exec();
    // Hidden from the start (for example waiting in the notification area): the same
    // modal run, without showing. Showing later makes it an ordinary modal window.
    setAttribute(Qt::WA_ShowModal, true);
    setResult(0);
    QEventLoop loop;
    hiddenRun = &loop;
    loop.exec(QEventLoop::DialogExec);
    hiddenRun = nullptr;
    return result();
}

void CLayerDialog::done(int result) {
    QDialog::done(result);
    // Leaving the hidden loop lets exec return the result just set.
    if (hiddenRun) hiddenRun->exit();
}

void CLayerDialog::closeEvent(QCloseEvent* event) {
    // A visible dialog turns the close into reject() and so into done(); a hidden one
    // just accepts the close, which must end a hidden run as well.
    QDialog::closeEvent(event);
    if (event->isAccepted() && hiddenRun) hiddenRun->exit();
}

void CLayerDialog::OnRenderRequest() {
    // A deferred request is neither counted nor painted.
    if (deferRender) return;
    ++renderCount;
    update();
}

void CLayerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode copies the picture's alpha as it is instead of blending it over old content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), background);
}

void CLayerDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (controlDialog) controlDialog->move(geometry().topLeft());
}

void CLayerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (controlDialog) controlDialog->setFixedSize(size());
}

void CLayerDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !controlDialog) return;
    // The control surface minimises and comes back together with the picture.
    if (isMinimized()) {
        controlDialog->showMinimized();
    } else if (isVisible() && controlDialog->isMinimized()) {
        controlDialog->showNormal();
    }
}

void CLayerDialog::FollowWithControlDialog() {
    if (!controlDialog) return;
    controlDialog->setFixedSize(size());
    controlDialog->move(geometry().topLeft());
}

void CLayerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragAnywhere &&
        LayerHitTest(background, event->position().toPoint(), true) == LayerHit::kCaption) {
        QWindow* window = windowHandle();
        // Without a system move, the press offset is kept. For example, a press at (500,300) with
        // the top-left at (400,250) gives (100,50), and moving to (520,310) puts the window at
        // (420,260).
        if (!window || !window->startSystemMove()) {
            manualDrag = true;
            dragOffset = event->globalPosition().toPoint() - geometry().topLeft();
        }
    }
    QDialog::mousePressEvent(event);
}

void CLayerDialog::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset);
    }
    QDialog::mouseMoveEvent(event);
}

void CLayerDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) manualDrag = false;
    QDialog::mouseReleaseEvent(event);
}
