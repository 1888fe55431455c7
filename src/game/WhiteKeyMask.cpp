#include "game/WhiteKeyMask.h"

#include <QtGui/qguiapplication_platform.h>
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <X11/Xlib.h>

namespace launcher {

namespace {

// The shape request waits in the client's queue until something else flushes it,
// which is often the next input event: the first click would still hit the old
// shape. Flushing now makes the cut-out true before anyone clicks.
void FlushWindowSystem() {
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* display = x11->display()) XFlush(display);
    }
}

// Until the page engine has painted its first frame the view grabs as solid black;
// such a frame says nothing about the movie yet.
bool IsUnpainted(const QImage& frame) {
    if (frame.isNull()) return true;
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) != 0) return false;
        }
    }
    return true;
}

// A shape with nothing in it: an empty region would remove the shape and make the
// whole window opaque.
QRegion NothingShown() { return QRegion(-1, -1, 1, 1); }

}  // namespace

QRegion NonWhiteRegion(const QImage& image) {
    if (image.isNull()) return {};
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The region of a bitmap is its colour-1 pixels, and MaskInColor gives exactly
    // the pixels that differ from the colour that value (the mode's name reads the
    // other way round).
    const QImage mask = rgb.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

WhiteKeyMask::WhiteKeyMask(QWidget* window, QWidget* content)
    : QObject(window), window_(window), content_(content) {
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &WhiteKeyMask::Refresh);
    timer_.start();
    // Nothing is shown until the movie has drawn something.
    shape_ = NothingShown();
    window->setMask(shape_);
}

void WhiteKeyMask::Refresh() {
    if (!window_ || !content_ || !window_->isVisible()) return;
    const QImage frame = content_->grab().toImage();
    if (IsUnpainted(frame)) return;
    QRegion shape = NonWhiteRegion(frame).translated(content_->mapTo(window_, QPoint(0, 0)));
    // A wholly white frame is a window with nothing to show or click.
    if (shape.isEmpty()) shape = NothingShown();
    if (shape == shape_) return;
    shape_ = shape;
    window_->setMask(shape_);
    FlushWindowSystem();
}

}  // namespace launcher
