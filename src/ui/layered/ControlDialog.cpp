#include "ui/layered/ControlDialog.h"

#include <QChildEvent>
#include <QPainter>
#include <QWidget>

#include "ui/layered/LayerDialog.h"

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
        if (widget && !widget->isWindow() && !widget->isHidden()) region += widget->geometry();
    }
    return region;
}

void CControlDialog::UpdateInputMask() {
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

void CControlDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    UpdateInputMask();
}
