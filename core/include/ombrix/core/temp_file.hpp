#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// Every atomic write goes through a temporary file beside its target named
// ".~ombrix-" and six letters or digits: short and fixed-length, so any name
// the file system accepts for the target can be saved, and hidden from the
// tree and the watcher by its leading dot.
inline constexpr std::string_view kTempFilePrefix = ".~ombrix-";

// How old our temporary file must be before it is taken for the remains of
// an interrupted write: no write of ours takes this long.
inline constexpr std::chrono::seconds kStaleTempAge{60};

// True for exactly our pattern.
bool is_temp_file_name(std::string_view name);

// A freshly created, empty temporary file open for writing.
struct TempFile {
    int fd = -1;
    std::filesystem::path path;
};

// Creates a new temporary file in `dir` (never reusing an existing name).
// The caller closes the descriptor and renames or removes the file.
Result<TempFile> create_temp_file(const std::filesystem::path& dir);

// Removes those of `candidates` that are our temporary files (by name),
// regular files, and last modified before `older_than`: the leftovers of
// writes that were interrupted. Fresh ones may belong to a write going on
// now and stay. Returns how many were removed.
size_t remove_stale_temp_files(std::span<const std::filesystem::path> candidates,
                               std::chrono::system_clock::time_point older_than);

}  // namespace ombrix::core
