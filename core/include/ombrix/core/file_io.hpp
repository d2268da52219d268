#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// Whole-file reads. The errors carry the system error as their message;
// callers add "Failed to read file at …" context. Only regular files are
// read: a folder, a named pipe, a socket or a device is refused at once,
// without blocking.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The first `count` bytes of a file (all of it when shorter), read without
// reading the rest; the same errors as `read_file_bytes`.
Result<std::string> read_file_prefix(const std::filesystem::path& path, size_t count);

// The same from a file already open for reading (see `open_file_inside`),
// from its current offset; fails with the system error of a read.
Result<std::string> read_prefix_from(int fd, size_t count);

// Lines `first` (counted from 0) up to `first + count` (to the end without
// `count`) of a file, joined with single line feeds and no line feed after
// the last. A line ends at a line feed, which goes together with a carriage
// return right before it; a last line without a line feed counts, and a
// final line feed starts no extra line. The file is read as a stream and
// only up to the last line asked for, and only the lines asked for are
// kept, so a few lines of a huge file cost little time and memory. The
// bytes are returned as they are (no UTF-8 check). The same errors as
// `read_file_bytes`.
Result<std::string> read_file_lines(const std::filesystem::path& path, uint64_t first,
                                    std::optional<uint64_t> count);

// Reads the file and checks that it is UTF-8 text.
Result<std::string> read_file_utf8(const std::filesystem::path& path);

// Writes through a temporary file in the same folder that is flushed to disk
// and renamed over the target, so a failed write leaves the old file as it
// was. An existing file keeps its permission bits. A symbolic link at the
// path is kept: its target is replaced the same way. The parent folder must
// exist.
VoidResult write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Refuses (ErrorKind::PermissionDenied, the message says why) to replace a
// file the user made read-only: one whose permission bits let nobody write
// it (mode 0444 or 000; the superuser is held to these bits too, since an
// atomic replace would otherwise ignore them) or that the system says this
// process may not write. A path naming no file, or a symbolic link to none,
// is fine: a new file may be written there.
VoidResult refuse_read_only_file(const std::filesystem::path& path);

// Whether the whole file is UTF-8 text, read in small pieces so that a huge
// file costs no memory. Errors are the system's.
Result<bool> file_is_valid_utf8(const std::filesystem::path& path);

// Copies `from` to `to` the way `write_file_atomic` writes, without holding
// the content in memory; an existing `to` is replaced.
VoidResult copy_file_atomic(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and its missing ancestors; the error is the bare
// system error.
VoidResult create_dirs(const std::filesystem::path& path);

}  // namespace ombrix::core
