#pragma once
// Draws the demo skin's pictures.
#include <QColor>
#include <QImage>
#include <QString>

namespace demo {

inline constexpr int kBackgroundWidth = 966;
inline constexpr int kBackgroundHeight = 521;

// The launcher background: a rounded panel whose edge fades out softly.
QImage PaintBackground(const QString& title);
// A button picture: normal or pressed look.
QImage PaintButton(int width, int height, const QString& label, QColor base, bool pressed);
// The sprite sheet: frame pieces, a progress tile and caption buttons.
QImage PaintStyleSheet();
QImage PaintLogo();
QImage PaintUpdateBackground();

}  // namespace demo
