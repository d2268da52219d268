#pragma once

// The folder delete confirmation.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/vault/file_tree.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct DeleteConfirmState {
    std::optional<std::filesystem::path> delete_target;
};

// The files (not folders) of the tree inside `folder`, nested ones
// included; "Notes2" is not inside "Notes".
size_t count_files_under(const vault::FileTreeNode& root, const std::filesystem::path& folder);

// Its entry in the overlay table.
Overlay delete_confirm_overlay();

}  // namespace ombrix::app
