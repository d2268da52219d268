#include "ombrix/core/kept_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <mutex>

#include <fmt/format.h>

#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "confined_walk.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxQueuedMovedLinks = 64;
constexpr int kMaxLinkAsideNumber = 999;

struct MovedLinkQueue {
    std::mutex mutex;  // guards `links`
    std::deque<MovedLink> links;
};

MovedLinkQueue& moved_link_queue() {
    static MovedLinkQueue queue;
    return queue;
}

void queue_moved_link(const MovedLink& moved) {
    auto& queue = moved_link_queue();
    std::lock_guard lock(queue.mutex);
    queue.links.push_back(moved);
    while (queue.links.size() > kMaxQueuedMovedLinks) queue.links.pop_front();
}

bool is_link_at(int dir, const char* name) {
    struct stat st {};
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Renames the link `name` in the open folder `dir` aside; `shown` is the
// entry's path for the result.
Result<std::optional<MovedLink>> move_link_in(int dir, const std::string& name,
                                              const fs::path& shown) {
    if (!is_link_at(dir, name.c_str())) return std::nullopt;
    for (int n = 1; n <= kMaxLinkAsideNumber; ++n) {
        const std::string aside = fmt::format("{}.link-{}", name, n);
        if (::renameat2(dir, name.c_str(), dir, aside.c_str(), RENAME_NOREPLACE) == 0) {
            MovedLink moved{.from = shown, .to = shown.parent_path() / aside};
            queue_moved_link(moved);
            return moved;
        }
        if (errno == ENOENT) return std::nullopt;  // gone meanwhile
        if (errno != EEXIST) {
            return fail(Error::from_errno(errno).context(
                fmt::format("Failed to move the link {} aside", quoted_path(shown))));
        }
    }
    return fail(Error::from_errno(EEXIST).context(
        fmt::format("Failed to move the link {} aside", quoted_path(shown))));
}

fs::path shown_path(const fs::path& root, const fs::path& relative) {
    return (relative.is_absolute() ? relative : root / relative).lexically_normal();
}

Error moved_aside_error(const MovedLink& moved) {
    return Error(ErrorKind::NotFound,
                 fmt::format("{} was a symbolic link; it was not followed and was moved to {}",
                             quoted_path(moved.from), quoted_path(moved.to)));
}

// Reads to the end, or until more than `limit` bytes are in.
VoidResult read_kept_bytes(int fd, std::string& out, uint64_t limit) {
    char chunk[64 * 1024];
    while (out.size() <= limit) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        if (n == 0) return {};
        out.append(chunk, static_cast<size_t>(n));
    }
    return {};
}

}  // namespace

Result<std::optional<MovedLink>> move_kept_link_aside(const fs::path& root,
                                                      const fs::path& relative) {
    fs::path real_root;
    auto names = confined_walk::real_names(root, relative, true, real_root);
    if (!names) return fail(names.error());
    if (names->empty()) return std::nullopt;
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size() - 1, false);
    if (!dir) {
        if (dir.error().kind() == ErrorKind::NotFound) return std::nullopt;
        return fail(dir.error());
    }
    return move_link_in(dir->get(), names->back(), shown_path(root, relative));
}

Result<std::string> read_kept_file(const fs::path& root, const fs::path& relative,
                                   KeptFileReadOptions options) {
    fs::path real_root;
    auto names = confined_walk::real_names(root, relative, true, real_root);
    if (!names) return fail(names.error());
    if (names->empty()) return fail(Error::from_errno(EISDIR));
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size() - 1, false);
    if (!dir) return fail(dir.error());
    const std::string& name = names->back();
    confined_walk::Fd file(
        ::openat(dir->get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        const int err = errno;
        if (err == ELOOP || is_link_at(dir->get(), name.c_str())) {
            auto moved = move_link_in(dir->get(), name, shown_path(root, relative));
            if (!moved) return fail(moved.error());
            if (*moved) return fail(moved_aside_error(**moved));
        }
        return fail(Error::from_errno(err));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(Error::from_errno(errno));
    if (S_ISDIR(info.st_mode)) return fail(Error::from_errno(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    if (static_cast<uint64_t>(info.st_size) > options.max_bytes) {
        return fail(Error(ErrorKind::Invalid,
                          fmt::format("{} is larger than {} bytes",
                                      quoted_path(shown_path(root, relative)), options.max_bytes)));
    }
    // Back to blocking reads now that it is known to be a regular file.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    std::string out;
    out.reserve(static_cast<size_t>(info.st_size));
    if (auto read = read_kept_bytes(file.get(), out, options.max_bytes); !read) return fail(read.error());
    if (out.size() > options.max_bytes) {
        return fail(Error(ErrorKind::Invalid,
                          fmt::format("{} is larger than {} bytes",
                                      quoted_path(shown_path(root, relative)), options.max_bytes)));
    }
    return out;
}

VoidResult write_kept_file(const fs::path& root, const fs::path& relative,
                           std::string_view bytes) {
    if (auto made = create_dirs(root); !made) return made;
    if (auto moved = move_kept_link_aside(root, relative); !moved) return fail(moved.error());
    return write_file_inside(root, relative, bytes, FinalLink::Refuse);
}

std::vector<MovedLink> take_moved_kept_links() {
    auto& queue = moved_link_queue();
    std::lock_guard lock(queue.mutex);
    std::vector<MovedLink> out(queue.links.begin(), queue.links.end());
    queue.links.clear();
    return out;
}

}  // namespace ombrix::core
