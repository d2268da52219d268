#pragma once

// The Edit menu on a focused board: each item does what its key does there
// (Undo Ctrl+Z, Redo Ctrl+Shift+Z, Cut Ctrl+X, Copy Ctrl+C, Paste Ctrl+V,
// Select All Ctrl+A), so the board's own key handling decides what that is.

#include <string_view>

#include "markdown_editor/edit_menu_actions.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/input.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

namespace edit_menu_keys_detail {

template <typename Action, typename OnKey>
void bind_as_key(ui::Div& root, ui::Context<AppWindow>& cx, const OnKey& on_key,
                 std::string_view key, bool shift) {
    ui::Keystroke stroke{.modifiers = {.control = true, .shift = shift}, .key = std::string(key)};
    root.on_action<Action>(
        cx.listener([on_key, stroke](AppWindow& w, const Action&, ui::Window& window,
                                     ui::Context<AppWindow>& c) { on_key(w, stroke, window, c); }));
}

}  // namespace edit_menu_keys_detail

// `on_key(AppWindow&, const ui::Keystroke&, ui::Window&, ui::Context<AppWindow>&)`
// receives the item's keystroke.
template <typename OnKey>
void bind_edit_menu_as_keys(ui::Div& root, ui::Context<AppWindow>& cx, const OnKey& on_key) {
    using namespace edit_menu_keys_detail;
    bind_as_key<app_menu::UndoAction>(root, cx, on_key, "z", false);
    bind_as_key<app_menu::RedoAction>(root, cx, on_key, "z", true);
    bind_as_key<app_menu::CutAction>(root, cx, on_key, "x", false);
    bind_as_key<app_menu::CopyAction>(root, cx, on_key, "c", false);
    bind_as_key<app_menu::PasteAction>(root, cx, on_key, "v", false);
    bind_as_key<app_menu::SelectAllAction>(root, cx, on_key, "a", false);
}

}  // namespace ombrix::app
