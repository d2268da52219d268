// Running a command of the registry by id: one row per command, in
// registry order, each calling the operation of the feature it belongs to.

#include <array>
#include <string_view>

#include "markdown_editor/completion_prefix.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/snapshots/snapshot_ops.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/note_commands.hpp"
#include "ui/operations.hpp"
#include "ui/palette/command_dispatch.hpp"

#include "i18n/pick_text.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using W = AppWindow;
using Win = ui::Window*;

// Opens the search modal on the given text. A flag passed as nullopt is not written here, so the
// modal gets it as it stands in w.search: file_finder writes names_only true and grouped false,
// while quick_goto_line passes ":" and nullopt twice and touches neither.
void search(W& w, std::string_view query, std::optional<bool> names_only,
            std::optional<bool> grouped, Win win, Cx& cx) {
    // Both flags are written before the modal is opened, so the opening call already finds the
    // mode the command asked for.
    if (names_only) w.search->search_file_names_only = *names_only;
    if (grouped) w.search->search_grouped = *grouped;
    open_search_modal_with_query(w, query, std::nullopt, win, cx);
}

// For rows that only change a field of the state: the change is made first, then this asks for the
// redraw. execute_command asks for one too, but a row run straight from command_runs() has only
// this one.
void redraw_after(W&, Cx& cx) {
    cx.notify();
}

// Opens the sidebar and picks the tab together, since a new tab in a closed sidebar would not be
// seen. It is not a toggle: running open_calendar twice leaves the calendar open.
void right_panel(W& w, RightPanelTab tab, Cx& cx) {
    w.chrome->right_sidebar_open = true;
    w.right_sidebar->right_panel_tab = tab;
    cx.notify();
}

// Editor commands run on the open Markdown note, in the source view.
template <typename F>
void in_editor(W& w, Win win, Cx& cx, F f) {
    // In any other kind of view f is not run and no status is set, so a caller with more to do
    // afterwards has to test the view kind itself, as insert_toc does.
    if (w.doc->view_kind != ViewKind::Markdown) return;
    // toggle_edit_mode flips the mode, so it is called only from the reading side; without the
    // test a command run in the source view would leave it.
    if (!w.doc->is_editing) toggle_edit_mode(w, win, cx);
    // f is captured by reference, so this relies on the callback being run before update_editor
    // returns.
    w.update_editor(w.doc->editor, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { f(e, ecx); });
}

// With no active pane the answer is 0. That does no harm to close_tabs_to_right, which looks the
// pane up again and reports that there was nothing to close.
size_t active_tab_index(const W& w) {
    const workspace::Pane* pane = w.panes->workspace.active_pane();
    return pane ? pane->active_index : 0;
}

// Both vault_stats and vault_tasks end here. The vault is indexed before the modal is marked open,
// so the redraw asked for at the end finds the graph already filled.
void open_stats(W& w, Cx& cx) {
    w.graph.index_vault(w.vault);
    w.stats->stats_modal_open = true;
    cx.notify();
}

// Takes a snapshot of the open note in three steps, each of which can end the command: refuse an
// encrypted note, save the edits, then create the snapshot. Every exit after the first check asks
// for a redraw, so that the status set on the way is drawn.
void create_note_snapshot(W& w, Cx& cx) {
    // A note with no path yet has no file to take a snapshot of; the command then ends without a
    // status.
    if (w.doc->view_kind != ViewKind::Markdown || w.doc->path.empty()) return;
    // Tested before the save, so that a refused command does not write the note as a side effect.
    if (refuse_snapshot_of_encrypted(w, w.doc->path)) return cx.notify();
    // A snapshot is of what the user sees: when the edits cannot be
    // written first, none is taken.
    if (!save_current_note(w, cx)) {
        set_status(w, LocalText{"创建快照失败: 无法先保存当前笔记",
                                "Could not create a snapshot: the note could not be saved first"});
        return cx.notify();
    }
    // The label is picked once, in the language in use now, and handed over as plain text. The
    // status messages differ: they carry both languages.
    if (auto made = vault::create_snapshot(
            w.vault, w.doc->path, pick_text(w.appearance->locale, "手动快照", "Manual snapshot"))) {
        set_status(w, LocalText{"已创建快照: " + made->id, "Snapshot created: " + made->id});
    } else {
        // The error is turned into text once and put into both language variants, so its own
        // wording is the same in either.
        const std::string error = made.error().full_message();
        set_status(w, LocalText{"创建快照失败: " + error, "Could not create a snapshot: " + error});
    }
    cx.notify();
}

