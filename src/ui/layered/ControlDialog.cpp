#include "ui/layered/ControlDialog.h"

#include <QChildEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "ui/layered/LayerDialog.h"
#include "ui/layered/LayerGeometry.h"

CControlDialog::CControlDialog(QRgb key, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), colorKey(key) {
    setAttribute(Qt::WA_TranslucentBackground);
    UpdateInputMask();
}

void CControlDialog::OnOK() {
    if (layerWindow) layerWindow->close();
    QDialog::accept();
}

void CControlDialog::OnCancel() {
    if (layerWindow) layerWindow->close();
    QDialog::reject();
}

QRegion CControlDialog::InputRegion() const {
    QRegion region = PaintedRegion();
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget->isHidden()) continue;
        // The key colour is see-through on the whole surface, inside the controls too
        // (a picture button's key-coloured corners, a page's key-coloured areas).
        grabbing = true;
        const QImage pixels = widget->grab().toImage();
        grabbing = false;
        if (pixels.size() != widget->size()) {
            region += widget->geometry();
            continue;
        }
        region += launcher::KeyedInputRegion(pixels, colorKey).translated(widget->pos());
    }
    return region;
}

void CControlDialog::UpdateInputMask() {
    // Rendering a child for the mask sends it pending move and resize events, which
    // come back here.
    if (grabbing) return;
    QRegion region = InputRegion();
    // An empty mask would mean "no mask", which makes the whole surface opaque to
    // the mouse; one corner pixel keeps the surface see-through instead.
    if (region.isEmpty()) region = QRegion(0, 0, 1, 1);
    if (region != mask()) setMask(region);
}

void CControlDialog::paintEvent(QPaintEvent*) {
    // The key colour is what this surface is made of: fully see-through here.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
}

void CControlDialog::childEvent(QChildEvent* event) {
    QDialog::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
    if (event->added() || event->removed()) UpdateInputMask();
}

bool CControlDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
            // New content may change where the key colour is; grabbing paints as well.
            if (watched->parent() == this && !grabbing) ScheduleInputMaskUpdate();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->parent() == this) UpdateInputMask();
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void CControlDialog::ScheduleInputMaskUpdate() {
    if (maskUpdatePending) return;
    maskUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        maskUpdatePending = false;
        UpdateInputMask();
    });
}

void CControlDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    UpdateInputMask();
}
