/*
 * Writes, opens and removes files and creates folders below a root without being led out of it by
 * links. The functions share one course: real_names turns the path into names below the real root,
 * a folder descriptor is reached without following links, and the last step acts relative to that
 * descriptor. Writing leaves the target alone until a complete temporary file beside it is renamed
 * over it.
 */
#include "ombrix/core/confined_write.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/temp_file.hpp"
#include "confined_walk.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

VoidResult write_file_inside(const fs::path& root, const fs::path& relative, std::string_view bytes,
                             FinalLink final_link) {
    fs::path real_root;
    const bool refuse_link = final_link == FinalLink::Refuse;
    auto names = confined_walk::real_names(root, relative, refuse_link, real_root);
    if (!names) return fail(names.error());
    if (names->empty()) return fail(Error::from_errno(EISDIR));
    // Missing parent folders are made here, and they stay even if a later step fails.
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size() - 1, true);
    if (!dir) return fail(dir.error());
    const char* name = names->back().c_str();

    struct stat existing {};
    const bool exists = ::fstatat(dir->get(), name, &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // Links were resolved above: one here was put in since, or the file
    // may not be one.
    if (exists && S_ISLNK(existing.st_mode)) {
        if (!refuse_link) return fail(confined_walk::link_out(root, relative));
        return fail(Error(ErrorKind::Invalid,
                          fmt::format("{} is a symbolic link; it is not written through",
                                      quoted_path(root / relative))));
    }
    if (exists && S_ISDIR(existing.st_mode)) return fail(Error::from_errno(EISDIR));

    // The temporary file lies in the target's own folder, so the rename can replace the target in
    // one step: a reader opening the name finds either the old content or the new, not a mixture.
    std::string temp_name;
    auto temp = confined_walk::create_temp_at(dir->get(), temp_name);
    if (!temp) return fail(temp.error());
    // Failures after the temporary file exists go through drop, or the file would be left behind.
    // The Error argument is built from errno before the close and unlink in here can change it.
    auto drop = [&](Error error) {
        temp->reset();
        ::unlinkat(dir->get(), temp_name.c_str(), 0);
        return fail(std::move(error));
    };
    // The rename puts a different file in place, so the old permission bits are carried over. The
    // mask strips the file type: mode 0100640 becomes 0640.
    if (exists) ::fchmod(temp->get(), existing.st_mode & 07777);
    if (auto written = confined_walk::write_all(temp->get(), bytes); !written)
        return drop(written.error());
    // The data is flushed before the name points at it; with the rename first, a crash could leave
    // an empty or partial file under the target's name.
    if (::fsync(temp->get()) != 0) return drop(Error::from_errno(errno));
    // release gives up ownership before the close, so the descriptor is not closed a second time.
    // The result is checked because close can report a late write error.
    if (::close(temp->release()) != 0) return drop(Error::from_errno(errno));
    if (::renameat(dir->get(), temp_name.c_str(), dir->get(), name) != 0) {
        return drop(Error::from_errno(errno));
    }
    return {};
}

Result<OwnedFd> open_file_inside(const fs::path& root, const fs::path& relative) {
    fs::path real_root;
    auto names = confined_walk::real_names(root, relative, false, real_root);
    if (!names) return fail(names.error());
    if (names->empty()) return fail(Error::from_errno(EISDIR));
    // The type is known only after opening, so the flags guard against other kinds: O_NONBLOCK
    // against waiting on a FIFO, O_NOCTTY against a terminal becoming the controlling one.
    constexpr int kFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    OwnedFd file;
    {
        confined_walk::Fd base(::open(real_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (base.get() < 0) return fail(Error::from_errno(errno));
        std::string joined;
        for (const std::string& name : *names) {
            if (!joined.empty()) joined.push_back('/');
            joined += name;
        }
        open_how how{};
        how.flags = kFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        // The kernel resolves the whole joined path in one call, failing with ELOOP on a link and
        // with EXDEV on a step out of base.
        long fd = ::syscall(SYS_openat2, base.get(), joined.c_str(), &how, sizeof how);
        if (fd >= 0) {
            file = OwnedFd(static_cast<int>(fd));
        } else if (errno == ELOOP || errno == EXDEV) {
            return fail(confined_walk::link_out(root, relative));
        } else if (errno != ENOSYS && errno != EPERM && errno != E2BIG) {
            // ENOSYS, EPERM and E2BIG do not end here: they can mean that openat2 is absent,
            // blocked by a filter or unable to take this struct. file then stays unset, which
            // selects the walk below.
            return fail(Error::from_errno(errno));
        }
    }
    if (file.get() < 0) {
        // No resolving beneath a folder here: one folder at a time.
        auto dir = confined_walk::open_folder_of(root, relative, real_root, *names,
                                                 names->size() - 1, false);
        if (!dir) return fail(dir.error());
        int fd = ::openat(dir->get(), names->back().c_str(), kFlags | O_NOFOLLOW);
        if (fd < 0) {
            if (errno == ELOOP) return fail(confined_walk::link_out(root, relative));
            return fail(Error::from_errno(errno));
        }
        file = OwnedFd(fd);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(Error::from_errno(errno));
    if (S_ISDIR(info.st_mode)) return fail(Error::from_errno(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    return file;
}

VoidResult create_dirs_inside(const fs::path& root, const fs::path& relative) {
    fs::path real_root;
    auto names = confined_walk::real_names(root, relative, false, real_root);
    if (!names) return fail(names.error());
    // Here the last name is a folder too, so the full count is passed. An empty list just opens
    // the root, which must already exist, and succeeds.
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size(), true);
    if (!dir) return fail(dir.error());
    return {};
}

VoidResult remove_file_inside(const fs::path& root, const fs::path& relative) {
    fs::path real_root;
    // The last name is left unresolved, so a link is removed itself and its target stays.
    auto names = confined_walk::real_names(root, relative, true, real_root);
    if (!names) return fail(names.error());
    if (names->empty()) return fail(Error::from_errno(EISDIR));
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size() - 1, false);
    if (!dir) {
        // A missing parent folder counts as success, just as ENOENT from unlinkat does below: the
        // file is gone either way.
        if (dir.error().kind() == ErrorKind::NotFound) return {};
        return fail(dir.error());
    }
    if (::unlinkat(dir->get(), names->back().c_str(), 0) != 0 && errno != ENOENT) {
        return fail(Error::from_errno(errno));
    }
    return {};
}

}  // namespace ombrix::core
