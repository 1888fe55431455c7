/*
 * Paints the demo skin's pictures into ARGB32 images: a window background with a soft rounded
 * edge, buttons, a style sheet of frame pieces and caption buttons, a logo, and the loading
 * window's background. Each function builds its image with QPainter; only the background then
 * rewrites its alpha pixel by pixel through EdgeAlpha.
 */
#include "SkinPainter.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace demo {

namespace {

constexpr int kFade = 14;  // width of the soft edge in pixels

// Alpha of a point near a rounded rectangle's border: 255 inside, fading to 0 over
// kFade pixels towards the outside.
int EdgeAlpha(int x, int y, int width, int height, int radius) {
    // Clamping finds the nearest point of the inner rectangle whose corners are the arc centres;
    // std::clamp needs width and height of at least 2 * radius + 1. With radius 40 at (7,
    // mid-height): cx = 40, distance 33, inside 7, edge 7, alpha 255 * 7 / 14 = 127; at (10, 10)
    // the distance is about 42.4, inside is negative and the alpha 0.
    const double cx = std::clamp<double>(x, radius, width - 1 - radius);
    const double cy = std::clamp<double>(y, radius, height - 1 - radius);
    const double distanceFromCorner = std::hypot(x - cx, y - cy);
    const double inside = radius - distanceFromCorner;  // >0 inside the rounded shape
    const double edge =
        std::min({inside, double(x), double(y), double(width - 1 - x), double(height - 1 - y)});
    if (edge <= 0) return 0;
    if (edge >= kFade) return 255;
    return int(255 * edge / kFade);
}

}  // namespace

QImage PaintBackground(const QString& title) {
    QImage image(kBackgroundWidth, kBackgroundHeight, QImage::Format_ARGB32);
    {
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, kBackgroundHeight);
        gradient.setColorAt(0, QColor(28, 44, 78));
        gradient.setColorAt(1, QColor(12, 18, 34));
        painter.fillRect(image.rect(), gradient);
        // An 86-pixel header band; PaintButton fills its corners with this same colour.
        painter.fillRect(QRect(0, 0, kBackgroundWidth, 86), QColor(20, 100, 170));
        painter.setPen(QColor(255, 255, 255));
        QFont font = painter.font();
        font.setPixelSize(30);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(40, 20, 500, 50), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setPen(QColor(90, 140, 200));
        painter.drawRect(QRect(39, 99, 888, 382));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = EdgeAlpha(x, y, image.width(), image.height(), 40);
            // Format_ARGB32 is not premultiplied, so the colour channels stay as painted and only
            // the alpha is replaced, at every pixel.
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
        }
    }
    return image;
}

QImage PaintButton(int width, int height, const QString& label, QColor base, bool pressed) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(20, 100, 170));  // the header colour: pictures are drawn opaque
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = pressed ? base.darker(150) : base;
    painter.setBrush(face);
    painter.setPen(face.lighter(130));
    // Half-pixel offsets put the one-pixel pen on pixel centres, so the border stays inside the
    // image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // Text is half the button height but never below 10 pixels: 30 gives 15, 16 gives 10.
    font.setPixelSize(std::max(10, height / 2));
    font.setBold(true);
    painter.setFont(font);
    // A pressed button shows its label one pixel right and down.
    painter.drawText(QRect(pressed ? 1 : 0, pressed ? 1 : 0, width, height), Qt::AlignCenter,
                     label);
    return image;
}

QImage PaintStyleSheet() {
    // 256 x 64: frame pieces (0..7 at 16 px each), a progress tile, caption buttons.
    QImage image(256, 64, QImage::Format_ARGB32);
    // Everything not filled below stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < 8; ++i)
        painter.fillRect(QRect(i * 16, 0, 16, 16), QColor(20 + i * 20, 90, 160));
    painter.fillRect(QRect(0, 16, 8, 12), QColor(60, 200, 90));     // progress tile
    painter.fillRect(QRect(16, 16, 24, 24), QColor(200, 60, 60));   // close
    painter.fillRect(QRect(40, 16, 24, 24), QColor(60, 120, 200));  // minimise
    painter.fillRect(QRect(64, 16, 24, 24), QColor(200, 160, 40));  // maximise
    return image;
}

QImage PaintLogo() {
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 180, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(2, 2, 36, 36));
    painter.setPen(Qt::white);
    painter.drawText(QRect(44, 0, 76, 40), Qt::AlignVCenter, "DEMO");
    return image;
}

QImage PaintUpdateBackground() {
    QImage image(480, 270, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 270);
    gradient.setColorAt(0, QColor(30, 60, 110));
    gradient.setColorAt(1, QColor(10, 20, 40));
    painter.fillRect(image.rect(), gradient);
    // Pure white is see-through on the loading window, so the text is a warm off-white.
    painter.setPen(QColor(255, 240, 200));
    // Cutting 60 pixels from the bottom centres the text at y 105 instead of 135, 30 pixels above
    // the middle.
    painter.drawText(image.rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, "Loading the game ...");
    return image;
}

}  // namespace demo
