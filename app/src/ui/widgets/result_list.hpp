#pragma once

// The result list of a dialog: rows of one height in a scrolling column of
// which only the rows in view are built, each row's box with its highlight,
// and the centred line shown when nothing matches. Which row is
// highlighted, and what a row holds, is the dialog's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/scroll.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app::widgets {

struct ResultListOptions {
    // Element id of the scrolling list (also of the empty state's column).
    std::string id;
    // Number of rows.
    size_t count = 0;
    // Height of a row plus the gap below it, in px. Every row must fit it.
    float row_pitch = 0;
    // The gap below each row, in px (part of `row_pitch`).
    float row_gap = 0;
    // The list is as tall as its rows up to this height, then scrolls.
    float max_height = 340;
    // Whether the list's height counts the gap below the last row.
    bool trailing_gap = true;
    // Scroll position kept by the dialog (for scrolling to the highlighted
    // row); none keeps it under `id`.
    std::optional<ui::ScrollHandle> scroll;
    // Shown instead of the rows when `count` is 0.
    std::string empty_text;
};

// Builds row `index`; called only for rows in view, on each frame.
using RowBuilder = std::function<ui::AnyElement(size_t index)>;

// The windowed list, or the empty state in a column with the list's id.
ui::AnyElement result_list(ResultListOptions options, const ThemeRoles& roles, RowBuilder row);

// The empty state alone: faint 12 px text centred in a band 24 px high
// above and below.
ui::Div empty_state(std::string text, const ThemeRoles& roles);

struct RowLook {
    // Edge of the highlighted row (on the hovered-row background).
    ui::Rgba highlight_border;
    // Background of the other rows.
    ui::Rgba rest_background;
    // Edge of the other rows; none draws them without an edge, so the
    // highlighted row is 2 px taller than the rest.
    std::optional<ui::Rgba> rest_border;
    // Background and edge under the pointer; none for the hairline colour.
    std::optional<ui::Rgba> hover_background;
    std::optional<ui::Rgba> hover_border;
};

// A clickable row box in `look`'s colours. Padding, corners and content are the caller's.
ui::Div result_row(std::string id, bool highlighted, const RowLook& look, const ThemeRoles& roles);

// How a row's title meets a row too narrow for it.
enum class TitleFit : uint8_t {
    Cut,   // one line ending in "…" (names in a list)
    Wrap,  // as many lines as it needs (what must be read whole)
};

// A row's first line: the bold 12 px title in `color` at the left, cut or
// wrapped by `fit` when the row is too narrow, and `trailing` (a tag, a
// line number) at the right at its full width, level with the title's
// first line.
ui::Div row_head(std::string title, ui::Rgba color, ui::Div trailing, TitleFit fit = TitleFit::Cut);

}  // namespace ombrix::app::widgets
