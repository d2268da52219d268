#pragma once

// The open note's view modes: source editor, preview, or both side by side.

#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// Switches between the source editor and the preview; leaving the editor
// saves the note. Nothing for documents that are not notes.
void toggle_edit_mode(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Shows or hides the preview beside the source editor (opening the editor
// when the preview alone was shown). Nothing for documents that are not notes.
void toggle_split_preview(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
