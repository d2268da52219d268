/*
 * Builds the folder list for the move dialog and keeps the last one, so a redraw with the same
 * tree and root label gets the same shared list back.
 */
#include "ui/dialogs/move/move_destinations.hpp"

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

MoveDestinations list_move_destinations(const vault::Vault& vault, std::string_view root_label) {
    auto out = std::make_shared<std::vector<MoveDestination>>();
    const std::filesystem::path& root = vault.root();
    for (std::filesystem::path& folder : vault.collect_folders()) {
        std::string label(root_label);
        // Under root "/v", "/v/a/b" is labelled "a/b"; the root itself strips to an empty path and
        // keeps root_label.
        if (auto rel = core::strip_path_prefix(folder, root); rel && !rel->empty()) {
            label = core::to_valid_utf8(rel->native());
        }
        out->push_back({.folder = std::move(folder), .label = std::move(label)});
    }
    return out;
}

MoveDestinations MoveDestinationCache::get(const vault::Vault& vault, std::string_view root_label) {
    // The null check covers the first call, when generation_ is still 0 and could equal the
    // vault's own.
    if (!list_ || generation_ != vault.tree_generation() || root_label_ != root_label) {
        list_ = list_move_destinations(vault, root_label);
        generation_ = vault.tree_generation();
        root_label_ = std::string(root_label);
    }
    return list_;
}

}  // namespace ombrix::app
