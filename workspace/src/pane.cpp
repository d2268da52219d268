/*
 * Edits the tab list of one pane: opening, closing, pinning and reordering. The active tab is
 * stored as an index, so operations that shift tabs around mostly note its id first and look the
 * index up again afterwards through reselect. Pinned tabs are meant to form a run at the front,
 * and toggle_pin and move_tab place tabs by the length of that run. Out-of-range indexes are
 * refused without changing anything.
 */
#include <algorithm>

#include "ombrix/workspace/pane.hpp"

namespace ombrix::workspace {

namespace {

// Also the length of the leading pinned run; equals items.size() when every tab is pinned, which
// is still a valid insert position.
size_t first_unpinned(const std::vector<TabItem>& items) {
    auto it =
        std::find_if(items.begin(), items.end(), [](const TabItem& t) { return !t.is_pinned; });
    return static_cast<size_t>(it - items.begin());
}

}  // namespace

Pane Pane::empty(core::UuidGenerator& ids) {
    Pane pane;
    pane.id = Uuid::generate(ids);
    return pane;
}

const TabItem* Pane::active_item() const {
    return active_index < items.size() ? &items[active_index] : nullptr;
}

std::optional<Uuid> Pane::active_tab_id() const {
    if (active_index < items.size()) return items[active_index].id;
    return std::nullopt;
}

// Leaves active_index alone when there was no active tab or the id is gone, so callers that may
// have removed the tab must set the index themselves.
void Pane::reselect(const std::optional<Uuid>& noted) {
    if (!noted) return;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == *noted) {
            active_index = i;
            return;
        }
    }
}

void Pane::open_or_activate(TabItem tab) {
    for (size_t i = 0; i < items.size(); ++i) {
        // On a match the passed tab is discarded and the existing one keeps its id and pin state.
        if (items[i].kind.same_content(tab.kind)) {
            active_index = i;
            return;
        }
    }
    items.push_back(std::move(tab));
    active_index = items.size() - 1;
}

std::optional<TabItem> Pane::close_item(size_t index) {
    if (index >= items.size() || items[index].is_pinned) return std::nullopt;
    return force_close_item(index);
}

std::optional<TabItem> Pane::force_close_item(size_t index) {
    if (index >= items.size()) return std::nullopt;
    // Size before the erase: n - 1 is the new size and n - 2 the new last index. Closing the
    // active last tab of three (index 2) gives 2 >= 2, so index 1 becomes active.
    size_t n = items.size();
    TabItem removed = std::move(items[index]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    // Clamped, not re-found: the tab after a closed active tab takes its place.
    if (!items.empty() && active_index >= n - 1) active_index = n - 2;
    return removed;
}

std::optional<bool> Pane::toggle_pin(size_t index) {
    if (index >= items.size()) return std::nullopt;
    // Must be read before the tab is moved out, since the active tab may be the one being toggled.
    auto noted = active_tab_id();
    TabItem tab = std::move(items[index]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    tab.is_pinned = !tab.is_pinned;
    bool pinned = tab.is_pinned;
    // Counted with the tab already taken out, so one position serves both directions: the end of
    // the pinned run or the start of the unpinned one. Pinning d in [P1, P2, c, d] gives at = 2
    // and [P1, P2, d, c].
    size_t at = first_unpinned(items);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
    reselect(noted);
    return pinned;
}

size_t Pane::close_other_tabs() {
    if (items.size() < 2) return 0;
    auto noted = active_tab_id();
    std::vector<TabItem> kept;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == active_index || items[i].is_pinned) kept.push_back(std::move(items[i]));
    }
    // Counted before items is replaced; moved-from entries still count towards its size.
    size_t removed = items.size() - kept.size();
    items = std::move(kept);
    if (noted && !items.empty()) {
        active_index = 0;
        reselect(noted);
    }
    return removed;
}

size_t Pane::close_tabs_to_right(size_t index) {
    if (index >= items.size()) return 0;
    auto noted = active_tab_id();
    bool noted_removed = false;
    size_t removed = 0;
    size_t i = index + 1;
    while (i < items.size()) {
        if (items[i].is_pinned) {
            ++i;
            continue;
        }
        if (noted && items[i].id == *noted) noted_removed = true;
        // i stays put, because the next tab slides into the erased slot.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    if (noted) {
        if (noted_removed) {
            // The tab at index is not erased, so the list cannot be empty here. With [P1, P2, c],
            // c active and index 0, c goes and P2 becomes active.
            active_index = items.size() - 1;
        } else {
            reselect(noted);
        }
    }
    return removed;
}

bool Pane::move_tab(size_t from, size_t to) {
    size_t n = items.size();
    if (from >= n || to >= n || from == to) return false;
    size_t pinned = first_unpinned(items);
    size_t target;
    if (items[from].is_pinned) {
        // Pinned tabs stay within the pinned run: in [P1, P2, c, d], moving P1 to 3 is cut to
        // min(1, 3) = 1. The zero check keeps the unsigned pinned - 1 from wrapping.
        target = pinned == 0 ? 0 : std::min(pinned - 1, to);
    } else {
        // Unpinned tabs cannot enter the pinned run: moving d to 0 in [P1, P2, c, d] lands at 2.
        target = std::min(n - 1, std::max(to, pinned));
    }
    // Clamping can cancel a move, as when c at 2 is sent to 0 and held at 2.
    if (target == from) return false;
    auto noted = active_tab_id();
    TabItem tab = std::move(items[from]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    // target is the final position, so it needs no adjustment for the erase before it.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(target), std::move(tab));
    reselect(noted);
    return true;
}

}  // namespace ombrix::workspace
