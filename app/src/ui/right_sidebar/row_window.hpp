#pragma once

// Where the rows of a long sidebar list lie, from the heights they had when
// last drawn (the height of a drawn row for those never drawn), so that a
// list of thousands of rows builds only the rows near the viewport. Plain
// data in, plain data out: no drawing, no window.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrix::app {

// Lists with more rows than this build only the rows near the viewport;
// shorter lists build every row.
inline constexpr size_t kWindowedListFrom = 64;
// The same for lists of cards several lines tall (a mention and its line):
// a viewport holds a few of them.
inline constexpr size_t kWindowedCardsFrom = 16;
// Height assumed for a row before any row of the list was drawn.
inline constexpr float kEstimatedRowHeight = 24;

// What the last frames measured of one list. Written while the window lays
// the list out; read when the next frame builds it.
struct ListGeometry {
    // Which set of rows the heights belong to; a new set forgets them.
    uint64_t rows_serial = 0;
    // Offset of the list's top in the scrolling content (none: not drawn).
    float top = 0;
    bool top_known = false;
    // Drawn height of each row (0: not drawn yet).
    std::vector<float> heights;
    // Height of the last row drawn (0: none yet).
    float typical = 0;

    // Starts over for a new set of `count` rows.
    void reset_rows(uint64_t serial, size_t count);
    // The height a row is assumed to have.
    float height_of(size_t row) const;
};

// The run of rows to build and the space the others take.
struct RowWindow {
    size_t first = 0;        // first row built
    size_t last = 0;         // one past the last row built
    float space_before = 0;  // height of the spacer before `first` (0: none)
    float space_after = 0;   // height of the spacer after `last - 1` (0: none)
    friend bool operator==(const RowWindow&, const RowWindow&) = default;
};

// The rows of a list (rows `gap` apart) overlapping the viewport
// [view_top, view_top + view_height) widened by `margin` on both sides;
// offsets are in the scrolling content. At least one row is built when the
// list has any, so a list far from the viewport still measures a row. The
// spacers include the gaps of the rows they stand for, so that the built
// rows lie where they would lie in the whole list.
RowWindow row_window(const ListGeometry& geometry, size_t count, float gap, float view_top,
                     float view_height, float margin);

}  // namespace ombrix::app
