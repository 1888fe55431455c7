/*
 * Checks the progress bar's arithmetic on fixed numbers: range span, stepping with wrap-around,
 * clamping, percentage and the rectangles it paints.
 */
#include <gtest/gtest.h>

#include "ui/controls/ProgressMath.h"

using namespace launcher;

TEST(ProgressMath, SpanIsDistanceOrOne) {
    EXPECT_EQ(ProgressRangeSpan(0, 100), 100);
    EXPECT_EQ(ProgressRangeSpan(100, 0), 100);
    EXPECT_EQ(ProgressRangeSpan(-50, 50), 100);
    EXPECT_EQ(ProgressRangeSpan(7, 7), 1);
}

TEST(ProgressMath, StepWrapsPastUpperByRangeLength) {
    struct Case {
        int position, step, lower, upper, expected;
    };
    // Past the upper end, the position wraps by the range length. For example, 95 + 10 = 105
    // exceeds 100 and becomes 105 + 0 - 100 = 5, and 1000 + 250 becomes 250.
    const Case cases[] = {
        {0, 250, 0, 1000, 250},
        {750, 250, 0, 1000, 1000},  // reaching the upper end exactly is full, not wrapped
        {1000, 250, 0, 1000, 250},  // the fifth step of 250 wraps to 250
        {90, 10, 0, 100, 100},
        {95, 10, 0, 100, 5},
        {15, 10, 10, 20, 15},  // 25 > 20 -> 25 + 10 - 20
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepProgressPosition(c.position, c.step, c.lower, c.upper), c.expected)
            << c.position << "+" << c.step << " in [" << c.lower << "," << c.upper << "]";
    }
}

TEST(ProgressMath, PositionIsClampedToRange) {
    EXPECT_EQ(ClampProgressPosition(150, 0, 100), 100);
    EXPECT_EQ(ClampProgressPosition(-3, 0, 100), 0);
    EXPECT_EQ(ClampProgressPosition(42, 0, 100), 42);
    // With the bounds given in reverse order, 42 is left as it is.
    EXPECT_EQ(ClampProgressPosition(42, 100, 0), 42);
}

TEST(ProgressMath, PercentTruncates) {
    EXPECT_EQ(ProgressPercent(0, 1000, 1000), 100);
    // 333 of a 1000 range is 33.3 percent, truncated to 33.
    EXPECT_EQ(ProgressPercent(0, 333, 1000), 33);
    EXPECT_EQ(ProgressPercent(0, 0, 100), 0);
}

TEST(ProgressMath, DoneRectHorizontalAndVertical) {
    const QRect inner(1, 1, 198, 18);
    // 50 percent of the 198-pixel inner width is 99 pixels, measured from the left edge.
    EXPECT_EQ(ProgressDoneRect(inner, 50, false), QRect(1, 1, 99, 18));
    EXPECT_EQ(ProgressDoneRect(inner, 100, false), QRect(1, 1, 198, 18));
    EXPECT_TRUE(ProgressDoneRect(inner, 0, false).isEmpty());
    // A percentage past 100 would overshoot: the edge stops one pixel short instead.
    EXPECT_EQ(ProgressDoneRect(inner, 150, false), QRect(1, 1, 197, 18));

    const QRect tall(1, 1, 18, 100);
    // Vertical progress grows upward from the bottom: 25 percent of 100 is 25 pixels, so the top
    // is 1 + 100 - 25 = 76.
    EXPECT_EQ(ProgressDoneRect(tall, 25, true), QRect(1, 76, 18, 25));
    EXPECT_EQ(ProgressDoneRect(tall, 150, true), QRect(1, 2, 18, 99));
}

TEST(ProgressMath, InnerRectShrinksMoreWithBorder) {
    // The inner rect is inset one pixel on each side without a border and two pixels with one.
    EXPECT_EQ(ProgressInnerRect(QRect(0, 0, 200, 20), false), QRect(1, 1, 198, 18));
    EXPECT_EQ(ProgressInnerRect(QRect(0, 0, 200, 20), true), QRect(2, 2, 196, 16));
}
