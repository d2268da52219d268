/*
 * Turns absolute paths from the workspace into the relative texts the vault state stores. The list
 * functions all go through one conversion, so they agree on what is left out and on how invalid
 * UTF-8 is replaced.
 */
#include "shell_state/state_gather.hpp"

#include <algorithm>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::optional<std::string> vault_relative_text(const fs::path& root, const fs::path& path) {
    auto rel = core::strip_path_prefix(path, root);
    if (!rel) return std::nullopt;
    // Replacement loses information: for a name that was not valid UTF-8, the text no longer leads
    // back to the file.
    return core::to_valid_utf8(rel->native());
}

void collect_open_tabs(const workspace::WorkspaceState& workspace, const fs::path& root,
                       std::vector<std::string>& open, std::vector<std::string>& pinned) {
    // Cleared before the early return, so lists reused by the caller hold nothing stale when there
    // is no active pane.
    open.clear();
    pinned.clear();
    const workspace::Pane* pane = workspace.active_pane();
    if (!pane) return;
    for (const auto& tab : pane->items) {
        const fs::path* path = tab.kind.file_path();
        if (!path) continue;
        auto rel = vault_relative_text(root, *path);
        if (!rel) continue;
        // The copy for `pinned` has to come before the move into `open`, which leaves `rel`
        // without its text.
        if (tab.is_pinned) pinned.push_back(*rel);
        open.push_back(std::move(*rel));
    }
}

std::vector<std::string> vault_relative_texts(const fs::path& root,
                                              const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& path : paths) {
        if (auto rel = vault_relative_text(root, path)) out.push_back(std::move(*rel));
    }
    return out;
}

std::vector<std::string> sorted_vault_relative_texts(const fs::path& root,
                                                     const std::vector<fs::path>& paths) {
    auto out = vault_relative_texts(root, paths);
    // Sorted after conversion, on the stored texts, so the result does not depend on the input
    // order. Capitals sort before small letters ("B" before "a"), and duplicates stay.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ombrix::app
