/*
 * Computes a centred position and builds input regions from images, one horizontal run of pixels
 * at a time. The alpha rule and the key-colour rule share the same scan.
 */
#include "ui/layered/LayerGeometry.h"

#include <vector>

namespace launcher {

QPoint CentreInWorkArea(const QRect& workArea, const QSize& pictureSize, const QMargins& frame) {
    const int width = pictureSize.width() + frame.left() + frame.right();
    const int height = pictureSize.height() + frame.top() + frame.bottom();
    // For a work area at x 0, width 1920, and a picture 800 wide without frame, x is (1920-800)/2
    // = 560.
    return QPoint(workArea.x() + (workArea.width() - width) / 2,
                  workArea.y() + (workArea.height() - height) / 2);
}

namespace {

template <typename Visible>
QRegion RegionOf(const QImage& picture, Visible visibleAt) {
    if (picture.isNull()) return QRegion();
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // One band per row with its runs in x order is already the banded layout that
    // QRegion::setRects expects, so the region is built in one pass.
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = -1;
        // Running x up to width treats the row's end as invisible, so a run reaching the last
        // column is closed too. Pixels 2 to 4 give the rect (2,y,3,1).
        for (int x = 0; x <= image.width(); ++x) {
            const bool visible = x < image.width() && visibleAt(row[x]);
            if (visible && start < 0) start = x;
            if (!visible && start >= 0) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    QRegion region;
    if (!runs.empty()) region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

}  // namespace

QRegion AlphaInputRegion(const QImage& picture) {
    return RegionOf(picture, [](QRgb pixel) { return qAlpha(pixel) > 0; });
}

QRegion KeyedInputRegion(const QImage& picture, QRgb colorKey) {
    // Only the RGB bits are compared, so a key-coloured pixel is see-through at any alpha above 0.
    const QRgb key = colorKey & RGB_MASK;
    return RegionOf(picture,
                    [key](QRgb pixel) { return qAlpha(pixel) > 0 && (pixel & RGB_MASK) != key; });
}

LayerHit LayerHitTest(const QImage& picture, const QPoint& point, bool dragAnywhere) {
    // Points outside the picture count as transparent, like alpha 0.
    if (!picture.valid(point) || qAlpha(picture.pixel(point)) == 0) return LayerHit::kTransparent;
    return dragAnywhere ? LayerHit::kCaption : LayerHit::kPicture;
}

}  // namespace launcher
