/*
 * Reads a whole regular file below a root folder into a string, with a cap on its size. The path
 * is first resolved to real names below the real root, the folders are then opened one by one
 * without following links, and the file is opened relative to the last of them. Type and size come
 * from the open descriptor and not from the path, so the checks and the reads concern the same
 * file.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/path.hpp"
#include "confined_walk.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

namespace {

Error too_large_inside(const fs::path& root, const fs::path& relative, uint64_t max_bytes) {
    // Used for the message alone: with root /v, the relative path a/../b.md is shown as /v/b.md,
    // while an absolute path is shown without the root in front.
    const fs::path shown = relative.is_absolute() ? relative : root / relative;
    return Error(ErrorKind::Invalid, fmt::format("{} is larger than {} bytes",
                                                 quoted_path(shown.lexically_normal()), max_bytes));
}

}  // namespace

Result<std::string> read_file_inside(const fs::path& root, const fs::path& relative,
                                     ReadInsideOptions options) {
    fs::path real_root;
    const bool refuse_link = options.final_link == FinalLink::Refuse;
    auto names = confined_walk::real_names(root, relative, refuse_link, real_root);
    if (!names) return fail(names.error());
    // No names means the path is the root itself. Leaving here also keeps names->size() - 1 below
    // from wrapping around.
    if (names->empty()) return fail(Error::from_errno(EISDIR));
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size() - 1, false);
    if (!dir) return fail(dir.error());
    const std::string& name = names->back();
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOFOLLOW makes a
    // link in the last place fail with ELOOP.
    confined_walk::Fd file(
        ::openat(dir->get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ELOOP) return fail(Error::from_errno(errno));
        // Links were resolved above: one here was put in since, or the
        // file may not be one.
        if (!refuse_link) return fail(confined_walk::link_out(root, relative));
        const fs::path shown = relative.is_absolute() ? relative : root / relative;
        return fail(Error(ErrorKind::Invalid, fmt::format("{} is a symbolic link; it is not read",
                                                          quoted_path(shown.lexically_normal()))));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(Error::from_errno(errno));
    if (S_ISDIR(info.st_mode)) return fail(Error::from_errno(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    // A file of exactly max_bytes passes. The check comes before the reserve below, so the limit
    // bounds that allocation too.
    if (static_cast<uint64_t>(info.st_size) > options.max_bytes) {
        return fail(too_large_inside(root, relative, options.max_bytes));
    }
    // Blocking reads again now that it is known to be a regular file.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    std::string out;
    out.reserve(static_cast<size_t>(info.st_size));
    char chunk[64 * 1024];
    while (true) {
        ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        if (n == 0) break;
        out.append(chunk, static_cast<size_t>(n));
        // A file that grows while it is read stops at the limit.
        if (out.size() > options.max_bytes) {
            return fail(too_large_inside(root, relative, options.max_bytes));
        }
    }
    return out;
}

}  // namespace ombrix::core
