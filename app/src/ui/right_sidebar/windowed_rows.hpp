#pragma once

// The rows of a right-sidebar list, built whole for a short list and only
// near the sidebar's viewport for a long one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/right_sidebar/row_window.hpp"

namespace ombrix::app {

struct ListRowsOptions {
    // The list's id; its spacers are "<id>-before" and "<id>-after".
    std::string id;
    // The list's measurements, kept across frames.
    std::shared_ptr<ListGeometry> geometry;
    // Changes whenever the rows change (a new note, a new scan, a new
    // filter); the measured heights are forgotten then.
    uint64_t rows_serial = 0;
    size_t count = 0;
    // The list's gap between rows, as set on the list.
    float gap = 0;
    // The sidebar's scrolling container.
    ui::ScrollHandle scroll;
    // Builds row `i`.
    std::function<ui::Div(size_t)> row;
    // Lists of more rows than this build only the rows near the viewport.
    size_t windowed_from = kWindowedListFrom;
};

// Appends the rows to `list` (a column with `gap` between children). A list
// of up to `windowed_from` rows gets every row. A longer one gets the
// rows overlapping the viewport and a viewport's height either side, with
// spacers standing for the others; the rows built measure themselves and
// the list its top, and the window draws again when a measurement moved
// the rows.
void append_list_rows(ui::Div& list, const ListRowsOptions& options);

// A row with a border, as a row of such a list: the list measures a row
// from inside it, so the bordered box sits in a plain one.
ui::Div bordered_row(ui::Div row);

}  // namespace ombrix::app
