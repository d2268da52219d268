#include "ui/right_sidebar/row_window.hpp"

#include <algorithm>

namespace ombrix::app {

void ListGeometry::reset_rows(uint64_t serial, size_t count) {
    rows_serial = serial;
    heights.assign(count, 0.0f);
}

float ListGeometry::height_of(size_t row) const {
    if (row < heights.size() && heights[row] > 0) return heights[row];
    return typical > 0 ? typical : kEstimatedRowHeight;
}

RowWindow row_window(const ListGeometry& geometry, size_t count, float gap, float view_top,
                     float view_height, float margin) {
    RowWindow out;
    if (count == 0) return out;
    const float list_top = geometry.top_known ? geometry.top : 0.0f;
    const float lo = view_top - margin - list_top;
    const float hi = view_top + view_height + margin - list_top;

    // Walk the rows once: the first whose bottom passes `lo`, the first
    // whose top passes `hi`.
    float y = 0;  // top of row i within the list
    size_t first = count;
    size_t last = count;
    float first_top = 0;
    float last_top = 0;
    for (size_t i = 0; i < count; ++i) {
        const float h = geometry.height_of(i);
        if (first == count && y + h > lo) {
            first = i;
            first_top = y;
        }
        if (y >= hi) {
            last = i;
            last_top = y;
            break;
        }
        y += h + gap;
    }
    const float total = [&] {
        if (last == count) return y - gap;  // the walk reached the end
        float t = last_top;
        for (size_t i = last; i < count; ++i) t += geometry.height_of(i) + gap;
        return t - gap;
    }();
    if (first == count) {
        // The viewport lies below the list: build its last row.
        first = count - 1;
        first_top = total - geometry.height_of(first);
    }
    if (last <= first) {
        // The viewport lies above the list: build its first row.
        last = first + 1;
        last_top = first_top + geometry.height_of(first) + gap;
    }
    if (last == count) last_top = total + gap;
    out.first = first;
    out.last = last;
    // A spacer stands for its rows and their gaps but one: the list's own
    // gap separates it from the next child.
    out.space_before = first > 0 ? std::max(0.0f, first_top - gap) : 0.0f;
    out.space_after = last < count ? std::max(0.0f, total - last_top) : 0.0f;
    return out;
}

}  // namespace ombrix::app
