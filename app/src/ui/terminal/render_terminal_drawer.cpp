#include "ui/terminal/render_terminal_drawer.hpp"

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/render_chrome.hpp"

namespace ombrix::app {

ui::Div render_terminal_drawer(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    const TerminalState& t = w.terminal;
    float height = t.terminal_expanded ? 540.0f : t.terminal_height;
    return ui::div()
        .id("terminal-drawer")
        .w_full()
        .h(ui::px(height))
        .flex_shrink_0()
        .bg(r.panel)
        .border_t_1()
        .border_color(r.border)
        .flex_col()
        .overflow_hidden()
        .child(resizer("terminal-resizer", ResizerAxis::Row, r.accent, r)
                   .on_mouse_down(ui::MouseButton::Left,
                                  cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                 ui::Window&, ui::Context<AppWindow>& wcx) {
                                      wcx.stop_propagation();
                                      self.chrome.panel_resize_drag.value = PanelDrag::Terminal{
                                          e.position.y, self.terminal.terminal_height};
                                      wcx.notify();
                                  })))
        .child(ui::div().id("terminal-panel").flex_1().w_full().h_full().overflow_hidden());
}

}  // namespace ombrix::app
