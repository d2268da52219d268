#pragma once

// Tabs and split panes, and the per-pane copy of the open document that a
// pane keeps while another pane is active.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "i18n/local_text.hpp"
#include "ombrix/workspace/workspace.hpp"
#include "ui/document/document_state.hpp"
#include "ui/navigation/navigation_state.hpp"

namespace ombrix::app {

struct Overlay;

// What a pane showed when it was left: a copy of the open-document state.
// Memory only; copied in and out of the map, never shared.
struct PaneSnapshot {
    markdown::DocumentTree document;
    std::optional<std::string> frontmatter_block;
    vault::Frontmatter frontmatter;
    ViewKind view_kind = ViewKind::Markdown;
    std::string title;
    std::filesystem::path path;
    bool is_editing = false;
    bool split_preview = false;
    // The note's text: the editor's live text in source mode, else the body.
    std::string text;
    std::string status;
    TextSource status_source;
    PathList history;
    size_t history_index = 0;
    // The boards' documents as their files store them (empty without a board).
    std::string canvas_json;
    std::string drawing_json;
    std::string base_json;
    std::string other_text;
    bool other_is_binary = false;
    uint64_t other_size = 0;
    bool other_truncated = false;
    // The note editor's session when the kind is Markdown.
    std::optional<EditorSessionState> editor_session;
    // The note had edits not yet written. A clean snapshot is read again
    // from disk when restored, so it never brings back an older text.
    bool note_dirty = false;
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
