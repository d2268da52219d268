#pragma once

#include <string>
#include <vector>

#include "ombrix/core/uuid.hpp"
#include "ombrix/workspace/pane.hpp"

namespace ombrix::workspace {

enum class DockSide : uint8_t { Left = 0, Right = 1, Bottom = 2 };

// Dock records kept for the shape of the model; nothing reads them and they
// are not saved.
struct DockPanel {
    std::string panel_id;
    float size = 0.0f;
    bool is_open = false;
    DockSide side = DockSide::Left;

    friend bool operator==(const DockPanel&, const DockPanel&) = default;
};

// The saved form of the editor area.
struct PersistedPaneLayout {
    PaneGroup center_panes;
    Uuid active_pane_id;

    friend bool operator==(const PersistedPaneLayout&, const PersistedPaneLayout&) = default;
};

// The split-pane and tab model of the editor area. It owns the generator
// its new ids come from; copying it would repeat ids, so it only moves.
class WorkspaceState {
public:
    // Three dock records and one empty active pane; `ids` makes every id.
    explicit WorkspaceState(core::UuidGenerator ids = core::UuidGenerator());

    WorkspaceState(const WorkspaceState&) = delete;
    WorkspaceState& operator=(const WorkspaceState&) = delete;
    WorkspaceState(WorkspaceState&&) = default;
    WorkspaceState& operator=(WorkspaceState&&) = default;

    DockPanel left_dock;
    DockPanel right_dock;
    DockPanel bottom_dock;
    PaneGroup center_panes;
    Uuid active_pane_id;

    // The generator for new tabs (`TabItem::for_path(ws.ids(), …)`).
    core::UuidGenerator& ids() { return ids_; }

    const Pane* active_pane() const { return center_panes.find_pane(active_pane_id); }
    Pane* active_pane_mut() { return center_panes.find_pane_mut(active_pane_id); }

    // Splits the active pane, giving the new pane `tab`; the new pane
    // becomes active. False (and no change) when the split is refused.
    bool split_active(SplitDirection direction, TabItem tab);
    // Moves a tab to another pane (activating an equal tab there instead)
    // and makes that pane active.
    bool move_tab_to_pane(const Uuid& source_pane, size_t index, const Uuid& target_pane);

    static void collect_pane_ids(const PaneGroup& group, std::vector<Uuid>& out);
    std::vector<Uuid> other_pane_ids(const Uuid& pane_id) const;

    PersistedPaneLayout export_layout() const;
    // Installs a saved tree; the saved active pane when it exists, else the
    // leftmost pane, becomes active.
    void restore_layout(PersistedPaneLayout layout);

private:
    core::UuidGenerator ids_;
};

}  // namespace ombrix::workspace