// Opens the snapshots dialog with the first listed snapshot selected. The list is read only for
// that choice and is not kept; with no snapshots the dialog still opens, with nothing selected.
void open_note_snapshots(W& w, Cx& cx) {
    if (w.doc->view_kind != ViewKind::Markdown || w.doc->path.empty()) return;
    auto list = vault::list_snapshots(w.vault, w.doc->path);
    w.snapshots->snapshot_modal_open = true;
    // The second branch names std::optional<std::string> because std::nullopt and a string have no
    // common type for the conditional. It also makes a copy of the id, which is needed as the list
    // ends with this function.
    w.snapshots->selected_snapshot =
        list.empty() ? std::nullopt : std::optional<std::string>(list.front().id);
    cx.notify();
}

// Looks for a link under the caret first, only to be able to tell the user when there is none; the
// following itself is left to the editor. It does not go through in_editor, so the note is not
// switched to the source view.
void follow_link_at_cursor(W& w, Cx& cx) {
    if (w.doc->view_kind != ViewKind::Markdown) return;
    const MarkdownEditor& e = w.doc->editor.entity.read(cx.app());
    // The caret is the end of the selection that moves. Selecting from offset 20 back to 12 gives
    // the range 12 to 20 with selection_reversed set, so the caret is at 12; selecting forwards
    // over the same text puts it at 20.
    const size_t caret = e.selection_reversed ? e.selected_range.start : e.selected_range.end;
    if (!extract_wikilink_at_offset(e.content(), caret)) {
        set_status(
            w, LocalText{"光标未处于 [[WikiLink]] 内", "The cursor is not inside a [[WikiLink]]"});
        cx.notify();
        return;
    }
    w.update_editor(w.doc->editor, cx.app(),
                    [](MarkdownEditor& ed, EditorContext& ecx) { ed.follow_wikilink(ecx); });
}

void toggle_tree_sort(W& w, Cx& cx) {
    w.tree->file_tree_sort_desc = !w.tree->file_tree_sort_desc;
    // Read after the flip, so the message names the new order: from false the flag becomes true
    // and the status says Z → A.
    set_status(w, w.tree->file_tree_sort_desc
                      ? LocalText{"文件树排序: Z → A", "File tree sort: Z → A"}
                      : LocalText{"文件树排序: A → Z", "File tree sort: A → Z"});
    cx.notify();
}

