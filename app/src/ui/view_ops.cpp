// View modes, zoom, the dialogs the menu opens and quitting.

#include <algorithm>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

// Keeps the editor one pixel below the preview. The preview is held to 12–24 and the editor to
// 11–23, so a step of +1 at 24 leaves 24 and 23. A reset ignores the step and gives 15 and 14.
void AppWindow::adjust_font_size(bool reset, float step, ui::Context<AppWindow>& cx) {
    float preview = reset ? 15.0f : clamp_size(preview_font_size + step, 12, 24);
    float editor_size = reset ? 14.0f : preview - 1;
    editor_size = clamp_size(editor_size, 11, 23);
    preview_font_size = preview;
    update_editor(editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_font_size(editor_size, ecx);
    });
    persist_app_state();
    bool zh = prefers_chinese(locale);
    status_message = fmt::format("{}: {:.0f}px ({}: {:.0f}px)", zh ? "预览字号" : "Preview Font",
                                 preview, zh ? "编辑字号" : "Editor Font", editor_size);
    cx.notify();
}

// Leaving edit mode saves the note and also closes the split, which exists only while editing.
// Views with a nonzero view_kind are left alone, and without a window the mode changes but the
// focus doesn't move.
void AppWindow::toggle_edit_mode(ui::Window* window, ui::Context<AppWindow>& cx) {
    if (view_kind != 0) return;
    if (is_editing) {
        save_current_note(cx);
        is_editing = false;
        split_preview = false;
        if (window) focus_handle.focus(*window);
    } else {
        update_editor(editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            // An editor that already holds raw_text is left untouched; a differing text goes in
            // through the undo-aware call.
            if (e.content() != raw_text) e.set_content_with_undo(raw_text, ecx);
        });
        is_editing = true;
        if (window) editor.focus.focus(*window);
    }
    cx.notify();
}

// While editing this only flips the preview; from reading mode it turns on editing and the split
// together.
void AppWindow::toggle_split_preview(ui::Window* window, ui::Context<AppWindow>& cx) {
    if (view_kind != 0) return;
    if (is_editing) {
        split_preview = !split_preview;
        // Parsed again from raw_text when the preview opens, because the text may have changed
        // since document was last built.
        if (split_preview) document = markdown::DocumentTree::from_markdown(raw_text, path);
    } else {
        update_editor(editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            if (e.content() != raw_text) e.set_content_with_undo(raw_text, ecx);
        });
        is_editing = true;
        split_preview = true;
        if (window) editor.focus.focus(*window);
    }
    cx.notify();
}

void AppWindow::open_command_palette(ui::Window* window, ui::Context<AppWindow>& cx) {
    palette_open = true;
    // The selection and the input are both reset, so nothing typed or chosen earlier carries over
    // to this opening.
    palette_selected = 0;
    update_editor(palette_input, cx.app(),
                  [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) palette_input.focus.focus(*window);
    cx.notify();
}

// Closes the tree menu and the palette, then runs the search at once, so the results are there
// when the dialog is first drawn. An absent scope searches without a folder limit.
void AppWindow::open_search_modal_with_query(std::string_view query,
                                             std::optional<std::string> scope, ui::Window* window,
                                             ui::Context<AppWindow>& cx) {
    tree_context_menu.reset();
    tree_context_target.reset();
    palette_open = false;
    search_modal_open = true;
    // The scope is stored before the search because the view passed below points into this member.
    // sync_vault_changes reads it again to repeat the search while the dialog is open.
    search_scope = std::move(scope);
    search_selected = 0;
    update_editor(search_input, cx.app(),
                  [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(query, ecx); });
    vault::SearchOptions options{search_match_case, search_whole_word, search_file_names_only};
    std::optional<std::string_view> folder;
    if (search_scope) folder = *search_scope;
    search_hits = vault::search_vault_with_options(vault, query, folder, options);
    if (window) search_input.focus.focus(*window);
    cx.notify();
}

void AppWindow::open_quick_capture(ui::Window* window, ui::Context<AppWindow>& cx) {
    quick_capture_open = true;
    update_editor(quick_capture_input, cx.app(),
                  [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) quick_capture_input.focus.focus(*window);
    cx.notify();
}

void AppWindow::reveal_active_file_in_tree(ui::Context<AppWindow>& cx) {
    // Unfold every folder between the root and the open file.
    for (fs::path folder = path.parent_path();
         core::path_starts_with(folder, vault.root()) && folder != vault.root();
         folder = folder.parent_path()) {
        // For a file at a/b/note.md under the root this unfolds a/b and then a, and stops at the
        // root. Erasing a folder that isn't collapsed does nothing, and a file outside the root
        // ends the loop at once.
        collapsed_folders.erase(folder);
    }
    left_sidebar_open = true;
    cx.notify();
}

void AppWindow::quit(ui::Context<AppWindow>& cx) {
    if (note_dirty) {
        save_current_note(cx);
        // A note that could not be written keeps the window open.
        if (note_dirty) return;
    } else {
        persist_app_state();
    }
    cx.app().quit();
}

}  // namespace ombrix::app

namespace ombrix::app {

// Scrolls just enough to keep the line at this byte offset inside the view with a margin, and does
// nothing when it already is.
void AppWindow::ensure_editor_cursor_visible(size_t offset, ui::Context<AppWindow>& cx) {
    float view_height = editor_scroll.bounds().size.height;
    if (view_height <= 40) return;  // not laid out yet
    float y = 0;
    float line = 20;
    editor.entity.update(cx.app(), [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
        y = e.y_offset_for_byte_offset(offset);
        line = std::max(e.line_height, 20.0f);
    });
    float top = std::max(editor_scroll.offset().y, 0.0f);
    // The margin is one and a half lines but at most a quarter of the view, so the two margins
    // together never take more than half of it.
    float margin = std::min(1.5f * line, view_height / 4);
    float new_top;
    // With a view of 400, a line of 20 and a top of 100, the margin is 30. A cursor at 120 is
    // above 130 and scrolls to 90; one at 480 ends at 500, past 470, and scrolls to 130.
    if (y < top + margin) {
        new_top = y - margin;
    } else if (y + line > top + view_height - margin) {
        new_top = y + line + margin - view_height;
    } else {
        return;
    }
    // Near the start of the text the margin would give a negative offset, which is raised to 0.
    editor_scroll.set_offset({0, std::max(new_top, 0.0f)});
    cx.notify();
}

}  // namespace ombrix::app
