#pragma once

// The tab strip's decisions: which buttons a tab shows, whether it looks
// active and its kind glyph.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "ombrix/workspace/pane.hpp"
#include "ui/document/view_kind.hpp"

namespace ombrix::app {

// The buttons of tab `index` in a list of `count` tabs.
struct TabButtons {
    bool move_left = false;
    bool move_right = false;
    bool pin = true;  // always
    bool close = false;
    friend bool operator==(const TabButtons&, const TabButtons&) = default;
};
TabButtons tab_buttons(size_t index, size_t count, bool pinned);

// The window state that decides which tabs look active.
struct ActiveLookState {
    const std::filesystem::path* open_path = nullptr;  // the open document's path
    ViewKind view_kind = ViewKind::Markdown;
    bool graph_view = false;
    bool settings_open = false;
};
// Active look follows the window, not the pane's active index: a file tab
// whose path is the open document's (graph view closed), the agent or
// terminal tab while that view shows, the graph tab while the graph shows,
// the settings tab while settings are open. Two tabs of one file both look
// active.
bool tab_looks_active(const workspace::TabItem& tab, const ActiveLookState& s);

// The glyph of a tab: "🔒" for an encrypted file, a note tab by the kind its
// file name says (a tab never holds a folder), then by the tab's kind.
std::string_view tab_glyph(const workspace::TabItem& tab, bool encrypted);

}  // namespace ombrix::app
