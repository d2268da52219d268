#include "ui/document/view_modes.hpp"

#include <algorithm>

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_edit_mode(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    DocumentState& d = w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    if (d.is_editing) {
        save_current_note(w, cx);
        d.is_editing = false;
        d.split_preview = false;
        if (window) w.focus_handle.focus(*window);
    } else {
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            if (e.content() != d.raw_text) e.set_content_with_undo(d.raw_text, ecx);
        });
        d.is_editing = true;
        if (window) d.editor.focus.focus(*window);
    }
    cx.notify();
}

void toggle_split_preview(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    DocumentState& d = w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    if (d.is_editing) {
        d.split_preview = !d.split_preview;
        if (d.split_preview) d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    } else {
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            if (e.content() != d.raw_text) e.set_content_with_undo(d.raw_text, ecx);
        });
        d.is_editing = true;
        d.split_preview = true;
        if (window) d.editor.focus.focus(*window);
    }
    cx.notify();
}

void set_markdown_view_mode(AppWindow& w, bool edit, bool split, ui::Window* window, WindowCx& cx) {
    DocumentState& d = w.doc;
    w.graph_view.show_graph_view = false;
    if (d.view_kind != ViewKind::Markdown) {
        cx.notify();
        return;
    }
    if (!edit) {
        if (d.is_editing) save_current_note(w, cx);
        d.is_editing = false;
        d.split_preview = false;
        if (window) w.focus_handle.focus(*window);
        cx.notify();
        return;
    }
    if (!d.is_editing) {
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            if (e.content() != d.raw_text) e.set_content_with_undo(d.raw_text, ecx);
        });
        if (window) d.editor.focus.focus(*window);
    }
    d.is_editing = true;
    if (split && !d.split_preview) {
        d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    }
    d.split_preview = split;
    cx.notify();
}

void scroll_editor_to_byte_offset(AppWindow& w, size_t offset, WindowCx& cx) {
    ui::ScrollHandle& scroll = w.doc.editor_scroll;
    float view_height = scroll.bounds().size.height;
    if (view_height <= 40) return;  // not laid out yet
    float y = 0;
    float line = 20;
    w.doc.editor.entity.update(cx.app(), [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        y = e.y_offset_for_byte_offset(offset);
        line = std::max(e.line_height, 20.0f);
    });
    float top = std::max(scroll.offset().y, 0.0f);
    float margin = std::min(1.5f * line, view_height / 4);
    float new_top;
    if (y < top + margin) {
        new_top = y - margin;
    } else if (y + line > top + view_height - margin) {
        new_top = y + line + margin - view_height;
    } else {
        return;
    }
    scroll.set_offset({0, std::max(new_top, 0.0f)});
    cx.notify();
}

}  // namespace ombrix::app
