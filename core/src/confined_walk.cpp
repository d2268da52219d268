#include "confined_walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"

namespace ombrix::core::confined_walk {

namespace fs = std::filesystem;

Error link_out(const fs::path& root, const fs::path& relative) {
    return Error(ErrorKind::Invalid,
                 fmt::format("Path {} leads outside the vault {} through a symbolic link",
                             quoted_path(relative), quoted_path(root)));
}

// The entry's real location as names below the real root, found with every
// link on the way resolved (`entry_itself`: all but the last name).
Result<std::vector<std::string>> real_names(const fs::path& root, const fs::path& relative,
                                            bool entry_itself, fs::path& real_root) {
    auto confined = confine_to_root(
        root, relative,
        {.links = entry_itself ? LinkPolicy::EntryStaysInside : LinkPolicy::StayInside});
    if (!confined) return fail(confined.error());
    real_root = real_location(root.lexically_normal());
    const fs::path real = entry_itself
                              ? real_location(confined->parent_path()) / confined->filename()
                              : real_location(*confined);
    auto below = strip_path_prefix(real, real_root);
    if (!below) return fail(link_out(root, relative));
    std::vector<std::string> names;
    for (const auto& part : *below) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return fail(link_out(root, relative));
        names.push_back(part.native());
    }
    return names;
}

// Opens the folder holding the last of `names`, one name at a time from the
// real root and never through a link; missing folders are made when
// `create` is set.
Result<Fd> open_folder_of(const fs::path& root, const fs::path& relative, const fs::path& real_root,
                          const std::vector<std::string>& names, size_t count, bool create) {
    Fd dir(::open(real_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return fail(Error::from_errno(errno));
    for (size_t i = 0; i < count; ++i) {
        const char* name = names[i].c_str();
        int next = ::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(dir.get(), name, 0777) != 0 && errno != EEXIST) {
                return fail(Error::from_errno(errno));
            }
            next = ::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const int err = errno;
            struct stat st {};
            if (::fstatat(dir.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                return fail(link_out(root, relative));
            }
            return fail(Error::from_errno(err));
        }
        dir = Fd(next);
    }
    return dir;
}

}  // namespace ombrix::core::confined_walk
