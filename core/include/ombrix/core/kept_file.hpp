#pragma once

// Files this program keeps for itself below a folder it owns: the vault's
// state and its records (snapshots, plugin preferences, approvals, caches)
// and the user's global state. Such a file is never read or written through
// a symbolic link at its own name: a link there (to a note, to a file
// outside) is moved aside under a new name, never followed and never
// copied, and the program goes on as if the file were missing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// The largest kept file read by default.
inline constexpr uint64_t kKeptFileMaxBytes = 64ull * 1024 * 1024;

struct KeptFileReadOptions {
    uint64_t max_bytes = kKeptFileMaxBytes;  // a larger file is refused (ErrorKind::Invalid)
};

// A link found at a kept file's name and the name it was moved to.
struct MovedLink {
    std::filesystem::path from;  // where the link was (absolute)
    std::filesystem::path to;    // "<name>.link-<n>" beside it

    friend bool operator==(const MovedLink&, const MovedLink&) = default;
};

// Reads the regular file `relative` below `root` whole. A symbolic link at
// the file's own name is moved aside (`move_kept_link_aside`) and the read
// fails with ErrorKind::NotFound, as for a missing file. Folders on the way
// that lead out of `root` are refused (ErrorKind::Invalid); so are folders,
// pipes and devices, and files over `options.max_bytes`.
Result<std::string> read_kept_file(const std::filesystem::path& root,
                                   const std::filesystem::path& relative,
                                   KeptFileReadOptions options = {});

// Replaces the file `relative` below `root` with `bytes` through a
// temporary file beside it (`write_file_inside` with `FinalLink::Refuse`),
// creating `root` and the folders on the way. A link found at the file's
// name is moved aside first and the file is written in its place, so what
// the link named is never touched.
VoidResult write_kept_file(const std::filesystem::path& root, const std::filesystem::path& relative,
                           std::string_view bytes);

// Copies the regular file `from` below `root` to `to` below `root` as
// `write_kept_file` writes, a piece at a time (never whole in memory). A
// link at `from` is refused (ErrorKind::Invalid), never followed; one at
// `to` is moved aside first.
VoidResult copy_kept_file(const std::filesystem::path& root, const std::filesystem::path& from,
                          const std::filesystem::path& to);

// When the entry `relative` below `root` is a symbolic link, renames it to
// "<name>.link-<n>" in its folder (the lowest n from 1 that is free; an
// existing name is never replaced) and returns where it went; nothing for a
// missing entry or one that is no link. The link is never followed. Each
// link moved is also queued for `take_moved_kept_links`.
Result<std::optional<MovedLink>> move_kept_link_aside(const std::filesystem::path& root,
                                                      const std::filesystem::path& relative);

// The links moved aside since the last call, oldest first, so a window can
// tell the user; at most the 64 most recent are kept. Safe from any thread.
std::vector<MovedLink> take_moved_kept_links();

}  // namespace ombrix::core
