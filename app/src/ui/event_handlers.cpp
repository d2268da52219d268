// Handlers of the note editor's and the single-line inputs' events. Events
// whose dialog or panel is not part of the window yet are left alone.

#include "ui/event_handlers.hpp"

#include "markdown_editor/completion_prefix.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

namespace {

// Returns an empty string for blank text. `e` is the index of the last kept byte, hence the + 1: "
// ab " has b = 1 and e = 2, so two bytes are taken.
std::string trimmed(std::string_view text) {
    size_t b = text.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(b, e - b + 1));
}

// Moves back to the start of a UTF-8 character.
size_t char_start(std::string_view text, size_t offset) {
    if (offset > text.size()) offset = text.size();
    // Bytes of the form 10xxxxxx continue a character. "é" is C3 A9, so offset 1 moves back to 0.
    // An offset at the end is returned as it is, since there is no byte to look at.
    while (offset > 0 && offset < text.size() &&
           (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) {
        --offset;
    }
    return offset;
}

// Searches the vault again with the input's present text and replaces the hits as a whole. Callers
// set the options and the scope on the window beforehand.
void refresh_search_results(AppWindow& w, WindowCx& cx) {
    std::string query = w.editor_text(w.search_input, cx.app());
    vault::SearchOptions options{w.search_match_case, w.search_whole_word,
                                 w.search_file_names_only};
    std::optional<std::string_view> scope;
    // A view into the window's own string, which must not change while the search runs.
    if (w.search_scope) scope = *w.search_scope;
    w.search_hits = vault::search_vault_with_options(w.vault, query, scope, options);
    // Keeps the selection inside the new list; with no hits it becomes 0, so index `search_hits`
    // only after checking that it is not empty.
    if (w.search_selected >= w.search_hits.size()) w.search_selected = 0;
    cx.notify();
}

}  // namespace

void handle_note_editor_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        // The open menu's link target and selection flags describe the text before this change, so
        // it is closed.
        w.editor_context_menu.reset();
        w.raw_text = changed->text;
        bool outline_shown = w.right_sidebar_open && w.right_panel_tab == RightPanelTab::Outline;
        // The tree is parsed only while the preview or the outline shows it. With the source
        // editor alone on screen, `document` can be older than `raw_text`, so code that needs the
        // current text should read `raw_text`.
        if (!w.is_editing || w.split_preview || outline_shown) {
            w.document = markdown::DocumentTree::from_markdown(w.raw_text, w.path);
        }
        w.completion_selected = 0;
        w.note_dirty = true;
        w.status_message = "未保存 *";
        cx.notify();
    } else if (auto* moved = e.get<MarkdownEditorEvent::CursorMoved>()) {
        w.ensure_editor_cursor_visible(moved->offset, cx);
        // The split preview follows the caret once the preview is drawn.
    } else if (e.is<MarkdownEditorEvent::SaveRequested>()) {
        w.save_current_note(cx);
    } else if (e.is<MarkdownEditorEvent::TogglePreview>()) {
        // No window is at hand in an event handler, so the toggle has to accept null.
        w.toggle_edit_mode(nullptr, cx);
    } else if (auto* menu = e.get<MarkdownEditorEvent::ContextMenu>()) {
        // The file tree's menu and its target are cleared first, so the two context menus are not
        // open together.
        w.tree_context_target.reset();
        w.tree_context_menu.reset();
        const MarkdownEditor& ed = w.editor.entity.read(cx.app());
        std::string selected = ed.selected_text();
        size_t caret = char_start(ed.content(), ed.cursor());
        // The link and both flags are fixed when the menu opens; the renderer goes by them, not by
        // the live selection.
        w.editor_context_menu = EditorContextMenuState{
            menu->x, menu->y, extract_wikilink_at_offset(ed.content(), caret), !selected.empty(),
            selected.find('\n') != std::string::npos};
        cx.notify();
    }
}

void handle_rename_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_search_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (e.is<MarkdownEditorEvent::Changed>()) {
        w.search_selected = 0;
        refresh_search_results(w, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionPrev>() ||
               e.is<MarkdownEditorEvent::CompletionNext>()) {
        size_t n = w.search_hits.size();
        // Also guards the modulo below against division by zero.
        if (n == 0) return;
        bool next = e.is<MarkdownEditorEvent::CompletionNext>();
        // Wraps at both ends. Adding n before taking 1 away keeps the unsigned value from going
        // below zero: with 3 hits, next from 2 gives 3 % 3 = 0, and previous from 0 gives 2 % 3 =
        // 2.
        w.search_selected = next ? (w.search_selected + 1) % n : (w.search_selected + n - 1) % n;
        cx.notify();
    }
}

void handle_find_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}
void handle_replace_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_palette_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (e.is<MarkdownEditorEvent::Changed>()) {
        // The old index may point at another entry, or past the end, once the filter text changes.
        w.palette_selected = 0;
        cx.notify();
    }
}

void handle_property_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_vault_path_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (!e.is<MarkdownEditorEvent::Submitted>()) return;
    std::string text = trimmed(w.editor_text(w.vault_path_input, cx.app()));
    // A blank path is ignored and leaves the switcher open for another try.
    if (text.empty()) return;
    w.vault_switcher_open = false;
    w.switch_vault(fs::path(text), cx);
}

void handle_tag_rename_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_redraw_input_event(AppWindow&, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (e.is<MarkdownEditorEvent::Changed>() || e.is<MarkdownEditorEvent::Submitted>()) cx.notify();
}

void handle_password_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}
void handle_quick_capture_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_agent_command_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx&) {
    // Kept exactly as typed, blanks included, unlike the feed address below.
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) w.acp_command = changed->text;
}

void handle_agent_prompt_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx&) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.update_feed_url = trimmed(changed->text);
        auto file = global_state_file(w.env.home);
        // Loaded again before each save so that the settings not set here keep their stored
        // values. This happens at every change of the text, not just on submit.
        OmbrixGlobalState global = OmbrixGlobalState::load(file);
        global.auto_update_enabled = w.auto_update_enabled;
        global.update_feed_url = w.update_feed_url;
        global.save(file);
    }
}

void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.shortcut_filter = changed->text;
        cx.notify();
    }
}

void handle_terminal_input_event(AppWindow&, const MarkdownEditorEvent&, WindowCx&) {}

void handle_marketplace_query_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                          WindowCx& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.marketplace_query = changed->text;
        cx.notify();
    }
}

}  // namespace ombrix::app
