// The window's handlers of the app_menu actions raised by menu items and
// global keys.

#include "ui/actions.hpp"

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_menu.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/vault_session.hpp"

namespace ombrix::app {

using namespace app_menu;

namespace {

// A window without a clipboard: reads find nothing, writes fail.
struct NullClipboard final : Clipboard {
    std::optional<ClipboardItem> read() override { return std::nullopt; }
    // The item is dropped and the caller gets an error, so a failed copy or cut can be told apart
    // from one that worked.
    core::VoidResult write(ClipboardItem) override {
        return core::fail("No clipboard is available");
    }
};

// Lets callers use a clipboard without testing for null.
Clipboard& clipboard_of(AppWindow& w) {
    // Static because a reference to it is returned and must outlive this call. It holds no data,
    // so one object per thread serves every window there.
    static thread_local NullClipboard none;
    return w.env.clipboard ? *w.env.clipboard : none;
}

// Binds in place: the root is bound dozens of times every frame and a div
// is a few hundred bytes to move.
template <typename A, typename F>
void bind(ui::Div& root, ui::Context<AppWindow>& cx, F f) {
    // The handler is copied into the listener, which outlives this call, so handlers must capture
    // by value. The action object itself is dropped: the handlers below learn what to do from the
    // type they are bound to.
    root.on_action<A>(cx.listener([f](AppWindow& w, const A&, ui::Window& window,
                                      ui::Context<AppWindow>& wcx) { f(w, window, wcx); }));
}

// The recent-vault actions carry no index of their own, so each type is tied to its list position
// here, and the lambda keeps a copy of that number.
template <typename A>
void bind_recent(ui::Div& root, ui::Context<AppWindow>& cx, size_t index) {
    bind<A>(root, cx, [index](AppWindow& w, ui::Window&, ui::Context<AppWindow>& wcx) {
        open_recent_vault(w, index, wcx);
    });
}

}  // namespace

// Routes one edit command by what the document area shows: nothing for views other than Markdown,
// the block selection in preview, and the main editor while editing.
void forward_edit_action(AppWindow& w, EditAction action, ui::Context<AppWindow>& cx) {
    if (w.doc->view_kind != ViewKind::Markdown) return;
    if (!w.doc->is_editing) {
        // The preview's copy and select-all act on its block selection.
        if (action == EditAction::SelectAll) select_all_preview(w, cx);
        if (action == EditAction::Copy) copy_preview_selection(w, cx);
        // Undo, redo, cut and paste end here without effect, since the preview has no text to
        // change.
        return;
    }
    Clipboard& clip = clipboard_of(w);
    // The lambda borrows the local action by reference, so it has to run before this function
    // returns.
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        switch (action) {
            case EditAction::Undo:
                e.undo(ecx);
                break;
            case EditAction::Redo:
                e.redo(ecx);
                break;
            case EditAction::Cut:
                e.cut(clip, ecx);
                break;
            case EditAction::Copy:
                e.copy(clip, ecx);
                break;
            case EditAction::Paste:
                e.paste(clip, ecx);
                break;
            case EditAction::SelectAll:
                // Select-all has no editor method here, so the range is written directly, from 0
                // to the content's size: 0 to 5 for "hello", and an empty range for an empty note.
                e.selected_range = ByteRange{0, e.content().size()};
                // Cleared because an earlier backwards selection may have left it set.
                e.selection_reversed = false;
                // The fields were changed directly, so this case has to ask for the redraw itself.
                ecx.notify();
                break;
        }
    });
}

