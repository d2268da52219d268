#pragma once

#include <string>
#include <vector>

#include "ombrix/workspace/workspace.hpp"

namespace ombrix::workspace::testing {

// A tab titled `title` for the note /v/<title>.md, pinned or not.
inline TabItem note_tab(core::UuidGenerator& ids, const std::string& title, bool pinned = false) {
    TabItem tab = TabItem::for_path(ids, "/v/" + title + ".md");
    tab.is_pinned = pinned;
    return tab;
}

inline std::vector<std::string> titles(const Pane& pane) {
    std::vector<std::string> out;
    for (const auto& tab : pane.items) out.push_back(tab.title);
    return out;
}

// A pane from tab names such as {"P*", "A", "B"} (a star marks a pinned
// tab) with the active position given.
inline Pane make_pane(core::UuidGenerator& ids, const std::vector<std::string>& tabs,
                      size_t active) {
    Pane pane = Pane::empty(ids);
    for (const auto& entry : tabs) {
        bool pinned = !entry.empty() && entry.back() == '*';
        pane.items.push_back(
            note_tab(ids, pinned ? entry.substr(0, entry.size() - 1) : entry, pinned));
    }
    pane.active_index = active;
    return pane;
}

}  // namespace ombrix::workspace::testing
