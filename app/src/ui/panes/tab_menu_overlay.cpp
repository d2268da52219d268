/*
 * Describes the tab context menu as an overlay whose open state is just whether an optional in the
 * pane state holds a value.
 */
#include "ui/app_window.hpp"
#include "ui/chrome/context_menus/render_context_menus.hpp"
#include "ui/overlays.hpp"
#include "ui/panes/panes_state.hpp"

namespace ombrix::app {

Overlay tab_context_menu_overlay() {
    return Overlay{
        .id = "tab-context-menu",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.panes->tab_context_menu.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.panes->tab_context_menu.reset(); },
        .render = render_tab_context_menu,
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

}  // namespace ombrix::app
