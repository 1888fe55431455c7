#pragma once
// Placement and input rules of the layered picture window, as plain functions.
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace launcher {

// Top-left corner that centres a window of the picture's size, enlarged by the
// window frame, in the work area. Integer division, so a work area narrower than
// the window yields a negative coordinate and the window is still centred.
QPoint CentreInWorkArea(const QRect& workArea, const QSize& pictureSize,
                        const QMargins& frame = QMargins());

// Every pixel with alpha above 0: the only part of the picture that is visible and
// takes mouse input. Alpha-0 pixels let clicks through to whatever lies below.
QRegion AlphaInputRegion(const QImage& picture);

// The same for a colour-keyed surface: pixels of the key colour (whatever their
// alpha) are see-through and let clicks through as well.
QRegion KeyedInputRegion(const QImage& picture, QRgb colorKey);

enum class LayerHit {
    kTransparent,  // alpha 0 or outside: the click belongs to what lies below
    kPicture,      // a visible pixel that does not move the window
    kCaption,      // a visible pixel; pressing it drags the window
};

LayerHit LayerHitTest(const QImage& picture, const QPoint& point, bool dragAnywhere);

}  // namespace launcher