// Takes the root by value, adds the listeners to it in place and hands the same element back, so
// the caller must use the returned div.
ui::Div bind_app_menu_actions(ui::Div root, ui::Context<AppWindow>& cx) {
    using W = AppWindow;
    using Cx = ui::Context<AppWindow>;
    bind<OpenVaultAction>(root, cx, [](W& w, ui::Window&, Cx& c) { prompt_open_vault(w, c); });
    bind<OpenRecentAction>(root, cx,
                           [](W& w, ui::Window& win, Cx& c) { open_vault_switcher(w, &win, c); });
    bind<ClearRecentAction>(root, cx, [](W& w, ui::Window&, Cx& c) { clear_recent_vaults(w, c); });
    // The number in the type and the index passed must stay equal, or a menu entry opens another
    // vault than the one it names.
    bind_recent<OpenRecent0>(root, cx, 0);
    bind_recent<OpenRecent1>(root, cx, 1);
    bind_recent<OpenRecent2>(root, cx, 2);
    bind_recent<OpenRecent3>(root, cx, 3);
    bind_recent<OpenRecent4>(root, cx, 4);
    bind_recent<OpenRecent5>(root, cx, 5);
    bind_recent<OpenRecent6>(root, cx, 6);
    bind_recent<OpenRecent7>(root, cx, 7);
    bind_recent<OpenRecent8>(root, cx, 8);
    bind_recent<OpenRecent9>(root, cx, 9);
    bind<QuitApp>(root, cx, [](W& w, ui::Window&, Cx& c) { quit(w, c); });
    bind<NewFileAction>(root, cx, [](W& w, ui::Window& win, Cx& c) {
        create_new_note_in(w, std::nullopt, &win, c);
    });
    bind<SaveFileAction>(root, cx, [](W& w, ui::Window&, Cx& c) { save_current_note(w, c); });
    // Quick open and find in vault share one search modal and differ in the flags set before it
    // opens. Both set search_file_names_only themselves, because the value left by the previous
    // search would otherwise decide the mode.
    bind<QuickOpenAction>(root, cx, [](W& w, ui::Window& win, Cx& c) {
        w.search->search_file_names_only = true;
        open_search_modal_with_query(w, "", std::nullopt, &win, c);
    });
    bind<CommandPaletteAction>(
        root, cx, [](W& w, ui::Window& win, Cx& c) { open_command_palette(w, &win, c); });
    bind<FindInVaultAction>(root, cx, [](W& w, ui::Window& win, Cx& c) {
        w.search->search_file_names_only = false;
        // Quick open leaves this flag alone, so grouping stays on after a vault search.
        w.search->search_grouped = true;
        open_search_modal_with_query(w, "", std::nullopt, &win, c);
    });
    bind<RevealActiveFileAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { reveal_active_file_in_tree(w, c); });
    bind<OpenDailyNoteAction>(
        root, cx, [](W& w, ui::Window& win, Cx& c) { open_today_daily_note(w, &win, c); });
    bind<QuickCaptureAction>(root, cx,
                             [](W& w, ui::Window& win, Cx& c) { open_quick_capture(w, &win, c); });
    bind<ExportShareCardAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { export_current_note_share_card(w, c); });
    bind<ZoomInAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { adjust_font_size(w, FontSizeStep::Larger, c); });
    bind<ZoomOutAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { adjust_font_size(w, FontSizeStep::Smaller, c); });
    bind<ResetZoomAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { adjust_font_size(w, FontSizeStep::Reset, c); });
    bind<OpenSettingsAction>(root, cx, [](W& w, ui::Window&, Cx& c) {
        // The dialog is opened by a state flag alone, so the redraw must be requested here.
        w.settings->settings_open = true;
        c.notify();
    });
    bind<ShowShortcutsAction>(
        root, cx, [](W& w, ui::Window& win, Cx& c) { open_shortcuts_modal(w, &win, c); });
    bind<AboutAction>(root, cx, [](W& w, ui::Window&, Cx& c) { open_about_dialog(w, c); });
    bind<CheckForUpdatesAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { trigger_update_check(w, /*silent=*/false, c); });
    bind<TogglePreviewAction>(root, cx,
                              [](W& w, ui::Window& win, Cx& c) { toggle_edit_mode(w, &win, c); });
    bind<ToggleSplitPreviewAction>(
        root, cx, [](W& w, ui::Window& win, Cx& c) { toggle_split_preview(w, &win, c); });
    bind<ToggleLeftSidebarAction>(root, cx, [](W& w, ui::Window&, Cx& c) {
        // Flipped before the state is persisted, so that the saved state holds the new value, not
        // the one just left.
        w.chrome->left_sidebar_open = !w.chrome->left_sidebar_open;
        persist_app_state(w);
        c.notify();
    });
    bind<ToggleRightSidebarAction>(root, cx, [](W& w, ui::Window&, Cx& c) {
        w.chrome->right_sidebar_open = !w.chrome->right_sidebar_open;
        persist_app_state(w);
        c.notify();
    });
    bind<ToggleGraphViewAction>(root, cx, [](W& w, ui::Window& win, Cx& c) {
        w.graph_view->show_graph_view = !w.graph_view->show_graph_view;
        // The board is synced only when the view is being shown; hiding it needs no fresh data.
        if (w.graph_view->show_graph_view) sync_graph_board(w);
        // Runs after the flag has changed, in both directions, so that focus is worked out from
        // the view now on screen.
        w.sync_window_focus(win, c.app());
        c.notify();
    });
    // From here on the edit actions share forward_edit_action, which decides whether the editor or
    // the preview takes them.
    bind<UndoAction>(root, cx,
                     [](W& w, ui::Window&, Cx& c) { forward_edit_action(w, EditAction::Undo, c); });
    bind<RedoAction>(root, cx,
                     [](W& w, ui::Window&, Cx& c) { forward_edit_action(w, EditAction::Redo, c); });
    bind<CutAction>(root, cx,
                    [](W& w, ui::Window&, Cx& c) { forward_edit_action(w, EditAction::Cut, c); });
    bind<CopyAction>(root, cx,
                     [](W& w, ui::Window&, Cx& c) { forward_edit_action(w, EditAction::Copy, c); });
    bind<PasteAction>(
        root, cx, [](W& w, ui::Window&, Cx& c) { forward_edit_action(w, EditAction::Paste, c); });
    bind<SelectAllAction>(root, cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::SelectAll, c);
    });
    return root;
}

}  // namespace ombrix::app
