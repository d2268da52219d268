/*
 * Picks the run of column children to build for a viewport in one forward walk over their heights,
 * and sizes the two spacers that stand for the rest.
 */
#include "ui/agent/transcript_window.hpp"

namespace ombrix::app {

ColumnWindow column_window(std::span<const float> heights, float gap, float top, float bottom) {
    ColumnWindow w;
    const size_t n = heights.size();
    if (n == 0) return w;
    size_t p = 0;
    float y = 0;  // top of child p
    while (p + 1 < n && y + heights[p] <= top) {
        y += heights[p] + gap;
        ++p;
    }
    w.first = p;
    // `y` already includes the gap after the last skipped child: heights 10, 10, 10 with gap 2 and
    // top 12 reach y = 12, so `before` is 10.
    w.before = p > 0 ? y - gap : 0;
    while (p < n && (p == w.first || y < bottom)) {
        y += heights[p] + gap;
        ++p;
    }
    w.last = p;
    w.after = p < n ? column_height(heights.subspan(p), gap) : 0;
    return w;
}

float column_height(std::span<const float> heights, float gap) {
    float total = 0;
    for (float h : heights) total += h;
    return heights.empty() ? 0 : total + gap * static_cast<float>(heights.size() - 1);
}

}  // namespace ombrix::app
