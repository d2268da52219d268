#pragma once

// Tabs and split panes, and the per-pane copy of the open document that a
// pane keeps while another pane is active.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ombrix/workspace/workspace.hpp"
#include "ui/document/document_state.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

// What an inactive pane showed when it was left. Memory only.
struct PaneSnapshot {
    ViewKind view_kind = ViewKind::Markdown;
    std::filesystem::path path;
    std::string title;
    bool is_editing = false;
    bool split_preview = false;
    // The note had edits not yet written when the pane was left.
    bool note_dirty = false;
    friend bool operator==(const PaneSnapshot&, const PaneSnapshot&) = default;
};

// The tab context menu: the tab it was opened on and where.
struct TabContextMenuState {
    std::string title;
    std::optional<std::filesystem::path> path;
    float x = 0;
    float y = 0;
    size_t index = 0;
    bool pinned = false;
    friend bool operator==(const TabContextMenuState&, const TabContextMenuState&) = default;
};

struct PanesState {
    workspace::WorkspaceState workspace;
    std::map<workspace::Uuid, PaneSnapshot> pane_snapshots;
    std::optional<TabContextMenuState> tab_context_menu;
};

// The tab context menu's entry in the overlay table.
Overlay tab_context_menu_overlay();

}  // namespace ombrix::app
