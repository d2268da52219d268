#include "ui/chrome/render_chrome.hpp"

#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

ui::Div render_global_header(const AppWindow&, const ThemeRoles& r) {
    return ui::div()
        .id("global-header")
        .w_full()
        .h(ui::px(40))
        .flex_shrink_0()
        .px(ui::px(12))
        .bg(r.panel)
        .border_b_1()
        .border_color(r.border);
}

ui::Div render_tab_strip(const AppWindow&, const ThemeRoles& r) {
    return ui::div()
        .id("tab-strip")
        .w_full()
        .h(ui::px(38))
        .flex_shrink_0()
        .bg(r.panel)
        .border_b_1()
        .border_color(r.border);
}

ui::Div render_top_toolbar(const AppWindow&, const ThemeRoles& r) {
    return ui::div()
        .id("top-toolbar")
        .w_full()
        .h(ui::px(38))
        .flex_shrink_0()
        .px(ui::px(12))
        .bg(r.chrome)
        .border_b_1()
        .border_color(r.border);
}

ui::Div render_bottom_status_bar(const AppWindow& w, const ThemeRoles& r) {
    return ui::div()
        .id("status-bar")
        .w_full()
        .h(ui::px(24))
        .flex_shrink_0()
        .px(ui::px(12))
        .flex_row()
        .items_center()
        .justify_between()
        .bg(r.panel)
        .border_t_1()
        .border_color(r.border)
        .text_size(ui::px(12))
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .gap(ui::px(12))
                   .child(ui::div()
                              .id("status-message")
                              .text_color(r.text_faint)
                              .whitespace_nowrap()
                              .child(ui::text(w.feedback.status_message))));
}

ui::Div resizer(std::string id, ResizerAxis axis, ui::Rgba hover, const ThemeRoles& r) {
    ui::Div d = ui::div().id(std::move(id));
    if (axis == ResizerAxis::Column) {
        d.w(ui::px(4)).h_full().flex_shrink_0().cursor(ui::CursorStyle::ResizeColumn);
    } else {
        d.w_full().h(ui::px(4)).flex_shrink_0().cursor(ui::CursorStyle::ResizeRow);
    }
    return std::move(d).bg(r.chrome).hover([hover](ui::StyleBuilder& s) { s.bg(hover); });
}

}  // namespace ombrix::app
