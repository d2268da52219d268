#pragma once

// The right sidebar: its tab, filter and the vault-wide lists it shows.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ombrix/vault/vault_task_item.hpp"
#include "shell_state/persisted_state.hpp"
#include "ui/editor_input.hpp"
#include "ui/right_sidebar/links_lists_memo.hpp"
#include "ui/right_sidebar/sidebar_view_cache.hpp"

namespace ombrix::app {

struct RightSidebarState {
    RightPanelTab right_panel_tab = RightPanelTab::Links;
    EditorInput sidebar_filter_input;
    std::vector<vault::VaultTaskItem> unlinked_mentions;
    std::vector<vault::VaultTaskItem> backlink_mentions;
    std::vector<vault::VaultTaskItem> open_tasks;
    std::vector<std::pair<std::string, size_t>> tag_counts;
    std::set<std::string> calendar_note_dates;
    // Note title and tab the lists were computed for; no tab forces the
    // next computation.
    std::string sidebar_data_title;
    std::optional<RightPanelTab> sidebar_data_tab;
    // How many times the lists were recomputed, for the curious (tests).
    uint64_t sidebar_data_passes = 0;
    // The Links tab's lists of the last notes shown, for going back to one.
    LinksListsMemo links_memo;
    // One scroll position per tab, so coming back to a tab finds it where
    // it was left; `sidebar_scroll` is the shown tab's (the scrolling body
    // under the tab strip, every tab but the agent's).
    std::array<ui::ScrollHandle, 6> tab_scrolls;
    ui::ScrollHandle sidebar_scroll = tab_scrolls[0];
    // Rows derived from the lists above, the note and the graph.
    SidebarViewCache view_cache;
    // Month shown by the calendar tab (1-12).
    int32_t calendar_year = 2026;
    int32_t calendar_month = 11;
};

}  // namespace ombrix::app
