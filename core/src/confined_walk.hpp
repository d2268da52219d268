#pragma once

// The folder walk shared by the confined reads and writes: a path below a
// root is turned into real names below the root's real location, and the
// folders are then opened one name at a time without following links, so a
// link swapped in after the check makes the walk fail instead of escaping.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ombrix/core/error.hpp"
#include "ombrix/core/owned_fd.hpp"

namespace ombrix::core::confined_walk {

// An owned file descriptor, closed when it goes.
using Fd = OwnedFd;

// "Path … leads outside the vault … through a symbolic link" (Invalid).
Error link_out(const std::filesystem::path& root, const std::filesystem::path& relative);

// The entry's real location as names below the real root (`real_root` is
// set to it), with every link on the way resolved; with `entry_itself` the
// last name is not followed. A location outside the root is refused.
Result<std::vector<std::string>> real_names(const std::filesystem::path& root,
                                            const std::filesystem::path& relative,
                                            bool entry_itself, std::filesystem::path& real_root);

// Opens the folder holding `names[count]` (the first `count` names walked
// from the real root), never through a link; missing folders are made when
// `create` is set.
Result<Fd> open_folder_of(const std::filesystem::path& root, const std::filesystem::path& relative,
                          const std::filesystem::path& real_root,
                          const std::vector<std::string>& names, size_t count, bool create);

// Creates one of our temporary files in the open folder `dir` (never through
// a link); `name` is set to its name.
Result<Fd> create_temp_at(int dir, std::string& name);

// Writes all of `bytes`, retrying short writes and EINTR.
VoidResult write_all(int fd, std::string_view bytes);

}  // namespace ombrix::core::confined_walk