// The size is written out, so a row added without raising 91 does not compile, but a row removed
// without lowering it leaves a last row with an empty id and a null function. The lambdas must
// capture nothing, because CommandRun holds a plain function pointer; whatever a command needs has
// to come in through its three arguments.
constexpr std::array<CommandRun, 91> kRuns{{
    {"file_finder", [](W& w, Win win, Cx& cx) { search(w, "", true, false, win, cx); }},
    {"reveal_in_tree", [](W& w, Win, Cx& cx) { reveal_active_file_in_tree(w, cx); }},
    {"quick_search", [](W& w, Win win, Cx& cx) { search(w, "", false, true, win, cx); }},
    {"quick_goto_heading",
     [](W& w, Win win, Cx& cx) { search(w, "@", std::nullopt, std::nullopt, win, cx); }},
    {"quick_goto_line",
     [](W& w, Win win, Cx& cx) { search(w, ":", std::nullopt, std::nullopt, win, cx); }},
    {"new_note", [](W& w, Win win, Cx& cx) { create_new_note_in(w, std::nullopt, win, cx); }},
    {"unique_note", [](W& w, Win win, Cx& cx) { create_unique_note(w, win, cx); }},
    {"daily_note", [](W& w, Win win, Cx& cx) { open_today_daily_note(w, win, cx); }},
    {"quick_capture", [](W& w, Win win, Cx& cx) { open_quick_capture(w, win, cx); }},
    {"prev_daily_note", [](W& w, Win win, Cx& cx) { open_adjacent_daily_note(w, -1, win, cx); }},
    {"next_daily_note", [](W& w, Win win, Cx& cx) { open_adjacent_daily_note(w, 1, win, cx); }},
    {"follow_link_at_cursor", [](W& w, Win, Cx& cx) { follow_link_at_cursor(w, cx); }},
    {"random_note", [](W& w, Win, Cx& cx) { open_random_note(w, cx); }},
    {"insert_template", [](W& w, Win, Cx& cx) { open_template_modal(w, cx); }},
    {"new_canvas", [](W& w, Win, Cx& cx) { create_canvas_in(w, std::nullopt, cx); }},
    {"new_drawing", [](W& w, Win, Cx& cx) { create_drawing_in(w, std::nullopt, cx); }},
    {"new_base", [](W& w, Win, Cx& cx) { create_base_in(w, std::nullopt, cx); }},
    {"import_vault", [](W& w, Win, Cx& cx) { prompt_import_vault(w, cx); }},
    {"toggle_split", [](W& w, Win win, Cx& cx) { toggle_split_preview(w, win, cx); }},
    {"toggle_terminal", [](W& w, Win win, Cx& cx) { toggle_terminal(w, cx, win); }},
    {"split_horizontal",
     [](W& w, Win, Cx& cx) { split_active_pane(w, workspace::SplitDirection::Horizontal, cx); }},
    {"split_vertical",
     [](W& w, Win, Cx& cx) { split_active_pane(w, workspace::SplitDirection::Vertical, cx); }},
    {"split_with_ai",
     [](W& w, Win, Cx& cx) { split_pane_with_ai(w, workspace::SplitDirection::Horizontal, cx); }},
    {"split_with_terminal",
     [](W& w, Win, Cx& cx) {
         // Passes Vertical, where split_with_ai passes Horizontal: each of these two commands has
         // its direction fixed here and the user is not asked.
         split_pane_with_terminal(w, workspace::SplitDirection::Vertical, cx);
     }},
    {"close_split_pane",
     [](W& w, Win, Cx& cx) { close_split_pane(w, w.panes->workspace.active_pane_id, cx); }},
    {"toggle_pin_tab", [](W& w, Win, Cx& cx) { toggle_active_tab_pin(w, cx); }},
    {"move_tab_left", [](W& w, Win, Cx& cx) { move_active_tab(w, -1, cx); }},
    {"move_tab_right", [](W& w, Win, Cx& cx) { move_active_tab(w, 1, cx); }},
    {"close_tabs_to_right",
     [](W& w, Win, Cx& cx) { close_tabs_to_right(w, active_tab_index(w), cx); }},
    {"close_other_tabs", [](W& w, Win, Cx& cx) { close_other_tabs(w, cx); }},
    {"open_settings",
     [](W& w, Win, Cx& cx) {
         // Sets the flag rather than flipping it, so running the command with the settings open
         // leaves them open.
         w.settings->settings_open = true;
         redraw_after(w, cx);
     }},
    {"toggle_edit", [](W& w, Win win, Cx& cx) { toggle_edit_mode(w, win, cx); }},
    {"toggle_left_sidebar",
     [](W& w, Win, Cx& cx) {
         // Flips the flag, unlike the commands on the file tree below, which only ever open this
         // sidebar.
         w.chrome->left_sidebar_open = !w.chrome->left_sidebar_open;
         redraw_after(w, cx);
     }},
    {"toggle_right_sidebar",
     [](W& w, Win, Cx& cx) {
         w.chrome->right_sidebar_open = !w.chrome->right_sidebar_open;
         redraw_after(w, cx);
     }},
    {"toggle_graph", [](W& w, Win, Cx& cx) { toggle_view_mode(w, cx); }},
    {"toggle_local_graph",
     [](W& w, Win, Cx& cx) { flip_graph_board_option(w, GraphBoardOption::LocalMode, cx); }},
    {"find_in_file", [](W& w, Win win, Cx& cx) { open_find_bar(w, win, cx); }},
    {"save_note", [](W& w, Win, Cx& cx) { save_current_note(w, cx); }},
    {"export_share_card", [](W& w, Win, Cx& cx) { export_current_note_share_card(w, cx); }},
    {"export_html", [](W& w, Win, Cx& cx) { export_current_note_html(w, cx); }},
    {"copy_full_markdown", [](W& w, Win, Cx& cx) { copy_current_note_markdown(w, MarkdownCopy::WithFrontmatter, cx); }},
    {"copy_body_markdown", [](W& w, Win, Cx& cx) { copy_current_note_markdown(w, MarkdownCopy::Body, cx); }},
    {"copy_wikilink", [](W& w, Win, Cx& cx) { copy_current_wikilink(w, cx); }},
    {"copy_relative_path", [](W& w, Win, Cx& cx) { copy_current_relative_path(w, cx); }},
    {"toggle_tree_sort", [](W& w, Win, Cx& cx) { toggle_tree_sort(w, cx); }},
    {"toggle_tree_filter",
     [](W& w, Win win, Cx& cx) {
         // The sidebar is opened first, so that the filter does not change out of sight. Turning
         // the filter off this way leaves the sidebar open.
         w.chrome->left_sidebar_open = true;
         toggle_file_tree_filter(w, win, cx);
     }},
    {"toggle_collapse_all_folders",
     [](W& w, Win, Cx& cx) {
         // As with the filter, folding the tree behind a closed sidebar would look as if the
         // command had done nothing.
         w.chrome->left_sidebar_open = true;
         toggle_collapse_all_folders(w, cx);
     }},
    {"open_calendar", [](W& w, Win, Cx& cx) { right_panel(w, RightPanelTab::Calendar, cx); }},
    {"open_links_panel", [](W& w, Win, Cx& cx) { right_panel(w, RightPanelTab::Links, cx); }},
    {"open_outline_panel", [](W& w, Win, Cx& cx) { right_panel(w, RightPanelTab::Outline, cx); }},
    {"open_tasks_panel", [](W& w, Win, Cx& cx) { right_panel(w, RightPanelTab::Tasks, cx); }},
    {"open_tags_panel", [](W& w, Win, Cx& cx) { right_panel(w, RightPanelTab::Tags, cx); }},
    {"convert_all_unlinked", [](W& w, Win, Cx& cx) { convert_all_unlinked_mentions(w, cx); }},
    {"toggle_tag_graph",
     [](W& w, Win, Cx& cx) { flip_graph_board_option(w, GraphBoardOption::TagHubs, cx); }},
    {"toggle_local_graph_depth",
     [](W& w, Win, Cx& cx) { flip_graph_board_option(w, GraphBoardOption::LocalDepth, cx); }},
    {"toggle_readable_width", [](W& w, Win, Cx& cx) { toggle_readable_line_width(w, cx); }},
    {"insert_toc",
     [](W& w, Win win, Cx& cx) {
         // The new text replaces the selection: with 5 to 9 selected, those four positions give
         // way to the six characters of "[TOC]\n". With nothing selected, start and end are equal
         // and it is a plain insertion at the caret.
         in_editor(w, win, cx, [](MarkdownEditor& e, EditorContext& ecx) {
             e.apply_text_edit(e.selected_range.start, e.selected_range.end, "[TOC]\n", ecx);
         });
         // Gives the keyboard back to the note so that typing goes on after the insertion. The
         // view kind is tested again because in_editor returns nothing to say whether it ran. With
         // a null window, as when the palette runs its highlighted row, the focus is not moved
         // here.
         if (win && w.doc->view_kind == ViewKind::Markdown) w.doc->editor.focus.focus(*win);
     }},
    {"toggle_comment",
     [](W& w, Win win, Cx& cx) {
         // This row and the ones down to heading_decrease work through in_editor, so running one
         // while reading a note switches it to the source view first, and outside a Markdown note
         // it changes no text.
         in_editor(w, win, cx,
                   [](MarkdownEditor& e, EditorContext& ecx) { e.trigger_toggle_comment(ecx); });
     }},
    {"toggle_checkbox",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx,
                   [](MarkdownEditor& e, EditorContext& ecx) { e.trigger_toggle_checkbox(ecx); });
     }},
    {"format_tables",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx,
                   [](MarkdownEditor& e, EditorContext& ecx) { e.trigger_format_tables(ecx); });
     }},
    {"collapse_blank_lines",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx, [](MarkdownEditor& e, EditorContext& ecx) {
             e.trigger_collapse_blank_lines(ecx);
         });
     }},
    {"transform_uppercase",
     [](W& w, Win win, Cx& cx) {
         // The case, sorting and heading rows come in pairs that call one editor method with a
         // different enum value, so a change to such a method reaches both commands of the pair.
         in_editor(w, win, cx, [](MarkdownEditor& e, EditorContext& ecx) {
             e.trigger_case_transform(LetterCase::Upper, ecx);
         });
     }},
    {"transform_lowercase",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx, [](MarkdownEditor& e, EditorContext& ecx) {
             e.trigger_case_transform(LetterCase::Lower, ecx);
         });
     }},
    {"sort_lines_asc",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx,
                   [](MarkdownEditor& e, EditorContext& ecx) { e.trigger_sort_lines(SortOrder::Ascending, ecx); });
     }},
    {"sort_lines_desc",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx,
                   [](MarkdownEditor& e, EditorContext& ecx) { e.trigger_sort_lines(SortOrder::Descending, ecx); });
     }},
    {"heading_increase",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx, [](MarkdownEditor& e, EditorContext& ecx) {
             e.trigger_heading_level(HeadingStep::Raise, ecx);
         });
     }},
    {"heading_decrease",
     [](W& w, Win win, Cx& cx) {
         in_editor(w, win, cx, [](MarkdownEditor& e, EditorContext& ecx) {
             e.trigger_heading_level(HeadingStep::Lower, ecx);
         });
     }},
    {"open_slides", [](W& w, Win win, Cx& cx) { open_slides_mode(w, win, cx); }},
    {"extract_to_note", [](W& w, Win win, Cx& cx) { extract_selection_to_note(w, win, cx); }},
    {"recent_files",
     [](W& w, Win win, Cx& cx) { search(w, "", std::nullopt, std::nullopt, win, cx); }},
    {"open_trash",
     [](W& w, Win, Cx& cx) {
         // Only marks the dialog as open; unlike open_snapshots, nothing is listed or selected
         // beforehand.
         w.trash->trash_modal_open = true;
         redraw_after(w, cx);
     }},
    {"vault_stats", [](W& w, Win, Cx& cx) { open_stats(w, cx); }},
    {"vault_tasks", [](W& w, Win, Cx& cx) { open_stats(w, cx); }},
    {"create_snapshot", [](W& w, Win, Cx& cx) { create_note_snapshot(w, cx); }},
    {"open_snapshots", [](W& w, Win, Cx& cx) { open_note_snapshots(w, cx); }},
    {"switch_vault", [](W& w, Win win, Cx& cx) { open_vault_switcher(w, win, cx); }},
    {"toggle_autosave", [](W& w, Win, Cx& cx) { toggle_auto_save(w, cx); }},
    {"toggle_zen_mode", [](W& w, Win, Cx& cx) { toggle_zen_mode(w, cx); }},
    {"toggle_theme", [](W& w, Win, Cx& cx) { toggle_theme(w, cx); }},
    {"toggle_locale", [](W& w, Win, Cx& cx) { toggle_locale(w, cx); }},
    {"open_acp_registry", [](W& w, Win win, Cx& cx) { open_marketplace(w, win, cx); }},
    {"ask_agent_with_selection",
     [](W& w, Win win, Cx& cx) { ask_agent_with_selection(w, win, cx); }},
    {"open_ai_panel", [](W& w, Win, Cx& cx) { right_panel(w, RightPanelTab::Ai, cx); }},
    {"zoom_in", [](W& w, Win, Cx& cx) { adjust_font_size(w, FontSizeStep::Larger, cx); }},
    {"zoom_out", [](W& w, Win, Cx& cx) { adjust_font_size(w, FontSizeStep::Smaller, cx); }},
    {"zoom_reset", [](W& w, Win, Cx& cx) { adjust_font_size(w, FontSizeStep::Reset, cx); }},
    {"fold_all_headings", [](W& w, Win, Cx& cx) { toggle_fold_all_headings(w, true, cx); }},
    {"unfold_all_headings", [](W& w, Win, Cx& cx) { toggle_fold_all_headings(w, false, cx); }},
    {"clean_orphan_attachments",
     [](W& w, Win, Cx& cx) { clean_orphan_attachments_action(w, cx); }},
    {"keyboard_shortcuts", [](W& w, Win win, Cx& cx) { open_shortcuts_modal(w, win, cx); }},
    {"check_updates", [](W& w, Win, Cx& cx) { trigger_update_check(w, false, cx); }},
}};

}  // namespace

