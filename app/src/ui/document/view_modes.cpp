/*
 * Switches a Markdown note between preview, editor and split view, and scrolls the editor or the
 * preview to a given place in the text. The mode lives in two flags of the document state, and
 * split_preview is set here only together with is_editing. Going into the editor loads raw_text
 * into it; going back to the preview first saves what was typed. Window pointers may be null, in
 * which case the focus stays where it is.
 */
#include "ui/document/view_modes.hpp"

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "editor_tools/view_geometry.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

// The editor's row top for `offset` and its line height (at least 20 px).
std::pair<float, float> row_of(AppWindow& w, size_t offset, WindowCx& cx) {
    float y = 0;
    float line = 20;
    // The update fills both locals before they are returned. A line height of 16 is raised to 20,
    // one of 24 stays.
    w.doc->editor.entity.update(cx.app(), [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        y = e.y_offset_for_byte_offset(offset);
        line = std::max(e.line_height, 20.0f);
    });
    return {y, line};
}

// Puts the note's text into the editor as one undo step, only when it
// differs (so a visit to the preview that changed nothing keeps the history).
void load_editor_from_note(AppWindow& w, WindowCx& cx) {
    DocumentState& d = *w.doc;
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        if (e.content() != d.raw_text) e.set_content_with_undo(d.raw_text, ecx);
    });
}

// Leaving the editor writes its unsaved edits; a visit that changed nothing
// leaves the file alone (an encrypted note would otherwise get new bytes).
void save_edits_leaving_editor(AppWindow& w, WindowCx& cx) {
    DocumentState& d = *w.doc;
    // The text is compared as well as the flag, so an edit that has not marked the note dirty is
    // still saved.
    if (d.note_dirty || w.editor_text(d.editor, cx.app()) != d.raw_text) save_current_note(w, cx);
}

}  // namespace

void toggle_edit_mode(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    if (d.is_editing) {
        // This must run while is_editing is still true: save_note takes the editor's text into
        // raw_text only then, and would otherwise write the old text.
        save_edits_leaving_editor(w, cx);
        d.is_editing = false;
        d.split_preview = false;
        if (window) w.focus_handle.focus(*window);
    } else {
        load_editor_from_note(w, cx);
        d.is_editing = true;
        if (window) d.editor.focus.focus(*window);
    }
    cx.notify();
}

void toggle_split_preview(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    if (d.is_editing) {
        d.split_preview = !d.split_preview;
        // Parsed anew on opening only, so the preview starts from the current raw_text.
        if (d.split_preview) d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    } else {
        load_editor_from_note(w, cx);
        d.is_editing = true;
        d.split_preview = true;
        if (window) d.editor.focus.focus(*window);
    }
    cx.notify();
}

void set_markdown_view_mode(AppWindow& w, bool edit, bool split, ui::Window* window, WindowCx& cx) {
    DocumentState& d = *w.doc;
    // The graph view is hidden for every kind of document, which is why the early return below
    // also notifies.
    w.graph_view->show_graph_view = false;
    if (d.view_kind != ViewKind::Markdown) {
        cx.notify();
        return;
    }
    if (!edit) {
        if (d.is_editing) save_edits_leaving_editor(w, cx);
        d.is_editing = false;
        d.split_preview = false;
        if (window) w.focus_handle.focus(*window);
    } else {
        if (!d.is_editing) {
            load_editor_from_note(w, cx);
        } else if (split && !d.split_preview) {
            // Asking for a split that is already open skips the parse.
            d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
        }
        d.is_editing = true;
        d.split_preview = split;
        if (window) d.editor.focus.focus(*window);
    }
    cx.notify();
}

void ensure_editor_cursor_visible(AppWindow& w, size_t offset, WindowCx& cx) {
    ui::ScrollHandle& scroll = w.doc->editor_scroll;
    ScrollView view{.height = scroll.bounds().size.height, .top = scroll.offset().y};
    if (view.height <= 40) return;  // not laid out yet
    auto [y, line] = row_of(w, offset, cx);
    // No value means the scroll stays as it is, without a redraw.
    if (auto top = top_to_show_caret(y, line, view)) {
        scroll.set_offset({0, *top});
        cx.notify();
    }
}

void scroll_editor_to_byte_offset(AppWindow& w, size_t offset, WindowCx& cx) {
    ui::ScrollHandle& scroll = w.doc->editor_scroll;
    auto [y, line] = row_of(w, offset, cx);
    // Unlike ensure_editor_cursor_visible, this sets the position on each call, even if the row is
    // already in view.
    scroll.set_offset({0, top_to_reveal_offset(y, scroll.bounds().size.height)});
    cx.notify();
}

void sync_split_preview_scroll(AppWindow& w, size_t caret, WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (!d.is_editing || !d.split_preview || d.document.blocks.empty()) return;
    size_t length = d.editor.entity.read(cx.app()).content().size();
    // An empty note counts as having no visible blocks, and the block list is not worked out for
    // it.
    size_t visible = length == 0 ? 0 : visible_preview_block_indices(w).size();
    if (auto item = split_preview_item(caret, length, visible)) {
        w.preview->preview_scroll.scroll_to_item(*item);
        cx.notify();
    }
}

}  // namespace ombrix::app
