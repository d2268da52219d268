// The window's own key handler: keys that no focused element consumed.
// Escape closes menus and dialogs one at a time, Enter confirms a pending
// folder delete, the presentation takes its paging keys, and the
// application's chords (the chord table, shared with the menu bar) map to
// window operations.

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
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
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

// Carries out a chord of the chord table; false when it does not apply
// here (the key then goes on to other listeners).
bool run_chord(AppWindow& w, const Chord& chord, ui::Window& window, Cx& cx) {
    using C = ChordCommand;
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
            if (is_source_view(w) && has_editor_selection(w, cx.app())) {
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
            if (is_source_view(w)) {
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
            if (!is_source_view(w)) return false;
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
            w.marketplace->marketplace_open = !w.marketplace->marketplace_open;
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
    if (k.key == "enter" && !mod && delete_confirm->delete_target) {
        fs::path folder = *std::exchange(delete_confirm->delete_target, std::nullopt);
        execute_delete_path(*this, folder, cx);
        sync_window_focus(window, cx.app());
        cx.notify();
        return true;
    }
    // The slides take their keys first: the tree stays hidden behind them.
    if (slides->slides_open && !mod) {
        const std::string& key = k.key;
        if (key == "f") {
            slides->slides_fullscreen = !slides->slides_fullscreen;
            cx.notify();
            return true;
        }
        if (key == "up" || key == "left" || key == "pageup") {
            step_slide(*this, -1, cx);
            return true;
        }
        if (key == "down" || key == "right" || key == "space" || key == "enter" ||
            key == "pagedown") {
            step_slide(*this, 1, cx);
            return true;
        }
    }
    const KeyPress press{.key = k.key,
                         .control = k.modifiers.control,
                         .alt = k.modifiers.alt,
                         .shift = k.modifiers.shift,
                         .platform = k.modifiers.platform};
    if (auto chord = find_chord(press); chord && run_chord(*this, *chord, window, cx)) {
        sync_window_focus(window, cx.app());
        return true;
    }
    // The file tree's keys are plain arrows and Enter: with Mod or Alt they
    // belong to someone else.
    if (!mod && !k.modifiers.alt && chrome->left_sidebar_open && tree->selected_tree_row &&
        !doc->is_editing && handle_tree_key(*this, k.key, cx)) {
        return true;
    }
    return false;
}

}  // namespace ombrix::app
