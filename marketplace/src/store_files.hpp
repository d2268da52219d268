#pragma once

// Every file the plugin store writes lives below the vault that holds the
// plugin folder, and goes there through the confined write: a plugin folder,
// store file or entry that is a link out of the vault is refused.

#include <filesystem>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::marketplace {

// Replaces `plugins_dir / relative` with `bytes`, creating missing folders;
// the vault is the plugin folder's parent. The file itself may not be a
// symbolic link, not even to a file inside the vault.
core::VoidResult write_store_file(const std::filesystem::path& plugins_dir,
                                  const std::filesystem::path& relative, std::string_view bytes);

// Removes the entry `plugins_dir / relative` itself; missing is success.
core::VoidResult remove_store_file(const std::filesystem::path& plugins_dir,
                                   const std::filesystem::path& relative);

// Creates `plugins_dir / relative` (empty: the plugin folder) and its parents.
core::VoidResult create_store_folder(const std::filesystem::path& plugins_dir,
                                     const std::filesystem::path& relative = {});

}  // namespace ombrix::marketplace
