// Theme, readable width and zen mode from commands and settings.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_theme(AppWindow& w, WindowCx& cx) {
    AppearanceState& a = w.appearance;
    a.light_mode = !a.light_mode;
    a.theme_id = a.light_mode ? "catppuccin-latte" : "catppuccin-mocha";
    set_status(w, std::string("主题已切换: ") + (a.light_mode ? "☀️ 浅色 (Catppuccin Latte)"
                                                              : "🌙 深色 (Catppuccin Mocha)"));
    sync_editors_theme(w, cx);
    persist_app_state(w);
    cx.notify();
}

void toggle_readable_line_width(AppWindow& w, WindowCx& cx) {
    w.appearance.readable_line_width = !w.appearance.readable_line_width;
    persist_app_state(w);
    cx.notify();
}

void toggle_zen_mode(AppWindow& w, WindowCx& cx) {
    ChromeState& c = w.chrome;
    if (!c.zen_mode) {
        c.sidebar_open_before_zen = {c.left_sidebar_open, c.right_sidebar_open};
        c.left_sidebar_open = false;
        c.right_sidebar_open = false;
        set_status(w, "🧘 已进入专注写作模式");
    } else {
        c.left_sidebar_open = c.sidebar_open_before_zen.first;
        c.right_sidebar_open = c.sidebar_open_before_zen.second;
        set_status(w, "已退出专注写作模式");
    }
    c.zen_mode = !c.zen_mode;
    cx.notify();
}

}  // namespace ombrix::app
