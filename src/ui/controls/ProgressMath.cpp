/*
 * Integer and rectangle arithmetic for the picture progress bar, worked out only from the lower,
 * upper, step and position values passed in.
 */
#include "ui/controls/ProgressMath.h"

#include <algorithm>
#include <cstdlib>

namespace launcher {

int ProgressRangeSpan(int lower, int upper) {
    const long long span = std::llabs(static_cast<long long>(upper) - lower);
    // The difference is taken in 64 bits and capped at 0x7FFFFFFF, so lower INT_MIN with upper
    // INT_MAX yields the cap instead of overflowing.
    return span == 0 ? 1 : static_cast<int>(std::min<long long>(span, 0x7FFFFFFF));
}

int ClampProgressPosition(int position, int lower, int upper) {
    // Taking min and max first lets a reversed range such as 100..0 clamp the same way, and keeps
    // std::clamp's low bound from exceeding its high one.
    return std::clamp(position, std::min(lower, upper), std::max(lower, upper));
}

int StepProgressPosition(int position, int step, int lower, int upper) {
    long long next = static_cast<long long>(position) + step;
    // With lower 0, upper 100, position 95 and step 10, next is 105, which becomes 105 + 0 - 100 =
    // 5.
    if (next > upper) next = next + lower - upper;
    return static_cast<int>(next);
}

int ProgressPercent(int lower, int position, int span) {
    // With lower -50, upper 50 (span 100) and position 0, this gives 100 / 100 * (50 + 0) = 50.
    const double value = 100.0 / span * (std::abs(static_cast<double>(lower)) + position);
    return static_cast<int>(value);
}

QRect ProgressInnerRect(const QRect& client, bool bordered) {
    const int inset = bordered ? 2 : 1;
    return client.adjusted(inset, inset, -inset, -inset);
}

QRect ProgressDoneRect(const QRect& inner, int percent, bool vertical) {
    // Edges are handled as left/top inclusive and right/bottom exclusive.
    const int left = inner.x();
    const int top = inner.y();
    const int right = inner.x() + inner.width();
    const int bottom = inner.y() + inner.height();
    if (!vertical) {
        // With width 200 and percent 50, done is 100. Percent 100 makes newRight equal to right,
        // so only values above 100 reach the cut below.
        const int done = static_cast<int>(inner.width() / 100.0 * percent);
        int newRight = left + done;
        if (newRight > right) newRight = right - 1;
        return QRect(left, top, std::max(0, newRight - left), inner.height());
    }
    const int done = static_cast<int>(inner.height() / 100.0 * percent);
    // The vertical done part grows upward from the bottom edge.
    int newTop = bottom - done;
    if (newTop < top) newTop = top + 1;
    return QRect(left, newTop, inner.width(), std::max(0, bottom - newTop));
}

}  // namespace launcher
