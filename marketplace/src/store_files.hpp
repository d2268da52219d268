#pragma once

// Every file the plugin store writes lives below the vault that holds the
// plugin folder, and goes there through the confined write: a plugin folder,
// store file or entry that is a link out of the vault is refused.

#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::marketplace {

// Replaces `plugins_dir / relative` with `bytes`, creating missing folders;
// the vault is the plugin folder's parent. The file itself is never written
// through a symbolic link, not even one to a file inside the vault: a link
// there is moved aside first (`core::write_kept_file`).
core::VoidResult write_store_file(const std::filesystem::path& plugins_dir,
                                  const std::filesystem::path& relative, std::string_view bytes);

// The UTF-8 text of `plugins_dir / relative`, read as `core::read_kept_file`
// reads: a link at its name is moved aside and the read fails as for a
// missing file; folders leading out of the vault are refused.
core::Result<std::string> read_store_file(const std::filesystem::path& plugins_dir,
                                          const std::filesystem::path& relative);

// Removes the entry `plugins_dir / relative` itself; missing is success.
core::VoidResult remove_store_file(const std::filesystem::path& plugins_dir,
                                   const std::filesystem::path& relative);

// Creates `plugins_dir / relative` (empty: the plugin folder) and its parents.
core::VoidResult create_store_folder(const std::filesystem::path& plugins_dir,
                                     const std::filesystem::path& relative = {});

}  // namespace ombrix::marketplace
