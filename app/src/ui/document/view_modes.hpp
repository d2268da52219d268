#pragma once

// The open note's view modes: source editor, preview, or both side by side.

#include <cstddef>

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

// Scrolls the source editor only as far as needed to show the row of the
// byte offset with a margin of one and a half rows (at most a quarter of
// the view); nothing before the view is laid out.
void ensure_editor_cursor_visible(AppWindow& w, size_t offset, ui::Context<AppWindow>& cx);

// In split mode, scrolls the preview to the block at the caret's share of
// the text: its top for a caret at the start, its last visible block for
// one at the end.
void sync_split_preview_scroll(AppWindow& w, size_t caret, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
