/*
 * Makes the skin's pure-white pixels transparent so the desktop shows through them.
 */
#include "loading/SkinColorKey.h"

namespace launcher {

QImage ApplyWhiteColorKey(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // The mask drops alpha, so white matches at any alpha; the pixel keeps white RGB with
            // alpha 0.
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu) line[x] = 0x00FFFFFFu;
        }
    }
    return keyed;
}

}  // namespace launcher
