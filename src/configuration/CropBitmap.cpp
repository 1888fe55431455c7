/*
 * Crops a rectangle from an image and returns it converted to ARGB32.
 */
#include "configuration/CropBitmap.h"

QImage CropBitmap(const QImage& source, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return QImage();
    return source.copy(x, y, width, height).convertToFormat(QImage::Format_ARGB32);
}
