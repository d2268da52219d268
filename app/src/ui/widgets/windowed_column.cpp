#include "ui/widgets/windowed_column.hpp"

#include <algorithm>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"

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

namespace {

// A box over a measured row that hands the row's laid-out height to the
// column's owner and asks for another frame when the rows built do not
// reach an edge of the view they were meant to fill.
ui::AnyElement row_measure(const WindowedColumnOptions& o, size_t index, size_t first, size_t last,
                           float gap) {
    const size_t rows = o.tops.size() - 1;
    return ui::AnyElement(ui::canvas(
                              [measured = o.measured, scroll = o.scroll, index, first, last, rows,
                               gap](ui::Bounds b, ui::Window& window) {
                                  measured(index, std::max(0.0f, b.size.height - gap));
                                  const ui::Bounds view = scroll.bounds();
                                  const bool short_above =
                                      index == first && first > 0 && b.top() > view.top();
                                  const bool short_below = index + 1 == last && last < rows &&
                                                           b.bottom() < view.bottom();
                                  if (short_above || short_below) window.refresh();
                              },
                              [](ui::Bounds, ui::Window&) {})
                              .absolute()
                              .inset_0());
}

}  // namespace

ui::Div windowed_column(WindowedColumnOptions o, const WindowedRowBuilder& row) {
    const float total = o.tops.empty() ? 0 : o.tops.back();
    const size_t rows = o.tops.empty() ? 0 : o.tops.size() - 1;
    const bool measured = static_cast<bool>(o.measured);
    // Before the first frame the column has no size yet: its own height
    // stands in for the view. A measured column may have been shorter on the
    // last frame than its rows make it now: it is planned at its full height.
    float viewport = o.scroll.bounds().size.height;
    if (viewport <= 0 || measured) viewport = o.height;
    ui::Point offset = o.scroll.offset();
    // The rows are not all children of the column (spacers stand in for
    // most), so the row asked for is found here by its top.
    auto& state = o.scroll.state();
    if (state.pending_item && *state.pending_item < rows) {
        const size_t item = *state.pending_item;
        const float bottom = o.tops[item + 1] - (item + 1 < rows || !measured ? o.row_gap : 0.0f);
        offset.y =
            ui::scroll_offset_for_item(offset.y, viewport, o.tops[item], bottom, state.strategy);
    }
    state.pending_item.reset();
    const float max_offset = std::max(0.0f, total - o.height);
    offset.y = std::clamp(offset.y, 0.0f, max_offset);
    if (offset.y != o.scroll.offset().y) o.scroll.set_offset(offset);
    auto [first, last] = rows_in_view(o.tops, offset.y, viewport, o.overscan);
    std::vector<ui::AnyElement> children;
    children.reserve(last - first + 2);
    if (first > 0) {
        children.emplace_back(ui::div().flex_shrink_0().w_full().h(ui::px(o.tops[first])));
    }
    for (size_t i = first; i < last; ++i) {
        ui::Div box = ui::div().flex_shrink_0().w_full().flex_col();
        if (!measured) {
            box.h(ui::px(o.tops[i + 1] - o.tops[i])).pb(ui::px(o.row_gap));
            children.emplace_back(std::move(box).child(row(i)));
            continue;
        }
        const float gap = i + 1 < rows ? o.row_gap : 0.0f;
        if (gap > 0) box.pb(ui::px(gap));
        box.relative().child(row(i)).child(row_measure(o, i, first, last, gap));
        children.emplace_back(std::move(box));
    }
    if (last + 1 < o.tops.size() && total > o.tops[last]) {
        children.emplace_back(ui::div().flex_shrink_0().w_full().h(ui::px(total - o.tops[last])));
    }
    ui::Div column = ui::div().id(std::move(o.id)).w_full();
    if (measured) {
        column.max_h(ui::px(o.height));
    } else {
        column.h(ui::px(o.height)).flex_shrink_0();
    }
    return std::move(column)
        .overflow_y_scroll()
        .track_scroll(std::move(o.scroll))
        .flex_col()
        .children(std::move(children));
}

}  // namespace ombrix::app::widgets
