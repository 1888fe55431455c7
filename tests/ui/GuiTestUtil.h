/*
 * Builds the fake mouse input the GUI tests drive widgets with. SendMouse maps the widget-local
 * point to screen coordinates and delivers the event at once through QApplication. The four
 * wrappers fix the button pair so that a press, a held drag, a plain hover and a release each look
 * like a real left-button gesture.
 */
#pragma once
// Small helpers shared by the GUI tests: solid pictures and synthetic mouse input.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace guitest {

inline QImage Solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}
inline void DragTo(QWidget* w, QPoint p) {
    // On a move, button is NoButton but buttons still holds LeftButton, and that held state is all
    // that separates DragTo from Hover.
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}
inline void Hover(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}
inline void Release(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

}  // namespace guitest
