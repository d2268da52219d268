#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ombrix::terminal {

// Which branch the folder `root` is on, read from git's files without
// running git: the branch name after "ref: refs/heads/" in HEAD (it may hold
// "/" or be empty), else the first 7 bytes of HEAD (a detached HEAD's
// abbreviated commit), moved back to a character boundary when the cut
// falls inside one. A ".git" file ("gitdir: <folder>", relative to `root` or
// absolute) leads to the HEAD of that folder. Only small regular files are
// read (a FIFO never blocks); anything missing, unreadable, not UTF-8 or
// shorter than 7 bytes gives nothing.
std::optional<std::string> detect_git_branch(const std::filesystem::path& root);

}  // namespace ombrix::terminal
