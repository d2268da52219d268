// The window's own key handler: keys that no focused element consumed.
// Escape closes menus and dialogs one at a time, the topmost open dialog or
// menu takes Enter and its own keys (a pending folder delete is confirmed,
// the presentation pages), and the application's chords (the chord table,
// shared with the menu bar) map to window operations.

#include <algorithm>

#include "commands/chord_table.hpp"
#include "i18n/pick_text.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

bool is_source_view(const AppWindow& w) {
    return w.doc->view_kind == ViewKind::Markdown && w.doc->is_editing;
}
bool is_preview_view(const AppWindow& w) {
    return w.doc->view_kind == ViewKind::Markdown && !w.doc->is_editing &&
           !w.graph_view->show_graph_view;
}

bool has_editor_selection(const AppWindow& w, const ui::App& app) {
    const MarkdownEditor& e = w.doc->editor.entity.read(app);
    return e.selected_range.start < e.selected_range.end;
}

void wrap_in_editor(AppWindow& w, std::string_view prefix, std::string_view suffix,
                    std::string_view placeholder, Cx& cx) {
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.wrap_selection(prefix, suffix, placeholder, ecx);
    });
}

// Escape closes the open overlays of the lowest priority in the overlay
// table. True when focus should be placed again.
bool handle_escape(AppWindow& w, Cx& cx) {
    auto after = close_for_escape(w, cx);
    return !after || *after == AfterEscape::Refocus;
}

void open_search(AppWindow& w, std::string_view query, std::optional<bool> names_only,
                 std::optional<bool> grouped, ui::Window& window, Cx& cx) {
    if (names_only) w.search->search_file_names_only = *names_only;
    if (grouped) w.search->search_grouped = *grouped;
    open_search_modal_with_query(w, query, std::nullopt, &window, cx);
}

// Where a chord comes from.
struct ChordScope {
    // A dialog or menu has the keys: the chords that would edit the note
    // behind it do what they do outside the source view.
    bool overlay_open = false;
};

