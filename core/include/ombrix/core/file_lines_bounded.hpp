#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// `read_file_lines` that stops reading once more than `max_bytes` are kept:
// a result longer than `max_bytes` tells the caller the lines are too long
// for it, without the file's size in memory.
Result<std::string> read_file_lines_bounded(const std::filesystem::path& path, uint64_t first,
                                            std::optional<uint64_t> count, size_t max_bytes);

// The same from a file already open for reading, from its current offset.
Result<std::string> read_lines_bounded_from(int fd, uint64_t first, std::optional<uint64_t> count,
                                            size_t max_bytes);

}  // namespace ombrix::core
