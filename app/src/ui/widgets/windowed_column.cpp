#include "ui/widgets/windowed_column.hpp"

#include <algorithm>

#include "ombrix/ui/elements.hpp"

namespace ombrix::app::widgets {

std::vector<float> row_tops(const std::vector<float>& heights) {
    std::vector<float> tops;
    tops.reserve(heights.size() + 1);
    float y = 0;
    tops.push_back(y);
    for (float h : heights) {
        y += h;
        tops.push_back(y);
    }
    return tops;
}

std::pair<size_t, size_t> rows_in_view(const std::vector<float>& tops, float offset, float viewport,
                                       float overscan) {
    if (tops.size() < 2) return {0, 0};
    const size_t rows = tops.size() - 1;
    const float from = offset - overscan;
    const float to = offset + viewport + overscan;
    // The first row whose bottom lies below `from`, and the first row from
    // there whose top lies at or below `to`.
    auto bottoms_begin = tops.begin() + 1;
    size_t first =
        static_cast<size_t>(std::upper_bound(bottoms_begin, tops.end(), from) - bottoms_begin);
    size_t last =
        static_cast<size_t>(std::lower_bound(tops.begin(), tops.end() - 1, to) - tops.begin());
    first = std::min(first, rows);
    last = std::clamp(last, first, rows);
    return {first, last};
}

ui::Div windowed_column(WindowedColumnOptions o, const WindowedRowBuilder& row) {
    const float total = o.tops.empty() ? 0 : o.tops.back();
    // Before the first frame the column has no size yet: its own height
    // stands in for the view.
    float viewport = o.scroll.bounds().size.height;
    if (viewport <= 0) viewport = o.height;
    const float max_offset = std::max(0.0f, total - o.height);
    ui::Point offset = o.scroll.offset();
    if (offset.y > max_offset) {
        offset.y = max_offset;
        o.scroll.set_offset(offset);
    }
    auto [first, last] = rows_in_view(o.tops, offset.y, viewport, o.overscan);
    std::vector<ui::AnyElement> children;
    children.reserve(last - first + 2);
    if (first > 0) {
        children.emplace_back(ui::div().flex_shrink_0().w_full().h(ui::px(o.tops[first])));
    }
    for (size_t i = first; i < last; ++i) {
        children.emplace_back(ui::div()
                                  .flex_shrink_0()
                                  .w_full()
                                  .h(ui::px(o.tops[i + 1] - o.tops[i]))
                                  .pb(ui::px(o.row_gap))
                                  .flex_col()
                                  .child(row(i)));
    }
    if (last + 1 < o.tops.size() && total > o.tops[last]) {
        children.emplace_back(ui::div().flex_shrink_0().w_full().h(ui::px(total - o.tops[last])));
    }
    return ui::div()
        .id(std::move(o.id))
        .w_full()
        .h(ui::px(o.height))
        .flex_shrink_0()
        .overflow_y_scroll()
        .track_scroll(std::move(o.scroll))
        .flex_col()
        .children(std::move(children));
}

}  // namespace ombrix::app::widgets
