#pragma once
// Cuts one sprite out of a sprite sheet (the "gamePic%d" rectangles of style.png).
#include <QImage>

// A new width x height image (Format_ARGB32) holding the source's pixels from (x, y);
// parts of the rectangle outside the source stay transparent black. A null image for
// an empty rectangle.
QImage CropBitmap(const QImage& source, int x, int y, int width, int height);
