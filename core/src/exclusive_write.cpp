/*
 * Creates or moves a file under a name that must not be taken yet. write_new_file_atomic fills and
 * syncs a temporary file in the destination's folder, then rename_no_replace gives it the final
 * name or fails with EEXIST. On failure the temporary file is unlinked.
 */
#include "ombrix/core/exclusive_write.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ombrix/core/temp_file.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link counts as an entry even when its target is gone.
bool entry_exists(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

VoidResult rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    int err = errno;
    // These three errors lead to the fallback; others, EEXIST among them, are final.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return fail(Error::from_errno(err));
    // File systems without the no-replace flag: a hard link is exclusive for
    // files; folders fall back to a check just before the rename.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return fail(Error::from_errno(errno));
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return {};
        }
        // Other link failures, such as a file system without hard links, go on to the check and
        // rename below.
        if (errno == EEXIST) return fail(Error::from_errno(EEXIST));
    }
    if (entry_exists(to)) return fail(Error::from_errno(EEXIST));
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(Error::from_errno(errno));
    return {};
}

VoidResult write_new_file_atomic(const fs::path& path, std::string_view bytes) {
    // Spares the work of writing when the name is already taken. The deciding test is the rename
    // at the end, since the name may be taken meanwhile.
    if (entry_exists(path)) return fail(Error::from_errno(EEXIST));
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    auto made = create_temp_file(dir);
    if (!made) return fail(made.error());
    int fd = made->fd;
    const fs::path temp = std::move(made->path);
    auto give_up = [&](int err) {
        // Also called after the descriptor was closed, when fd is -1 and must not be closed again.
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return give_up(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return give_up(errno);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return give_up(errno);
    if (auto moved = rename_no_replace(temp, path); !moved) {
        ::unlink(temp.c_str());
        return moved;
    }
    return {};
}

}  // namespace ombrix::core
