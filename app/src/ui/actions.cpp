// The window's handlers of the app_menu actions raised by menu items and
// global keys.

#include "ui/actions.hpp"

#include "ombrix/ui/window.hpp"
#include "ui/app_menu.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/vault_session/vault_session.hpp"

namespace ombrix::app {

using namespace app_menu;

namespace {

struct NullClipboard final : Clipboard {
    std::optional<ClipboardItem> read() override { return std::nullopt; }
    void write(ClipboardItem) override {}
};

Clipboard& clipboard_of(AppWindow& w) {
    static thread_local NullClipboard none;
    return w.env.clipboard ? *w.env.clipboard : none;
}

template <typename A, typename F>
ui::Div bind(ui::Div root, ui::Context<AppWindow>& cx, F f) {
    return std::move(root).on_action<A>(
        cx.listener([f](AppWindow& w, const A&, ui::Window& window, ui::Context<AppWindow>& wcx) {
            f(w, window, wcx);
        }));
}

template <typename A>
ui::Div bind_recent(ui::Div root, ui::Context<AppWindow>& cx, size_t index) {
    return bind<A>(std::move(root), cx,
                   [index](AppWindow& w, ui::Window&, ui::Context<AppWindow>& wcx) {
                       open_recent_vault(w, index, wcx);
                   });
}

}  // namespace

void forward_edit_action(AppWindow& w, EditAction action, ui::Context<AppWindow>& cx) {
    if (w.doc.view_kind != ViewKind::Markdown) return;
    if (!w.doc.is_editing) {
        // The preview's copy and select-all act on its block selection.
        if (action == EditAction::SelectAll) select_all_preview(w, cx);
        if (action == EditAction::Copy) copy_preview_selection(w, cx);
        return;
    }
    Clipboard& clip = clipboard_of(w);
    w.update_editor(w.doc.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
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
                e.selected_range = ByteRange{0, e.content().size()};
                e.selection_reversed = false;
                ecx.notify();
                break;
        }
    });
}

ui::Div bind_app_menu_actions(ui::Div root, ui::Context<AppWindow>& cx) {
    using W = AppWindow;
    using Cx = ui::Context<AppWindow>;
    root = bind<OpenVaultAction>(std::move(root), cx,
                                 [](W& w, ui::Window&, Cx& c) { prompt_open_vault(w, c); });
    root = bind<OpenRecentAction>(
        std::move(root), cx, [](W& w, ui::Window& win, Cx& c) { open_vault_switcher(w, &win, c); });
    root = bind<ClearRecentAction>(std::move(root), cx,
                                   [](W& w, ui::Window&, Cx& c) { clear_recent_vaults(w, c); });
    root = bind_recent<OpenRecent0>(std::move(root), cx, 0);
    root = bind_recent<OpenRecent1>(std::move(root), cx, 1);
    root = bind_recent<OpenRecent2>(std::move(root), cx, 2);
    root = bind_recent<OpenRecent3>(std::move(root), cx, 3);
    root = bind_recent<OpenRecent4>(std::move(root), cx, 4);
    root = bind_recent<OpenRecent5>(std::move(root), cx, 5);
    root = bind_recent<OpenRecent6>(std::move(root), cx, 6);
    root = bind_recent<OpenRecent7>(std::move(root), cx, 7);
    root = bind_recent<OpenRecent8>(std::move(root), cx, 8);
    root = bind_recent<OpenRecent9>(std::move(root), cx, 9);
    root = bind<QuitApp>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) { quit(w, c); });
    root = bind<NewFileAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        create_new_note_in(w, std::nullopt, &win, c);
    });
    root = bind<SaveFileAction>(std::move(root), cx,
                                [](W& w, ui::Window&, Cx& c) { save_current_note(w, c); });
    root = bind<QuickOpenAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        w.search.search_file_names_only = true;
        open_search_modal_with_query(w, "", std::nullopt, &win, c);
    });
    root = bind<CommandPaletteAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        open_command_palette(w, &win, c);
    });
    root = bind<FindInVaultAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        w.search.search_file_names_only = false;
        w.search.search_grouped = true;
        open_search_modal_with_query(w, "", std::nullopt, &win, c);
    });
    root = bind<RevealActiveFileAction>(
        std::move(root), cx, [](W& w, ui::Window&, Cx& c) { reveal_active_file_in_tree(w, c); });
    root = bind<OpenDailyNoteAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        open_today_daily_note(w, &win, c);
    });
    root = bind<QuickCaptureAction>(
        std::move(root), cx, [](W& w, ui::Window& win, Cx& c) { open_quick_capture(w, &win, c); });
    root = bind<ExportShareCardAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        export_current_note_share_card(w, c);
    });
    root = bind<ZoomInAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        adjust_font_size(w, FontSizeStep::Larger, c);
    });
    root = bind<ZoomOutAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        adjust_font_size(w, FontSizeStep::Smaller, c);
    });
    root = bind<ResetZoomAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        adjust_font_size(w, FontSizeStep::Reset, c);
    });
    root = bind<OpenSettingsAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        w.settings.settings_open = true;
        c.notify();
    });
    root = bind<CheckForUpdatesAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        trigger_update_check(w, /*silent=*/false, c);
    });
    root = bind<TogglePreviewAction>(
        std::move(root), cx, [](W& w, ui::Window& win, Cx& c) { toggle_edit_mode(w, &win, c); });
    root = bind<ToggleSplitPreviewAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        toggle_split_preview(w, &win, c);
    });
    root = bind<ToggleLeftSidebarAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        w.chrome.left_sidebar_open = !w.chrome.left_sidebar_open;
        persist_app_state(w);
        c.notify();
    });
    root = bind<ToggleRightSidebarAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        w.chrome.right_sidebar_open = !w.chrome.right_sidebar_open;
        persist_app_state(w);
        c.notify();
    });
    root = bind<ToggleGraphViewAction>(std::move(root), cx, [](W& w, ui::Window& win, Cx& c) {
        w.graph_view.show_graph_view = !w.graph_view.show_graph_view;
        if (w.graph_view.show_graph_view) sync_graph_board(w);
        w.sync_window_focus(win, c.app());
        c.notify();
    });
    root = bind<UndoAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::Undo, c);
    });
    root = bind<RedoAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::Redo, c);
    });
    root = bind<CutAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::Cut, c);
    });
    root = bind<CopyAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::Copy, c);
    });
    root = bind<PasteAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::Paste, c);
    });
    root = bind<SelectAllAction>(std::move(root), cx, [](W& w, ui::Window&, Cx& c) {
        forward_edit_action(w, EditAction::SelectAll, c);
    });
    return root;
}

}  // namespace ombrix::app
