// Mouse selection: clicks, double and triple clicks, shift-clicks, drags
// and the context-menu click.
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/text_boundaries.hpp"

namespace ombrix::app {

void MarkdownEditor::on_mouse_down(float x, float y, int click_count, bool shift,
                                   EditorContext& cx) {
    cx.focus_editor();
    goal_.reset();
    const size_t offset = snap_offset(content_, index_for_mouse_position(x, y));
    if (click_count == 2) {
        ByteRange word = word_range_at(offset);
        selected_range = word;
        selection_reversed = false;
        // Word and line selections don't start a drag, so mouse moves that follow leave them as
        // they are.
        is_selecting = false;
    } else if (click_count >= 3) {
        auto [start, end] = line_range_at(content_, offset);
        selected_range = {start, end};
        selection_reversed = false;
        is_selecting = false;
    } else {
        // Lets `on_mouse_move` extend the selection from here.
        is_selecting = true;
        if (shift) {
            // Shift keeps the fixed end of the current selection and moves only the cursor end.
            select_to(offset);
        } else {
            collapse_at(offset);
        }
        if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{offset});
    }
    cx.notify();
}

void MarkdownEditor::on_mouse_move(float x, float y, EditorContext& cx) {
    // Without a drag started by a single click, moving the mouse changes nothing.
    if (!is_selecting) return;
    const size_t offset = snap_offset(content_, index_for_mouse_position(x, y));
    select_to(offset);
    if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{offset});
    cx.notify();
}

bool MarkdownEditor::on_right_mouse_down(float x, float y, EditorContext& cx) {
    if (single_line) return false;
    cx.focus_editor();
    is_selecting = false;
    const size_t offset = snap_offset(content_, index_for_mouse_position(x, y));
    // A click inside the selection or at either end keeps it, so the menu opens with it still in
    // place. Elsewhere the cursor moves first, so the menu event follows the new position.
    if (selected_range.empty() || offset < selected_range.start || offset > selected_range.end) {
        collapse_at(offset);
        cx.emit(MarkdownEditorEvent::CursorMoved{offset});
        cx.notify();
    }
    cx.emit(MarkdownEditorEvent::ContextMenu{x, y});
    return true;
}

void MarkdownEditor::collapse_at(size_t offset) {
    offset = snap_offset(content_, offset);
    selected_range = {offset, offset};
    selection_reversed = false;
}

// Moves the cursor end, which is the start when the selection is reversed, and leaves the other
// end fixed. Dragging from a forward {5, 8} to 3 first gives {5, 3}, then swaps to {3, 5} and
// marks it reversed, so 5 stays the anchor and start never exceeds end.
void MarkdownEditor::select_to(size_t offset) {
    offset = snap_offset(content_, offset);
    if (selection_reversed) {
        selected_range.start = offset;
    } else {
        selected_range.end = offset;
    }
    if (selected_range.end < selected_range.start) {
        std::swap(selected_range.start, selected_range.end);
        selection_reversed = !selection_reversed;
    }
}

}  // namespace ombrix::app
