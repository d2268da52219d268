/*
 * Converts the file paths in a saved pane layout between absolute form and a form relative to a
 * root folder. layout_relative_to shortens paths that lie below the root, and layout_resolved_in
 * joins them back, dropping file tabs that would end up elsewhere. Both take the layout by value,
 * edit it while walking the pane tree and return it; tabs without a file path pass through.
 */
#include "ombrix/workspace/layout_paths.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "ombrix/core/path.hpp"

namespace ombrix::workspace {

namespace fs = std::filesystem;

namespace {

// Applies `f` to every pane of the tree.
template <typename F>
void for_each_layout_pane(PaneGroup& group, F& f) {
    if (Pane* pane = group.as_pane()) {
        f(*pane);
        return;
    }
    Split* split = group.as_split();
    if (split->first) for_each_layout_pane(*split->first, f);
    if (split->second) for_each_layout_pane(*split->second, f);
}

// `path` below `root`, as the part after it; none when it lies elsewhere.
std::optional<fs::path> inside_root(const fs::path& path, const fs::path& root) {
    auto rest = core::strip_path_prefix(path.lexically_normal(), root.lexically_normal());
    // An empty remainder is refused too, so the root itself does not count as a file inside it.
    // Normalising is purely lexical: symlinks are not followed.
    if (!rest || rest->empty()) return std::nullopt;
    return rest;
}

}  // namespace

PersistedPaneLayout layout_relative_to(PersistedPaneLayout layout, const fs::path& root) {
    auto relative = [&](Pane& pane) {
        for (TabItem& tab : pane.items) {
            fs::path* file = tab.kind.file_path();
            if (!file || file->is_relative()) continue;
            // A path outside the root stays absolute, and layout_resolved_in with the same root
            // would then drop its tab.
            if (auto rest = inside_root(*file, root)) *file = std::move(*rest);
        }
    };
    for_each_layout_pane(layout.center_panes, relative);
    return layout;
}

PersistedPaneLayout layout_resolved_in(PersistedPaneLayout layout, const fs::path& root) {
    auto resolve = [&](Pane& pane) {
        std::vector<TabItem> kept;
        // Index into kept, not into pane.items. With tabs A, B, C where B is active and gets
        // dropped, it is set to 0 at A and not touched again, so A becomes active. If A is dropped
        // as well, the initial 0 selects C.
        size_t active = 0;
        for (size_t i = 0; i < pane.items.size(); ++i) {
            TabItem& tab = pane.items[i];
            if (fs::path* file = tab.kind.file_path()) {
                if (file->is_relative()) {
                    // "../x" would leave the vault.
                    auto inside = inside_root(root / *file, root);
                    if (!inside) continue;
                    *file = root.lexically_normal() / *inside;
                } else if (!inside_root(*file, root)) {
                    continue;
                }
            }
            // The active tab, or the last one kept before it.
            if (i <= pane.active_index) active = kept.size();
            kept.push_back(std::move(tab));
        }
        pane.items = std::move(kept);
        pane.active_index = pane.items.empty() ? 0 : std::min(active, pane.items.size() - 1);
    };
    for_each_layout_pane(layout.center_panes, resolve);
    return layout;
}

}  // namespace ombrix::workspace
