/*
 * Checks CSkinProgressBar's position arithmetic and painting on a shown 202x20 bar tiled with a
 * 7x5 solid image, by reading Pos, Percent, DoneRect and pixels of a grab. Without a border the
 * done area is inset by one pixel on each side, so a full bar covers 200 pixels and percentages
 * map straight to pixels.
 */
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "ui/controls/SkinProgressBar.h"

using namespace guitest;

namespace {

const QColor kTile(0, 160, 255);

struct BarFixture : ::testing::Test {
    BarFixture() {
        bar.resize(202, 20);
        // SetTileBitmap returns 0 when it accepts the image; a null image returns 1.
        EXPECT_EQ(bar.SetTileBitmap(Solid(7, 5, kTile), true), 0);
        bar.show();
    }
    QImage Shot() { return bar.grab().toImage(); }
    CSkinProgressBar bar;
};

}  // namespace

TEST_F(BarFixture, FourStepsFillFifthWraps) {
    bar.SetRange(0, 1000);
    bar.SetStep(250);
    bar.ShowPercent(true);
    for (int i = 0; i < 4; ++i) bar.StepIt();
    EXPECT_EQ(bar.Pos(), 1000);
    EXPECT_EQ(bar.Percent(), 100);
    EXPECT_EQ(bar.DoneRect(), QRect(1, 1, 200, 18));
    // A step past the maximum wraps instead of clamping: 1000 + 250 goes back to 250.
    bar.StepIt();
    EXPECT_EQ(bar.Pos(), 250);
    EXPECT_EQ(bar.value(), 250);
}

TEST_F(BarFixture, SetPosClampsAndPaintsDoneWidth) {
    bar.SetRange(0, 100);
    bar.SetPos(250);
    EXPECT_EQ(bar.Pos(), 100);
    bar.SetPos(50);
    const QImage shot = Shot();
    // Half of the range 0..100 fills half of the 200-pixel done area, x from 1 to 100.
    EXPECT_EQ(bar.DoneRect(), QRect(1, 1, 100, 18));
    EXPECT_EQ(shot.pixelColor(1, 10), kTile);
    EXPECT_EQ(shot.pixelColor(100, 10), kTile);
    EXPECT_NE(shot.pixelColor(150, 10), kTile);
}

TEST_F(BarFixture, ZeroDonePaintsNoTile) {
    bar.SetRange(0, 100);
    bar.SetPos(0);
    const QImage shot = Shot();
    for (int x = 0; x < shot.width(); x += 10) EXPECT_NE(shot.pixelColor(x, 10), kTile) << x;
}

TEST_F(BarFixture, BorderIsBlackAndNarrowsTheDonePart) {
    bar.SetBordered(true);
    bar.SetRange(0, 100);
    bar.SetPos(100);
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
    // A border insets the done area by one more pixel on each side, so 200x18 at (1, 1) becomes
    // 198x16 at (2, 2).
    EXPECT_EQ(bar.DoneRect(), QRect(2, 2, 198, 16));
    EXPECT_EQ(shot.pixelColor(2, 2), kTile);
}

TEST_F(BarFixture, NullTileIsRefusedAndDefaultLookStays) {
    EXPECT_EQ(bar.SetTileBitmap(QImage(), false), 1);
    bar.SetRange(0, 100);
    bar.SetPos(100);
    EXPECT_NE(Shot().pixelColor(100, 10), kTile);
}

TEST_F(BarFixture, EqualEndsGiveSpanOne) {
    bar.SetRange(5, 5);
    // Span stays at least 1 when both ends of the range are equal.
    EXPECT_EQ(bar.Span(), 1);
}
