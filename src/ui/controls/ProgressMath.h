#pragma once
// The arithmetic of the picture progress bar, kept apart from painting so that every
// rule (range, wrap, clamp, done area) can be checked without a window.
#include <QRect>

namespace launcher {

// Absolute distance between the ends; 1 when they are equal so that no division
// by zero can happen.
int ProgressRangeSpan(int lower, int upper);

int ClampProgressPosition(int position, int lower, int upper);

// One step forward; a position past the upper end wraps back by the range length.
int StepProgressPosition(int position, int step, int lower, int upper);

// Whole percent shown for a position: 100 / span * (|lower| + position), truncated.
int ProgressPercent(int lower, int position, int span);

// The inner rectangle the done part may cover: the client rectangle shrunk by one
// pixel on each side, and by one more when the bar draws a border.
QRect ProgressInnerRect(const QRect& client, bool bordered);

// The done part of the inner rectangle for a percentage. A done edge that would
// overshoot the far edge stops one pixel short of it instead.
QRect ProgressDoneRect(const QRect& inner, int percent, bool vertical);

}  // namespace launcher
