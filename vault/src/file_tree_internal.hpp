#pragma once

// The tree scan as the vault opens it: with the watch set up folder by
// folder on the way.

#include <filesystem>
#include <functional>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault::detail {

// Called with each folder's path just before its entries are read, from the
// threads that scan (possibly several at once).
using BeforeListing = std::function<void(const std::filesystem::path&)>;

// `file_tree::scan_with`, calling `before_listing` for each folder it lists
// (the root first), so a watch added there sees every change the listing
// may have missed.
FileTreeNode scan_watching(const std::filesystem::path& root, file_tree::ScanExtras extras,
                           const BeforeListing& before_listing);

}  // namespace ombrix::vault::detail
