#pragma once

// A scrolling column of rows of possibly different heights of which only
// the rows in view are built: spacers stand in for the rows above and
// below. For lists too long to build whole on every frame whose rows are
// not all of one height (the uniform list of `result_list` wants one).
// The heights are known beforehand, or (rows of wrapped text) measured as
// the rows are drawn and guessed for rows never drawn.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/scroll.hpp"

namespace ombrix::app::widgets {

// Where each row starts: `tops[i]` is the top of row i and `tops.back()`
// the height of the whole column (so there are one more tops than rows).
// Built from the rows' heights, each including the gap below it.
std::vector<float> row_tops(const std::vector<float>& heights);

// The rows [first, last) that reach into the band [offset - overscan,
// offset + viewport + overscan); an empty range when there are no rows.
std::pair<size_t, size_t> rows_in_view(const std::vector<float>& tops, float offset, float viewport,
                                       float overscan);

struct WindowedColumnOptions {
    // Element id of the scrolling column.
    std::string id;
    // The rows' tops as `row_tops` gives them.
    std::vector<float> tops;
    // Height of the column in px (with `measured`: at most).
    float height = 0;
    // Where the column is scrolled; the dialog keeps it across frames.
    ui::ScrollHandle scroll;
    // The gap below each row in px (part of its height in the tops).
    float row_gap = 0;
    // Rows built beyond each edge of the view, in px.
    float overscan = 160;
    // Rows whose heights are known only once they are laid out: each built
    // row takes the height its content needs and is handed, once laid out,
    // to `measured` with its index and that height (the gap not counted);
    // the tops hold what is known or guessed of every row. The column is as
    // tall as its rows up to `height` and no gap follows its last row. A
    // frame whose built rows turn out not to fill the view asks for another.
    std::function<void(size_t index, float height)> measured;
};

// Builds row `index`; unless the rows are `measured`, it must be as tall as
// its entry in the tops says, less the gap.
using WindowedRowBuilder = std::function<ui::AnyElement(size_t index)>;

// The column: the rows in view between two spacers. A row asked for with
// the scroll handle's `scroll_to_item` is brought into view by its top in
// the tops, and a scroll position past the end (after the rows got fewer)
// is pulled back, before the rows in view are chosen.
ui::Div windowed_column(WindowedColumnOptions options, const WindowedRowBuilder& row);

}  // namespace ombrix::app::widgets
