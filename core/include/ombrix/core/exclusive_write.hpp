#pragma once

#include <filesystem>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// File-system steps that never replace what is already there. A taken
// target gives the system error EEXIST ("File exists").

// True when something (a file, folder or symbolic link, even a broken one)
// is at the path.
bool entry_exists(const std::filesystem::path& path);

// Renames `from` to `to` unless `to` exists, atomically where the file
// system supports it.
VoidResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes a new file through a hidden temporary file in the same folder that
// is flushed and then renamed into place without replacing anything. The
// parent folder must exist.
VoidResult write_new_file_atomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ombrix::core
