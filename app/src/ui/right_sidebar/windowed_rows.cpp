/*
 * Adds a list's rows to its column, replacing the far rows of a long list with two spacers.
 * Heights are not known until rows are drawn, so a frame is built from the heights in
 * ListGeometry, and invisible probes then record the real ones during drawing. A probe that finds
 * a difference asks for another frame, which is built from the corrected numbers. The tolerance
 * stops this loop once the measurements settle.
 */
#include "ui/right_sidebar/windowed_rows.hpp"

#include <cmath>
#include <utility>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::app {

namespace {

// Measurements that differ by less than this are the same.
constexpr float kTolerance = 0.5f;
// Viewport height assumed before the sidebar was drawn.
constexpr float kFirstViewport = 1200;

// Records the list's top in the scrolling content.
ui::AnyElement top_probe(std::shared_ptr<ListGeometry> geometry, ui::ScrollHandle scroll) {
    return ui::canvas(
               [geometry = std::move(geometry), scroll = std::move(scroll)](ui::Bounds b,
                                                                            ui::Window& window) {
                   // Adding the scroll offset makes the top independent of scrolling: a list drawn
                   // at 50 in a container at 100, scrolled by 200, has its top at 50 - 100 + 200 =
                   // 150.
                   const float top = b.origin.y - scroll.bounds().origin.y + scroll.offset().y;
                   if (!geometry->top_known || std::abs(top - geometry->top) > kTolerance) {
                       geometry->top = top;
                       geometry->top_known = true;
                       window.refresh();
                   }
               },
               [](ui::Bounds, ui::Window&) {})
        .absolute()
        .inset_0();
}

// Records the drawn height of row `index`; `assumed` is the height the
// spacers were built with.
ui::AnyElement row_probe(std::shared_ptr<ListGeometry> geometry, uint64_t serial, size_t index,
                         float assumed) {
    return ui::canvas(
               [geometry = std::move(geometry), serial, index, assumed](ui::Bounds b,
                                                                        ui::Window& window) {
                   // A probe built for earlier rows must not write its height into the
                   // measurements of the present ones.
                   if (geometry->rows_serial != serial || index >= geometry->heights.size()) return;
                   const float h = b.size.height;
                   geometry->heights[index] = h;
                   geometry->typical = h;
                   if (std::abs(h - assumed) > kTolerance) window.refresh();
               },
               [](ui::Bounds, ui::Window&) {})
        .absolute()
        .inset_0();
}

ui::Div spacer(std::string id, float height) {
    return ui::div().id(std::move(id)).w_full().h(ui::px(height)).flex_shrink_0();
}

}  // namespace

void append_list_rows(ui::Div& list, const ListRowsOptions& o) {
    if (o.count <= o.windowed_from) {
        for (size_t i = 0; i < o.count; ++i) list.child(o.row(i));
        return;
    }
    ListGeometry& g = *o.geometry;
    // Has to happen before row_window and height_of read the heights, which must number exactly
    // one per row.
    if (g.rows_serial != o.rows_serial || g.heights.size() != o.count)
        g.reset_rows(o.rows_serial, o.count);
    float viewport = o.scroll.bounds().size.height;
    if (viewport <= 0) viewport = kFirstViewport;
    // The second viewport is the margin of rows built above and below the visible part.
    const RowWindow win = row_window(g, o.count, o.gap, o.scroll.offset().y, viewport, viewport);

    list.child(top_probe(o.geometry, o.scroll));
    if (win.first > 0) list.child(spacer(o.id + "-before", win.space_before));
    for (size_t i = win.first; i < win.last; ++i) {
        // The probe is absolutely positioned over the row, so it takes the row's height without
        // adding to it.
        list.child(o.row(i).child(row_probe(o.geometry, o.rows_serial, i, g.height_of(i))));
    }
    if (win.last < o.count) list.child(spacer(o.id + "-after", win.space_after));
}

ui::Div bordered_row(ui::Div row) {
    return ui::div().flex_col().child(std::move(row));
}

}  // namespace ombrix::app
