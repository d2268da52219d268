/*
 * Holds the state of the workspace window: three docks, the tree of centre panes and the id of the
 * active pane. Operations here combine tree edits with tab edits and keep active_pane_id in step
 * with them. The id generator is a member, so new panes and splits draw their ids from the same
 * source. export_layout and restore_layout copy out and replace the centre panes and the active
 * id, leaving the docks alone.
 */
#include "ombrix/workspace/workspace.hpp"

namespace ombrix::workspace {

WorkspaceState::WorkspaceState(core::UuidGenerator ids)
    : left_dock{"file_tree", 260.0f, true, DockSide::Left},
      right_dock{"backlinks", 280.0f, true, DockSide::Right},
      bottom_dock{"terminal", 220.0f, false, DockSide::Bottom},
      center_panes(Pane{}),
      ids_(ids) {
    // Replaces the placeholder pane from the initialiser list with one that has a generated id, so
    // active_pane_id names a pane in the tree.
    Pane first = Pane::empty(ids_);
    active_pane_id = first.id;
    center_panes = PaneGroup(std::move(first));
}

bool WorkspaceState::split_active(SplitDirection direction, TabItem tab) {
    Pane pane = Pane::empty(ids_);
    pane.items.push_back(std::move(tab));
    // Copied now because pane is moved into the split call.
    Uuid new_id = pane.id;
    // Fails when the active pane is not in the tree or already sits at the maximum depth;
    // active_pane_id then stays as it was.
    if (!center_panes.split(ids_, active_pane_id, direction, std::move(pane))) return false;
    active_pane_id = new_id;
    return true;
}

bool WorkspaceState::move_tab_to_pane(const Uuid& source_pane, size_t index,
                                      const Uuid& target_pane) {
    if (source_pane == target_pane) return false;
    Pane* source = center_panes.find_pane_mut(source_pane);
    if (!source || index >= source->items.size()) return false;
    Pane* target = center_panes.find_pane_mut(target_pane);
    if (!target) return false;  // the source stays exactly as it was

    // Same clamping as Pane::force_close_item, with n as the size before the erase. A source left
    // without tabs remains in the tree as an empty pane.
    size_t n = source->items.size();
    TabItem tab = std::move(source->items[index]);
    source->items.erase(source->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (!source->items.empty() && source->active_index >= n - 1) source->active_index = n - 2;
    // If the target already shows the same content, its own tab is activated and the moved one is
    // discarded. Both pointers are still valid, since only tab lists have changed, not the tree.
    target->open_or_activate(std::move(tab));
    active_pane_id = target_pane;
    return true;
}

void WorkspaceState::collect_pane_ids(const PaneGroup& group, std::vector<Uuid>& out) {
    group.collect_pane_ids(out);
}

std::vector<Uuid> WorkspaceState::other_pane_ids(const Uuid& pane_id) const {
    std::vector<Uuid> all;
    center_panes.collect_pane_ids(all);
    std::vector<Uuid> others;
    for (const Uuid& id : all) {
        if (id != pane_id) others.push_back(id);
    }
    return others;
}

PersistedPaneLayout WorkspaceState::export_layout() const {
    return PersistedPaneLayout{center_panes, active_pane_id};
}

void WorkspaceState::restore_layout(PersistedPaneLayout layout) {
    center_panes = std::move(layout.center_panes);
    // Looked up in the new tree, so a saved id that matches no pane falls back to the leftmost
    // one.
    active_pane_id = center_panes.find_pane(layout.active_pane_id)
                         ? layout.active_pane_id
                         : center_panes.leftmost_pane().id;
}

}  // namespace ombrix::workspace
