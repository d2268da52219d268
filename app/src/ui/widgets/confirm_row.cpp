/*
 * Builds the bottom row of a confirming dialog from the texts, colours and click handlers passed
 * in. Both buttons start from one shared box, which sets their size, label and handler, and then
 * get their own colours. The options are taken by value and moved into the elements, so a caller
 * that moves them in must not use them afterwards.
 */
#include "ui/widgets/confirm_row.hpp"

#include <utility>

#include "ombrix/ui/elements.hpp"

namespace ombrix::app::widgets {

namespace {

ui::Div button_box(ConfirmButton b) {
    return ui::div()
        .id(std::move(b.id))
        .py(ui::px(4))
        .px(ui::px(12))
        .rounded(ui::px(6))
        .text_size(ui::px(12))
        .whitespace_nowrap()  // a button's label stays on one line
        .flex_shrink_0()
        .cursor_pointer()
        .child(ui::text(std::move(b.label)))
        .on_click(std::move(b.on_click));
}

}  // namespace

ui::Div cancel_button(ConfirmButton b, const ThemeRoles& r) {
    // The hover colour is copied into the closure, which runs later and so must not hold a
    // reference to the theme.
    return button_box(std::move(b))
        .bg(r.border)
        .text_color(r.text)
        .hover([bg = r.border_strong](ui::StyleBuilder& s) { s.bg(bg); });
}

ui::Div confirm_button(ConfirmButton b, const ThemeRoles& r) {
    // Read before the button is moved into button_box.
    ui::Rgba color = b.color;
    return button_box(std::move(b)).bg(color).text_color(r.panel).font_weight(uint16_t{700});
}

ui::Div confirm_row(ConfirmRowOptions o, const ThemeRoles& r) {
    ui::Div row = ui::div().flex_row().items_center().justify_between();
    // Zero or a negative value adds no top padding at all.
    if (o.top_padding > 0) row.pt(ui::px(o.top_padding));
    // The hint's box stays even when empty, so the buttons keep to the right.
    // A long hint wraps; the buttons keep their width.
    return std::move(row)
        .gap(ui::px(12))
        .child(ui::div()
                   .flex_shrink()
                   .min_w(ui::px(0))
                   .text_size(ui::px(12))
                   .text_color(r.text_faint)
                   .child(ui::text(std::move(o.hint))))
        .child(ui::div()
                   .flex_row()
                   .flex_shrink_0()
                   .gap(ui::px(8))
                   .child(cancel_button(std::move(o.cancel), r))
                   .child(confirm_button(std::move(o.confirm), r)));
}

}  // namespace ombrix::app::widgets
