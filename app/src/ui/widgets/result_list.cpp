/*
 * Draws scrolling lists of equally high rows, together with the row frames, row headings and empty
 * message that go in them. The list asks the caller's builder for a row only when its index falls
 * in the requested range, so a long list doesn't build all its rows at once. Callers normally
 * build each row from result_row and row_head.
 */
#include "ui/widgets/result_list.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ombrix/ui/elements.hpp"

namespace ombrix::app::widgets {

ui::Div empty_state(std::string text, const ThemeRoles& r) {
    return ui::div()
        .py(ui::px(24))
        .flex_row()
        .justify_center()
        .text_size(ui::px(12))
        .text_color(r.text_faint)
        .child(ui::text(std::move(text)));
}

ui::AnyElement result_list(ResultListOptions o, const ThemeRoles& r, RowBuilder row) {
    // An empty list keeps its id and shows the message; it also never reaches the height sum
    // below, which would take a gap away from zero rows.
    if (o.count == 0) {
        return ui::AnyElement(ui::div()
                                  .id(std::move(o.id))
                                  .flex_col()
                                  .child(empty_state(std::move(o.empty_text), r)));
    }
    // The pitch includes the gap below a row. Three rows with a pitch of 40 and a gap of 4 take
    // 116, or 120 when the last gap is kept.
    const float rows_height =
        o.row_pitch * static_cast<float>(o.count) - (o.trailing_gap ? 0.0f : o.row_gap);
    // The list calls the builder after this function has returned, so the closure shares ownership
    // of it.
    auto build = std::make_shared<const RowBuilder>(std::move(row));
    ui::UniformList list = ui::uniform_list(
        std::move(o.id), o.count,
        [build, count = o.count, pitch = o.row_pitch, gap = o.row_gap](size_t first, size_t last,
                                                                       ui::Window&, ui::App&) {
            std::vector<ui::AnyElement> out;
            out.reserve(last - first);
            // The range is also checked against the count, so the builder never gets an index past
            // the last row.
            for (size_t i = first; i < last && i < count; ++i) {
                out.push_back(ui::AnyElement(
                    ui::div().w_full().h(ui::px(pitch)).pb(ui::px(gap)).child((*build)(i))));
            }
            return out;
        });
    // A short list is only as high as its rows; a longer one stops at max_height and scrolls.
    list.w_full().h(ui::px(std::min(o.max_height, rows_height)));
    if (o.scroll) list.track_scroll(std::move(*o.scroll));
    return ui::AnyElement(std::move(list));
}

ui::Div result_row(std::string id, bool highlighted, const RowLook& look, const ThemeRoles& r) {
    ui::Div row = ui::div()
                      .id(std::move(id))
                      .cursor_pointer()
                      .hover([bg = look.hover_background.value_or(r.border),
                              edge = look.hover_border.value_or(r.border)](ui::StyleBuilder& s) {
                          s.bg(bg).border_color(edge);
                      });
    if (highlighted) {
        row.bg(r.surface_hover).border_1().border_color(look.highlight_border);
    } else {
        row.bg(look.rest_background);
        if (look.rest_border) row.border_1().border_color(*look.rest_border);
    }
    return row;
}

ui::Div row_head(std::string title, ui::Rgba color, ui::Div trailing, TitleFit fit) {
    ui::Div head = ui::div()
                       .text_size(ui::px(12))
                       .font_weight(uint16_t{700})
                       .text_color(color)
                       .flex_shrink()
                       .min_w(ui::px(0));
    ui::Div row = ui::div().flex_row().justify_between().gap(ui::px(8));
    // A cut title stays on one line and is centred with the trailing element; otherwise it fills
    // the free width, may wrap, and both start at the top.
    if (fit == TitleFit::Cut) {
        head.truncate();
        row.items_center();
    } else {
        head.flex_1();
        row.items_start();
    }
    return std::move(row)
        .child(std::move(head).child(ui::text(std::move(title))))
        .child(std::move(trailing).flex_shrink_0());
}

}  // namespace ombrix::app::widgets
