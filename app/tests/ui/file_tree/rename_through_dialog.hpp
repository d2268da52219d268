#pragma once

#include <filesystem>
#include <string_view>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/ui.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/file_tree/file_commands.hpp"

namespace ombrix::app::testing {

// Renames `entry` as a user does: opens the rename dialog over it (from
// `window`, when given), types `name` into its input and confirms.
inline void rename_through_dialog(AppWindow& win, const std::filesystem::path& entry,
                                  std::string_view name, ui::Context<AppWindow>& cx,
                                  ui::Window* window = nullptr) {
    start_rename(win, entry, window, cx);
    win.update_editor(win.rename->rename_input, cx.app(),
                      [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(name, ecx); });
    confirm_rename(win, cx);
}

}  // namespace ombrix::app::testing
