#pragma once
// The loading window's skin uses pure white as its see-through colour.
#include <QImage>

namespace launcher {

// A copy (Format_ARGB32) in which every pixel whose colour is pure white, whatever its
// alpha, is fully transparent.
QImage ApplyWhiteColorKey(const QImage& image);

}  // namespace launcher
