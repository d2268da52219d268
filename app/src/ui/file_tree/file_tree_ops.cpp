#include "ui/file_tree/file_tree_ops.hpp"

#include "ombrix/core/path.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

void reveal_active_file_in_tree(AppWindow& w, ui::Context<AppWindow>& cx) {
    const fs::path& root = w.vault.root();
    for (fs::path folder = w.doc.path.parent_path();
         core::path_starts_with(folder, root) && folder != root; folder = folder.parent_path()) {
        w.tree.collapsed_folders.erase(folder);
    }
    w.chrome.left_sidebar_open = true;
    cx.notify();
}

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
