/*
 * Checks the layered window's geometry helpers on fixed numbers: centring in the work area, the
 * input region built from alpha, and hit-testing.
 */
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "ui/layered/LayerGeometry.h"

using namespace launcher;

TEST(LayerGeometry, CentresInWorkArea) {
    struct Case {
        QRect work;
        QSize picture;
        QMargins frame;
        QPoint expected;
    };
    // The result is the frame's outer top-left, with halves dropped: (1920 - 966) / 2 = 477 and
    // (1040 - 521) / 2 = 259. With margins 3, 20, 3, 3 the size grows to 406 x 223, giving (1000 -
    // 406) / 2 = 297 and (600 - 223) / 2 = 188.
    const Case cases[] = {
        {QRect(0, 0, 1920, 1040), QSize(966, 521), {}, QPoint(477, 259)},
        {QRect(100, 30, 1000, 600), QSize(400, 200), {}, QPoint(400, 230)},
        // Narrower than the picture: negative left, still centred.
        {QRect(0, 0, 800, 600), QSize(966, 521), {}, QPoint(-83, 39)},
        {QRect(0, 0, 1000, 600), QSize(400, 200), QMargins(3, 20, 3, 3), QPoint(297, 188)},
    };
    for (const auto& c : cases) EXPECT_EQ(CentreInWorkArea(c.work, c.picture, c.frame), c.expected);
}

TEST(LayerGeometry, InputRegionHoldsExactlyTheVisiblePixels) {
    QImage picture = guitest::Solid(6, 3, QColor(0, 0, 0, 0));
    // Alpha 1 already counts as visible, so any alpha above zero puts a pixel in the region.
    picture.setPixelColor(1, 0, QColor(255, 0, 0, 1));
    picture.setPixelColor(2, 0, QColor(255, 0, 0, 255));
    picture.setPixelColor(5, 2, QColor(0, 0, 255, 128));
    const QRegion region = AlphaInputRegion(picture);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(region.contains(QPoint(x, y)), qAlpha(picture.pixel(x, y)) > 0)
                << x << "," << y;
        }
    }
    EXPECT_TRUE(AlphaInputRegion(guitest::Solid(4, 4, QColor(0, 0, 0, 0))).isEmpty());
}

TEST(LayerGeometry, HitTestFollowsAlphaAndDragSetting) {
    QImage picture = guitest::Solid(4, 4, QColor(9, 9, 9, 255));
    picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    EXPECT_EQ(LayerHitTest(picture, {0, 0}, true), LayerHit::kTransparent);
    EXPECT_EQ(LayerHitTest(picture, {2, 2}, true), LayerHit::kCaption);
    EXPECT_EQ(LayerHitTest(picture, {2, 2}, false), LayerHit::kPicture);
    // Point (9, 2) lies outside the 4 x 4 picture and counts as transparent.
    EXPECT_EQ(LayerHitTest(picture, {9, 2}, true), LayerHit::kTransparent);
}
