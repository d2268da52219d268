#pragma once

// Every file the plugin store writes lives below the vault that holds the
// plugin folder, and goes there through the confined write: a plugin folder,
// store file or entry that is a link out of the vault is refused.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::marketplace {

// Replaces `plugins_dir / relative` with `bytes`, creating missing folders;
// the vault is the plugin folder's parent. The file itself may not be a
// symbolic link, not even to a file inside the vault: the write is refused
// and the link stays.
core::VoidResult write_store_file(const std::filesystem::path& plugins_dir,
                                  const std::filesystem::path& relative, std::string_view bytes);

// What a read does with a symbolic link at a store file's name.
enum class StoreLink : uint8_t {
    MoveAside,  // moved aside (`core::read_kept_file`); the read fails as for a missing file
    Refuse,     // left where it is; the read fails (for a read that a write follows)
};

// The UTF-8 text of `plugins_dir / relative`, never read through a link at
// its name (see `StoreLink`); folders leading out of the vault are refused.
core::Result<std::string> read_store_file(const std::filesystem::path& plugins_dir,
                                          const std::filesystem::path& relative,
                                          StoreLink link = StoreLink::MoveAside);

// Removes the entry `plugins_dir / relative` itself; missing is success.
core::VoidResult remove_store_file(const std::filesystem::path& plugins_dir,
                                   const std::filesystem::path& relative);

// Creates `plugins_dir / relative` (empty: the plugin folder) and its parents.
core::VoidResult create_store_folder(const std::filesystem::path& plugins_dir,
                                     const std::filesystem::path& relative = {});

}  // namespace ombrix::marketplace
