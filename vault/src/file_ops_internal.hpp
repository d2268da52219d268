#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

// Helpers shared by the file operations' source files.
namespace ombrix::vault::detail {

namespace fs = std::filesystem;

// A folder, symbolic links followed.
bool is_folder(const fs::path& path);

// The file stem when it is valid UTF-8, else `fallback`.
std::string stem_or(const fs::path& path, std::string_view fallback);

std::optional<std::string> utf8_extension(const fs::path& path);

core::Error outside_vault(const fs::path& path);

// A regular file that begins with the encrypted-note magic. Never blocks (a
// pipe or device is not read) and never fails.
bool starts_with_encrypted_magic(const fs::path& path);

// Where `.trash` of the root really is; nothing when it is missing or leads
// out of the vault through a link (the trash is then neither filled, listed
// nor counted).
std::optional<fs::path> trash_folder(const fs::path& root);

// Moves an entry into `.trash` of the root under a unique name; no rescan.
core::VoidResult move_to_trash(const fs::path& root, const fs::path& resolved);

}  // namespace ombrix::vault::detail
