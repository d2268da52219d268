// The document toolbar's "»" menu: the right group's controls that did not
// fit the bar, labelled, under the button that opened it.

#include <fmt/core.h>

#include <algorithm>

#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

constexpr float kMenuWidth = 200;

// Reads the anchor point without checking it, so this may run only while the menu is open, which
// is the same as the point being set.
ui::AnyElement render_overflow_menu(const Overlay&, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // For a button at x = 500 in a window 1000 wide, left becomes 500 - 200 + 12 = 312. The inner
    // max keeps the clamp's upper bound from dropping below 8 in a window narrower than 216, since
    // std::clamp needs ordered bounds.
    ui::Point at = *w.chrome->toolbar_overflow_menu;
    // Right-aligned under the button, kept inside the window.
    float left = std::clamp(at.x - kMenuWidth + 12, 8.0f,
                            std::max(8.0f, w.chrome->viewport.width - kMenuWidth - 8));
    // The box stops left presses from propagating, so a press on its padding or an entry does not
    // go on to handlers further out.
    ui::Div box =
        ui::div()
            .id("toolbar-overflow-menu")
            .absolute()
            .left(ui::px(left))
            .top(ui::px(at.y + 14))
            .w(ui::px(kMenuWidth))
            .rounded(ui::px(8))
            .bg(r.surface)
            .border_1()
            .border_color(r.border_strong)
            .shadow_lg()
            .p(ui::px(6))
            .flex_col()
            .gap(ui::px(2))
            .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                     ui::App& app) { app.stop_propagation(); });
    // Entries keep the order of the overflowed list. The enum value makes each element id, so a
    // control listed twice would give two entries the same id.
    for (ToolbarControl control : w.chrome->toolbar_overflowed) {
        box.child(ui::div()
                      .id(fmt::format("toolbar-overflow-item-{}", static_cast<int>(control)))
                      .py(ui::px(6))
                      .px(ui::px(10))
                      .rounded(ui::px(4))
                      .text_size(ui::px(12))
                      .text_color(r.text)
                      .truncate()
                      .cursor_pointer()
                      .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                      .on_click(cx.listener(
                          [control](AppWindow& s, const ui::ClickEvent&, ui::Window& win, Cx& c) {
                              // The menu is closed before the control runs, so an action that
                              // opens something else starts with this menu's state already
                              // cleared. The control is captured by value because the handler
                              // outlives the loop.
                              s.chrome->toolbar_overflow_menu.reset();
                              run_toolbar_control(s, control, win, c);
                              c.notify();
                          }))
                      .child(ui::text(toolbar_control_label(w, control))));
    }
    return box;
}

}  // namespace

// One optional point is the whole state of the menu: it holds a value while the menu is open and
// gives its position. Closing just empties it.
Overlay toolbar_overflow_overlay() {
    return Overlay{
        .id = "toolbar-overflow",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.chrome->toolbar_overflow_menu.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.chrome->toolbar_overflow_menu.reset(); },
        .render = &render_overflow_menu,
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

}  // namespace ombrix::app