// The span points at a table that lives as long as the program, so it can be kept. Running a row
// from it skips what execute_command adds: closing the palette, the extra id open_marketplace and
// the final redraw.
std::span<const CommandRun> command_runs() {
    return kRuns;
}

// Closes the palette, then runs the first row whose id matches. The window is given when a palette
// row is clicked and is null when the row is run from the keyboard, so rows must cope with both.
// An id that matches nothing is not reported: the palette closes and that is all.
void execute_command(AppWindow& w, std::string_view id, ui::Window* window, WindowCx& cx) {
    // Done before the lookup, so that a command which opens a dialog of its own starts with the
    // palette already closed.
    w.command_palette->palette_open = false;
    // This id has no row in kRuns and is answered here, by the same call as the open_acp_registry
    // row. It returns early, so the redraw is left to open_marketplace.
    if (id == "open_marketplace") {
        open_marketplace(w, window, cx);
        return;
    }
    for (const CommandRun& run : kRuns) {
        // The lengths are compared first, which tells zoom_in (7) from zoom_out (8) without
        // looking at their characters.
        if (run.id.size() == id.size() && run.id == id) {
            run.run(w, window, cx);
            // The search ends at the first match, so a second row with the same id would never run
            // from here.
            break;
        }
    }
    // Needed even when no row matched, because the palette was closed above and has to vanish from
    // the screen.
    cx.notify();
}

}  // namespace ombrix::app
