#include "ui/right_sidebar/render_right_sidebar.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

ui::Div render_right_sidebar(const AppWindow& w, const ThemeRoles& r) {
    return ui::div()
        .id("right-sidebar")
        .w(ui::px(w.chrome.right_sidebar_width))
        .h_full()
        .flex_shrink_0()
        .flex_col()
        .bg(r.panel)
        .border_l_1()
        .border_color(r.border);
}

}  // namespace ombrix::app
