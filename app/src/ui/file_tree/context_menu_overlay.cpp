#include "ui/app_window.hpp"
#include "ui/file_tree/file_tree_state.hpp"

namespace ombrix::app {

Overlay tree_context_menu_overlay() {
    return Overlay{
        .id = "file-context-menu",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.tree.tree_context_menu.has_value(); },
        .close =
            [](AppWindow& w, Overlay::Cx&) {
                w.tree.tree_context_menu.reset();
                w.tree.tree_context_target.reset();
            },
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

}  // namespace ombrix::app
