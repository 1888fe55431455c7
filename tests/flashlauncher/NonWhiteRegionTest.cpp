// The see-through cut-out: only exactly white pixels leave the window's shape.
#include <gtest/gtest.h>

#include <QImage>

#include "game/WhiteKeyMask.h"

namespace {

// The image is white except for three set pixels; each entry in the table says whether its point
// must fall inside the region.
TEST(NonWhiteRegion, KeepsEveryPixelThatIsNotExactlyWhite) {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(1, 1, qRgb(200, 30, 30));
    image.setPixel(4, 2, qRgb(254, 255, 255));      // near-white stays
    image.setPixel(5, 3, qRgb(0, 0, 0));            // black stays
    image.setPixel(0, 3, qRgba(255, 255, 255, 0));  // transparent white is white

    const QRegion region = launcher::NonWhiteRegion(image);
    const struct {
        QPoint point;
        bool inside;
    } expected[] = {{{1, 1}, true},  {{4, 2}, true},  {{5, 3}, true},
                    {{0, 0}, false}, {{0, 3}, false}, {{2, 1}, false}};
    // A failure prints the point's coordinates, which shows which pixel disagreed.
    for (const auto& e : expected)
        EXPECT_EQ(region.contains(e.point), e.inside) << e.point.x() << "," << e.point.y();
}

// Both a fully white image and a null QImage must give an empty region.
TEST(NonWhiteRegion, WhiteOrNullImageGivesNothing) {
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(launcher::NonWhiteRegion(white).isEmpty());
    EXPECT_TRUE(launcher::NonWhiteRegion(QImage()).isEmpty());
}

}  // namespace
