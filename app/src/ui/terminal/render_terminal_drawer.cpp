/*
 * Wraps the shared terminal view in a box of fixed height with a drag handle along its top edge.
 * The height is read from the terminal state on each render, so the maximise button and a resize
 * take effect with the next frame.
 */
#include "ui/terminal/render_terminal_drawer.hpp"

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/terminal/terminal_state.hpp"

namespace ombrix::app {

namespace {
// The maximised drawer's height.
constexpr float kExpandedHeight = 540;
}  // namespace

ui::Div render_terminal_drawer(AppWindow& w, float width, const ThemeRoles& r,
                               ui::Context<AppWindow>& cx) {
    const TerminalState& t = *w.terminal;
    // Maximising leaves terminal_height alone, so restoring brings back the earlier height.
    float height = t.terminal_expanded ? kExpandedHeight : t.terminal_height;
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
                                      // Keeps the press from also reaching the elements around the
                                      // handle.
                                      wcx.stop_propagation();
                                      // Stores the pointer's y and the drawer height at the press,
                                      // the starting point from which a drag can be measured.
                                      self.chrome->panel_resize_drag.value = PanelDrag::Terminal{
                                          e.position.y, self.terminal->terminal_height};
                                      wcx.notify();
                                  })))
        .child(ui::div().flex_1().min_h(ui::px(0)).w_full().overflow_hidden().child(
            render_terminal_panel(w, TerminalHost::Drawer, width, r, cx)));
}

}  // namespace ombrix::app
