#include "ui/document/document_events.hpp"
#include "i18n/pick_text.hpp"

#include "markdown_editor/completion_prefix.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/find/find_ops.hpp"
#include "ui/find/find_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"

namespace ombrix::app {

namespace {

// Moves back to the start of a UTF-8 character.
size_t char_start(std::string_view text, size_t offset) {
    if (offset > text.size()) offset = text.size();
    while (offset > 0 && offset < text.size() &&
           (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) {
        --offset;
    }
    return offset;
}

}  // namespace

void handle_note_editor_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        // A locked note shows nothing to edit; whatever reaches its editor is
        // not the note's text.
        if (d.note_locked) return;
        d.editor_context_menu.reset();
        // The window's own edits (a replacement, the note put into the
        // editor) have set the text and the status already.
        bool echo = changed->text == d.raw_text;
        if (!echo) d.raw_text = changed->text;
        bool outline_shown = w.chrome->right_sidebar_open &&
                             w.right_sidebar->right_panel_tab == RightPanelTab::Outline;
        if (!echo && (!d.is_editing || d.split_preview || outline_shown)) {
            d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
        }
        if (!echo) {
            d.note_dirty = true;
            set_status(w, LocalText{"未保存 *", "Unsaved *"});
        }
        refresh_autocomplete_state(w, cx);
        if (w.find->find_bar_open) sync_find_matches(w, FindSync::KeepCurrent, cx);
        cx.notify();
    } else if (auto* moved = e.get<MarkdownEditorEvent::CursorMoved>()) {
        ensure_editor_cursor_visible(w, moved->offset, cx);
        if (d.split_preview) sync_split_preview_scroll(w, moved->offset, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionPrev>()) {
        step_autocomplete_selection(w, -1, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionNext>()) {
        step_autocomplete_selection(w, 1, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionAccept>()) {
        apply_selected_inline_completion(w, cx);
    } else if (e.is<MarkdownEditorEvent::SaveRequested>()) {
        save_current_note(w, cx);
    } else if (e.is<MarkdownEditorEvent::TogglePreview>()) {
        toggle_edit_mode(w, nullptr, cx);
    } else if (auto* follow = e.get<MarkdownEditorEvent::FollowWikiLink>()) {
        // Alt+Enter, the palette and the context menu: the link under the
        // caret opens its note, and its heading when it names one.
        open_note(w, std::string_view(follow->target), cx);
    } else if (auto* failed = e.get<MarkdownEditorEvent::ClipboardFailed>()) {
        report_copy_failure(w, core::Error(failed->reason), cx);
    } else if (auto* image = e.get<MarkdownEditorEvent::ImagePasted>()) {
        handle_pasted_image_in_editor(w, image->extension, image->bytes, cx);
    } else if (auto* menu = e.get<MarkdownEditorEvent::ContextMenu>()) {
        w.tree->tree_context_target.reset();
        w.tree->tree_context_menu.reset();
        // The menu alone opens: a completion under way ends, so the text
        // does not move under the menu.
        if (d.editor.entity.read(cx.app()).completion_active) {
            w.update_editor(d.editor, cx.app(), [](MarkdownEditor& ed, EditorContext&) {
                ed.completion_active = false;
            });
            d.completion_selected = 0;
        }
        const MarkdownEditor& ed = d.editor.entity.read(cx.app());
        std::string selected = ed.selected_text();
        size_t caret = char_start(ed.content(), ed.cursor());
        d.editor_context_menu = EditorContextMenuState{
            menu->x, menu->y, extract_wikilink_at_offset(ed.content(), caret), !selected.empty(),
            selected.find('\n') != std::string::npos};
        cx.notify();
    }
}

}  // namespace ombrix::app
