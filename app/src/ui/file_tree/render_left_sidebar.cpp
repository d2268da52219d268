#include "ui/file_tree/render_left_sidebar.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

ui::Div render_left_sidebar(const AppWindow& w, const ThemeRoles& r) {
    return ui::div()
        .id("left-sidebar")
        .w(ui::px(w.chrome.left_sidebar_width))
        .h_full()
        .flex_shrink_0()
        .flex_col()
        .bg(r.panel)
        .border_r_1()
        .border_color(r.border);
}

}  // namespace ombrix::app
