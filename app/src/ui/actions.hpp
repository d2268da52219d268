#pragma once

#include "ombrix/ui/div.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

// Binds the 39 app_menu actions on the root element.
ui::Div bind_app_menu_actions(ui::Div root, ui::Context<AppWindow>& cx);

// Runs an edit action on the main editor while a note is being edited.
enum class EditAction : uint8_t { Undo, Redo, Cut, Copy, Paste, SelectAll };
void forward_edit_action(AppWindow& w, EditAction action, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
