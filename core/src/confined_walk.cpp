/*
 * Turns a path below a root into real names, opens the folders along them, and supplies the
 * temporary file and the write loop for replacing a file. real_names resolves the links first;
 * open_folder_of then walks its result from real_root, each step relative to the folder just
 * opened, so a change to a path already walked can't redirect the next step. The descriptor it
 * returns can serve as the dir of create_temp_at.
 */
#include "confined_walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/temp_file.hpp"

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
    // With root /v and a link from /v/a to /v/c, the path a/x.md gives the names c and x.md. If
    // x.md is a link as well, entry_itself keeps the name x.md, otherwise the names of its target
    // take its place.
    const fs::path real = entry_itself
                              ? real_location(confined->parent_path()) / confined->filename()
                              : real_location(*confined);
    auto below = strip_path_prefix(real, real_root);
    if (!below) return fail(link_out(root, relative));
    std::vector<std::string> names;
    for (const auto& part : *below) {
        if (part.empty() || part == ".") continue;
        // The names are later handed to openat one at a time, where ".." would climb a level and
        // O_NOFOLLOW would not stop it.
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
            // EEXIST is accepted because another process may have made the folder since the failed
            // open. The second open still insists on a real folder.
            if (::mkdirat(dir.get(), name, 0777) != 0 && errno != EEXIST) {
                return fail(Error::from_errno(errno));
            }
            next = ::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            // Saved because fstatat may change errno. The failed open alone doesn't tell a link
            // from a plain file in a folder's place, so the entry itself is looked at.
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

Result<Fd> create_temp_at(int dir, std::string& name) {
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 32; ++attempt) {
        name = kTempFilePrefix;
        for (int i = 0; i < 6; ++i) name.push_back(kAlphabet[rng() % kAlphabet.size()]);
        // O_EXCL makes the call fail when the name is taken, so an existing file is never reused.
        // Only that failure leads to another random name, for at most 32 tries; afterwards the
        // caller has to rename or unlink the file.
        int fd =
            ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return Fd(fd);
        if (errno != EEXIST) return fail(Error::from_errno(errno));
    }
    return fail(Error::from_errno(EEXIST));
}

VoidResult write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        // If 10 of 25 bytes were written, the next round starts at the eleventh with 15 left.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

}  // namespace ombrix::core::confined_walk
