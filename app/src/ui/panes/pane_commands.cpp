/*
 * Carries out the tab and pane commands: switching, closing, pinning and moving tabs, and
 * splitting, focusing and closing panes. There is one live document, w.doc, shared by all panes;
 * the state of a pane that is left goes into pane_snapshots under its id and is taken out again
 * when the pane is entered. Commands that would drop the live document call save_before_leaving
 * first and stop when it fails. The pane left must be stored before active_pane_id changes, since
 * that id is the key.
 */
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/panes/pane_commands.hpp"

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/panes_state.hpp"

namespace ombrix::app {

namespace {

using workspace::ItemKind;
using workspace::Pane;
using workspace::TabItem;

void set_status_key(AppWindow& w, std::string_view key) {
    set_status(w, PackText{.key = std::string(key)});
}

void set_status_count(AppWindow& w, std::string_view key, size_t count) {
    set_status(w, PackText{.key = std::string(key), .count = count});
}

void persist_and_redraw(AppWindow& w, PaneCx& cx) {
    persist_app_state(w);
    cx.notify();
}

// Turns the live view into a chat or terminal panel. The graph flag is cleared so that it does not
// stay set from an earlier graph tab. No redraw is asked for here; the callers do that.
void show_agent_view(AppWindow& w, ViewKind kind) {
    w.doc->view_kind = kind;
    w.doc->title = panel_view_title(kind, w.appearance->locale).value_or("");
    w.graph_view->show_graph_view = false;
}

// Opens the pane's active tab when it is a file other than the one shown.
bool open_active_file_tab(AppWindow& w, PaneCx& cx) {
    const Pane* pane = w.panes->workspace.active_pane();
    const TabItem* tab = pane ? pane->active_item() : nullptr;
    const fs::path* path = tab ? tab->kind.file_path() : nullptr;
    // False also covers a panel tab, which has no path, and a file already on screen. The callers
    // then save the layout and redraw by themselves.
    if (!path || *path == w.doc->path) return false;
    open_file_by_path_internal(w, *path, vault::NodeType::Other, cx, HistoryPush::Skip);
    return true;
}

void store_snapshot(AppWindow& w, const workspace::Uuid& id, PaneSnapshot snapshot) {
    w.panes->pane_snapshots.insert_or_assign(id, std::move(snapshot));
}

// Takes the snapshot out of the map rather than copying it, so it can be used once: a second call
// for the same pane gives nullopt until a new one is stored.
std::optional<PaneSnapshot> take_snapshot(AppWindow& w, const workspace::Uuid& id) {
    auto node = w.panes->pane_snapshots.extract(id);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
}

// Goes by what is on screen, not by the pane's active tab. Chat and terminal tabs carry no path;
// every view kind not named here becomes a note tab.
TabItem tab_for_open_document(AppWindow& w) {
    auto& ids = w.panes->workspace.ids();
    const fs::path& path = w.doc->path;
    switch (w.doc->view_kind) {
        case ViewKind::Canvas:
            return TabItem::canvas(ids, path);
        case ViewKind::Drawing:
            return TabItem::drawing(ids, path);
        case ViewKind::Base:
            return TabItem::base(ids, path);
        case ViewKind::AgentChat:
            return TabItem::ai_chat(ids);
        case ViewKind::Terminal:
            return TabItem::terminal(ids);
        default:
            return TabItem::note(ids, path);
    }
}

// Stores the old pane, splits, then stores the new one. With an agent view the new pane is
// captured after the view has changed; without one it gets the first capture as it was, so unsaved
// edits stay marked as such in the new pane only.
void split_with(AppWindow& w, workspace::SplitDirection direction, TabItem tab,
                std::optional<ViewKind> agent_view, PaneCx& cx) {
    workspace::WorkspaceState& ws = w.panes->workspace;
    PaneSnapshot before = capture_active_pane_snapshot(w, cx.app());
    // The live state moves on to the new pane; the pane left behind shows
    // the file as it is on disk when entered again.
    PaneSnapshot left_behind = before;
    left_behind.note_dirty = false;
    // Has to come before split_active, after which active_pane_id is used as the id of the new
    // pane.
    store_snapshot(w, ws.active_pane_id, std::move(left_behind));
    if (!ws.split_active(direction, std::move(tab))) return;
    if (agent_view) {
        show_agent_view(w, *agent_view);
        store_snapshot(w, ws.active_pane_id, capture_active_pane_snapshot(w, cx.app()));
    } else {
        store_snapshot(w, ws.active_pane_id, std::move(before));
    }
    cx.notify();
}

// Shows the active pane's active tab.
void show_active_tab(AppWindow& w, PaneCx& cx) {
    const Pane* pane = w.panes->workspace.active_pane();
    const TabItem* tab = pane ? pane->active_item() : nullptr;
    if (!tab) return;
    if (const fs::path* path = tab->kind.file_path()) {
        // Copied out of the tab, so that opening the file does not depend on the tab staying where
        // it is.
        fs::path target = *path;
        open_file_by_path_internal(w, target, vault::node_type_from_path(target), cx);
    } else if (tab->kind.is<ItemKind::AiChat>()) {
        show_agent_view(w, ViewKind::AgentChat);
        cx.notify();
    } else if (tab->kind.is<ItemKind::Terminal>()) {
        show_agent_view(w, ViewKind::Terminal);
        cx.notify();
    } else if (tab->kind.is<ItemKind::GraphView>()) {
        w.graph_view->show_graph_view = true;
        cx.notify();
    }
}

// Shows the pane just made active: what it showed when it was left, or,
// for a pane never shown since the layout was restored, its own active tab.
void show_entered_pane(AppWindow& w, const workspace::Uuid& id, PaneCx& cx) {
    if (auto entering = take_snapshot(w, id)) {
        restore_pane_snapshot(w, std::move(*entering), cx);
    } else {
        show_active_tab(w, cx);
    }
}

}  // namespace

// An index past the end leaves the active tab as it is and shows that one again.
void switch_tab(AppWindow& w, size_t index, PaneCx& cx) {
    Pane* pane = w.panes->workspace.active_pane_mut();
    if (!pane) return;
    if (index < pane->items.size()) pane->active_index = index;
    show_active_tab(w, cx);
}

void step_active_tab(AppWindow& w, int step, PaneCx& cx) {
    const Pane* pane = w.panes->workspace.active_pane();
    if (!pane || pane->items.size() < 2) return;
    long n = static_cast<long>(pane->items.size());
    // Wraps at both ends. C++ keeps the sign in a remainder, hence the added n: with 3 tabs, from
    // 0 by -1, -1 % 3 is -1, and (-1 + 3) % 3 gives 2. The casts to long are needed because size_t
    // cannot hold -1.
    long target = ((static_cast<long>(pane->active_index) + step) % n + n) % n;
    switch_tab(w, static_cast<size_t>(target), cx);
}

void close_tab(AppWindow& w, size_t index, PaneCx& cx) {
    // The save comes first, so it also takes place when the tab turns out to be pinned or the last
    // one.
    if (!save_before_leaving(w, cx)) return;
    Pane* pane = w.panes->workspace.active_pane_mut();
    if (!pane) return persist_and_redraw(w, cx);
    if (index < pane->items.size() && pane->items[index].is_pinned) {
        set_status_key(w, "status.tab_pin_protected");
        cx.notify();
        return;
    }
    // The last tab of a pane stays, without a status.
    if (pane->items.size() < 2) return;
    (void)pane->close_item(index);
    if (!open_active_file_tab(w, cx)) persist_and_redraw(w, cx);
}

void close_active_tab(AppWindow& w, PaneCx& cx) {
    if (const Pane* pane = w.panes->workspace.active_pane()) close_tab(w, pane->active_index, cx);
}

void close_other_tabs(AppWindow& w, PaneCx& cx) {
    Pane* pane = w.panes->workspace.active_pane_mut();
    size_t closed = pane ? pane->close_other_tabs() : 0;
    if (closed > 0) {
        set_status_count(w, "status.tabs_closed_other", closed);
    } else {
        set_status_key(w, "status.no_tabs_to_close");
    }
    persist_and_redraw(w, cx);
}

void close_tabs_to_right(AppWindow& w, size_t index, PaneCx& cx) {
    Pane* pane = w.panes->workspace.active_pane_mut();
    // Worked out before the closing, which can change active_index. With index 1 and tab 3 of 5
    // active it is true and the note is saved first; with tab 1 active it is false and no save is
    // needed.
    bool active_closed = pane && pane->active_index > index && index < pane->items.size();
    if (active_closed && !save_before_leaving(w, cx)) return;
    size_t closed = pane ? pane->close_tabs_to_right(index) : 0;
    if (closed > 0) {
        set_status_count(w, "status.tabs_closed_right", closed);
    } else {
        set_status_key(w, "status.no_tabs_to_close");
    }
    // The active tab may have gone with the others: show the one that
    // replaced it, keeping the status that says what was closed.
    if (active_closed) {
        std::string status = w.feedback->status_message;
        TextSource source = w.feedback->status_source;
        if (open_active_file_tab(w, cx)) {
            w.feedback->status_message = std::move(status);
            w.feedback->status_source = std::move(source);
            cx.notify();
            return;
        }
    }
    persist_and_redraw(w, cx);
}

void toggle_pin_tab(AppWindow& w, size_t index, PaneCx& cx) {
    if (Pane* pane = w.panes->workspace.active_pane_mut()) {
        // The result holds two answers: whether there was a tab to flip, and its new state.
        // Unpinning gives a present value that is false, so it still sets a status.
        if (auto pinned = pane->toggle_pin(index)) {
            set_status_key(w, *pinned ? "status.tab_pinned" : "status.tab_unpinned");
        }
    }
    persist_and_redraw(w, cx);
}

void toggle_active_tab_pin(AppWindow& w, PaneCx& cx) {
    const Pane* pane = w.panes->workspace.active_pane();
    toggle_pin_tab(w, pane ? pane->active_index : 0, cx);
}

void move_tab(AppWindow& w, size_t from, size_t to, PaneCx& cx) {
    Pane* pane = w.panes->workspace.active_pane_mut();
    if (pane && pane->move_tab(from, to)) persist_and_redraw(w, cx);
}

void move_tab_to_pane(AppWindow& w, size_t index, const workspace::Uuid& target, PaneCx& cx) {
    workspace::WorkspaceState& ws = w.panes->workspace;
    if (!ws.move_tab_to_pane(ws.active_pane_id, index, target)) return;
    // Saved before the focus changes, because focus_pane can stop at a failed save while the tab
    // has already moved.
    persist_app_state(w);
    focus_pane(w, target, cx);
    show_toast(w, LocalText{"已将标签页移动至目标窗格", "Moved tab to target pane"},
               ToastKind::Success, cx);
}

// Leaves the current pane for another. When the save fails nothing has been touched yet, and the
// focus stays where it is.
void focus_pane(AppWindow& w, const workspace::Uuid& id, PaneCx& cx) {
    workspace::WorkspaceState& ws = w.panes->workspace;
    if (id == ws.active_pane_id) return;
    if (!save_before_leaving(w, cx)) return;
    // The entered pane's snapshot is shown live from now on; the next
    // capture replaces it.
    std::optional<PaneSnapshot> entering = take_snapshot(w, id);
    // With a snapshot to restore, the live parse is about to be replaced and can be moved out.
    // Without one, show_active_tab may keep the live document, as a chat tab changes only the view
    // kind and title, so the parse is copied.
    ParseHandover parse = entering ? ParseHandover::Move : ParseHandover::Copy;
    store_snapshot(w, ws.active_pane_id, capture_active_pane_snapshot(w, cx.app(), parse));
    ws.active_pane_id = id;
    if (entering) {
        restore_pane_snapshot(w, std::move(*entering), cx);
    } else {
        show_active_tab(w, cx);
    }
    cx.notify();
}

void split_active_pane(AppWindow& w, workspace::SplitDirection direction, PaneCx& cx) {
    split_with(w, direction, tab_for_open_document(w), std::nullopt, cx);
}

void split_pane_with_ai(AppWindow& w, workspace::SplitDirection direction, PaneCx& cx) {
    split_with(w, direction, TabItem::ai_chat(w.panes->workspace.ids()), ViewKind::AgentChat, cx);
}

void split_pane_with_terminal(AppWindow& w, workspace::SplitDirection direction, PaneCx& cx) {
    split_with(w, direction, TabItem::terminal(w.panes->workspace.ids()), ViewKind::Terminal, cx);
}

// Closes a pane unless it is the only one. The save is asked for only when the active pane goes,
// as closing another leaves the live document alone.
void close_split_pane(AppWindow& w, const workspace::Uuid& id, PaneCx& cx) {
    workspace::WorkspaceState& ws = w.panes->workspace;
    if (ws.center_panes.pane_count() < 2) return;
    bool closing_active = id == ws.active_pane_id;
    if (closing_active && !save_before_leaving(w, cx)) return;
    auto next = ws.center_panes.close_pane(id);
    if (!next) return;
    // The id is gone from the layout, so its stored state would never be taken out again.
    w.panes->pane_snapshots.erase(id);
    if (closing_active) {
        ws.active_pane_id = *next;
        show_entered_pane(w, *next, cx);
    }
    cx.notify();
}

}  // namespace ombrix::app
