#pragma once

// Writing and removing files below a folder so that nothing outside it can
// be touched: symbolic links that lead out are refused, and the write walks
// the path one opened folder at a time without following links, so a link
// swapped in after the check cannot redirect it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/core/owned_fd.hpp"

namespace ombrix::core {

// Replaces the file `relative` below `root` (a relative path, or an absolute
// one inside `root`) with `bytes` through a temporary file beside it, creating
// missing folders on the way. Links that stay inside `root` are followed as
// `write_file_atomic` does; a path whose real location leaves `root` is
// refused (ErrorKind::Invalid) and nothing is written, also when the link is
// the file itself or one of its folders. The folders are opened one by one
// from `root` with no-follow semantics and the file is renamed into the last
// of them, so a link that appears between the check and the write makes the
// write fail instead of escaping.
// With `FinalLink::Refuse` the file itself may not be a link at all (one
// that stays inside is refused too, ErrorKind::Invalid): for files this
// program owns, which a link must not turn into a write to a note.
enum class FinalLink { Follow, Refuse };
VoidResult write_file_inside(const std::filesystem::path& root,
                             const std::filesystem::path& relative, std::string_view bytes,
                             FinalLink final_link = FinalLink::Follow);

// Opens the regular file `relative` below `root` for reading. Links that
// stay inside `root` are followed as `write_file_inside` does; a path whose
// real location leaves `root` is refused (ErrorKind::Invalid). The file is
// then opened from `root` without following any link (in one step where the
// kernel resolves beneath a folder, else one folder at a time), so a link
// that appears between the check and the open makes the open fail instead
// of reading outside. A named pipe or device is refused (not a regular
// file) without blocking.
Result<OwnedFd> open_file_inside(const std::filesystem::path& root,
                                 const std::filesystem::path& relative);

struct ReadInsideOptions {
    FinalLink final_link = FinalLink::Follow;  // Refuse: a link at the file is not read
    uint64_t max_bytes = UINT64_MAX;           // a larger file is refused (Invalid)
};

// Reads the regular file `relative` below `root` whole, with the same walk
// as `write_file_inside`: folders are opened one by one from `root` without
// following links, and a path whose real location leaves `root` is refused
// (ErrorKind::Invalid). With `FinalLink::Refuse` a link at the file itself
// is refused too (ErrorKind::Invalid, "… is a symbolic link"). Folders,
// pipes and devices are refused without blocking; so are files over
// `options.max_bytes`, before anything is read.
Result<std::string> read_file_inside(const std::filesystem::path& root,
                                     const std::filesystem::path& relative,
                                     ReadInsideOptions options = {});

// Creates the folder `relative` below `root` and its missing parents with
// the same rules: an existing link out of `root` on the way is refused.
VoidResult create_dirs_inside(const std::filesystem::path& root,
                              const std::filesystem::path& relative);

// Removes the file or link `relative` below `root` (the entry itself, never
// what a link names); a missing entry is success. Folders on the way that
// lead out of `root` are refused.
VoidResult remove_file_inside(const std::filesystem::path& root,
                              const std::filesystem::path& relative);

}  // namespace ombrix::core
