/*
 * Produces an image of the layered window. On xcb it grabs the screen area, so whatever lies there
 * is captured. Elsewhere, or when the grab is empty, it draws the picture and then the visible
 * control surface.
 */
#include "ui/layered/WindowGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "ui/layered/ControlDialog.h"
#include "ui/layered/LayerDialog.h"

namespace launcher {

QImage ComposeLayeredWindow(CLayerDialog& layer) {
    QImage picture(layer.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0), layer.Background());
    if (CControlDialog* controls = layer.ControlDialog(); controls && controls->isVisible()) {
        // Clipping to the input region leaves key-coloured and empty parts of the surface off, so
        // the picture shows through there as on screen.
        painter.setClipRegion(controls->InputRegion());
        painter.drawPixmap(QPoint(0, 0), controls->grab());
    }
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

QImage GrabLayeredWindow(CLayerDialog& layer) {
    QScreen* screen = layer.screen();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen) {
        const QRect area = layer.geometry();
        const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        if (!shot.isNull()) return shot.toImage();
    }
    return ComposeLayeredWindow(layer);
}

}  // namespace launcher
