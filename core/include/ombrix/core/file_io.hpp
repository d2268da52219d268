#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// Whole-file reads. The errors carry the system error as their message;
// callers add "Failed to read file at …" context.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Reads the file and checks that it is UTF-8 text.
Result<std::string> read_file_utf8(const std::filesystem::path& path);

// Writes through a temporary file in the same folder that is flushed to disk
// and renamed over the target, so a failed write leaves the old file as it
// was. An existing file keeps its permission bits. The parent folder must
// exist.
VoidResult write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder and its missing ancestors; the error is the bare
// system error.
VoidResult create_dirs(const std::filesystem::path& path);

}  // namespace ombrix::core