// Carries out a chord of the chord table; false when it does not apply
// here (the key then goes on to other listeners).
bool run_chord(AppWindow& w, const Chord& chord, ChordScope scope, ui::Window& window, Cx& cx) {
    using C = ChordCommand;
    const bool editing = is_source_view(w) && !scope.overlay_open;
    switch (chord.command) {
        case C::CommandPalette:
            open_command_palette(w, &window, cx);
            break;
        case C::FileFinder:
            open_search(w, "", true, false, window, cx);
            break;
        case C::GotoHeading:
            open_search(w, "@", std::nullopt, std::nullopt, window, cx);
            break;
        case C::SearchAll:
            open_search(w, "", false, true, window, cx);
            break;
        case C::FindInNote:
            open_find_bar(w, &window, cx);
            break;
        case C::GotoLine:
            open_search(w, ":", std::nullopt, std::nullopt, window, cx);
            break;
        case C::LinkOrPalette:
            if (editing && has_editor_selection(w, cx.app())) {
                wrap_in_editor(w, "[", "](https://)",
                               pick_text(w.appearance->locale, "链接文字", "link text"), cx);
            } else {
                open_command_palette(w, &window, cx);
            }
            break;
        case C::AskAgent:
            ask_agent_with_selection(w, &window, cx);
            break;
        case C::SelectAllPreview:
            if (!is_preview_view(w)) return false;
            select_all_preview(w, cx);
            break;
        case C::CopyPreview:
            if (!is_preview_view(w)) return false;
            copy_preview_selection(w, cx);
            break;
        case C::BoldOrLeftSidebar:
            // In the source view the key always bolds, with or without a
            // selection; Ctrl+\ hides the sidebar there.
            if (editing) {
                wrap_in_editor(w, "**", "**",
                               pick_text(w.appearance->locale, "加粗文本", "bold text"), cx);
            } else {
                w.chrome->left_sidebar_open = !w.chrome->left_sidebar_open;
            }
            break;
        case C::LeftSidebar:
            w.chrome->left_sidebar_open = !w.chrome->left_sidebar_open;
            break;
        case C::RightSidebar:
            w.chrome->right_sidebar_open = !w.chrome->right_sidebar_open;
            break;
        case C::QuickCapture:
            open_quick_capture(w, &window, cx);
            break;
        case C::Italic:
            if (!editing) return false;
            wrap_in_editor(w, "*", "*", pick_text(w.appearance->locale, "斜体文本", "italic text"),
                           cx);
            break;
        case C::DailyNote:
            open_today_daily_note(w, &window, cx);
            break;
        case C::ToggleEdit:
            toggle_edit_mode(w, &window, cx);
            break;
        case C::RevealInTree:
            reveal_active_file_in_tree(w, cx);
            break;
        case C::Terminal:
            toggle_terminal(w, cx, &window);
            break;
        case C::NewNote:
            create_new_note_in(w, std::nullopt, &window, cx);
            break;
        case C::RandomNote:
            open_random_note(w, cx);
            break;
        case C::Save:
            save_current_note(w, cx);
            break;
        case C::ShareCard:
            export_current_note_share_card(w, cx);
            break;
        case C::Templates:
            open_template_modal(w, cx);
            break;
        case C::CloseTab:
            close_active_tab(w, cx);
            break;
        case C::Marketplace:
            // Opened the way every control opens it (the feed refreshes);
            // pressed again, it closes.
            if (w.marketplace->marketplace_open) {
                w.marketplace->marketplace_open = false;
            } else {
                open_marketplace(w, &window, cx);
            }
            break;
        case C::Settings:
            w.settings->settings_open = !w.settings->settings_open;
            break;
        case C::Shortcuts:
            open_shortcuts_modal(w, &window, cx);
            break;
        case C::ZoomIn:
            adjust_font_size(w, FontSizeStep::Larger, cx);
            break;
        case C::ZoomOut:
            adjust_font_size(w, FontSizeStep::Smaller, cx);
            break;
        case C::ZoomReset:
            adjust_font_size(w, FontSizeStep::Reset, cx);
            break;
        case C::SwitchTab:
            switch_tab(w, static_cast<size_t>(chord.key[0] - '1'), cx);
            break;
        case C::GoBack:
            go_back(w, cx);
            break;
        case C::GoForward:
            go_forward(w, cx);
            break;
        case C::PreviousTab:
            step_active_tab(w, -1, cx);
            break;
        case C::NextTab:
            step_active_tab(w, 1, cx);
            break;
        case C::MoveTabLeft:
        case C::MoveTabRight:
            move_active_tab(w, chord.command == C::MoveTabLeft ? -1 : 1, cx);
            break;
        case C::ToggleGraph:
        case C::ToggleSplit:
        case C::Snapshot:
            execute_command(w, chord_command_id(chord.command), &window, cx);
            break;
        case C::Quit:
            return false;  // the global binding quits
    }
    cx.notify();
    return true;
}

}  // namespace

bool AppWindow::handle_key_down(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
    const ui::Keystroke& k = event.keystroke;
    const bool mod = k.modifiers.control || k.modifiers.platform;

    if (k.key == "escape") {
        if (handle_escape(*this, cx)) sync_window_focus(window, cx.app());
        cx.notify();
        return true;
    }
    // The topmost dialog or menu has the keys: Enter confirms it where it
    // says so, it takes its own keys (the slides their paging keys), and
    // nothing behind it (the tree, the note's text) hears one.
    const Overlay* owner = key_owner(*this, cx.app());
    if (owner && !mod) {
        if (k.key == "enter" && owner->confirm) {
            owner->confirm(*this, cx);
            sync_window_focus(window, cx.app());
            cx.notify();
            return true;
        }
        if (owner->on_key && owner->on_key(*this, k, cx)) return true;
    }
    const KeyPress press{.key = k.key,
                         .control = k.modifiers.control,
                         .alt = k.modifiers.alt,
                         .shift = k.modifiers.shift,
                         .platform = k.modifiers.platform};
    if (auto chord = find_chord(press);
        chord && run_chord(*this, *chord, {.overlay_open = owner != nullptr}, window, cx)) {
        sync_window_focus(window, cx.app());
        return true;
    }
    if (owner) return false;
    // The file tree's keys are plain arrows and Enter: with Mod or Alt they
    // belong to someone else.
    if (!mod && !k.modifiers.alt && chrome->left_sidebar_open && tree->selected_tree_row &&
        !doc->is_editing && handle_tree_key(*this, k.key, cx)) {
        return true;
    }
    return false;
}

}  // namespace ombrix::app
