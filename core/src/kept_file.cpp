/*
 * Reads, writes and copies files below a root without following a symbolic link that stands in the
 * file's own place. Such a link is renamed to a `.link-N` sibling and recorded in a process-wide
 * queue, which `take_moved_kept_links` empties. After a move, a read fails and names the new
 * place, while a write or the target side of a copy goes on with the freed name. A link as the
 * source of a copy is refused and stays where it is.
 */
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

// When nobody takes the records, the queue keeps the newest ones: the 65th entry pushes out the
// first.
constexpr size_t kMaxQueuedMovedLinks = 64;
constexpr int kMaxLinkAsideNumber = 999;

struct MovedLinkQueue {
    std::mutex mutex;  // guards `links`
    std::deque<MovedLink> links;
};

// A function-local static is built on first use, and its construction is thread-safe, so callers
// on different threads share one queue.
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
    // AT_SYMLINK_NOFOLLOW makes this look at the entry itself; without it a link would be reported
    // as whatever it points to. A failed lookup counts as "no link".
    struct stat st {};
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Renames the link `name` in the open folder `dir` aside; `shown` is the
// entry's path for the result.
Result<std::optional<MovedLink>> move_link_in(int dir, const std::string& name,
                                              const fs::path& shown) {
    if (!is_link_at(dir, name.c_str())) return std::nullopt;
    // A link `a.json` becomes `a.json.link-1`, or `a.json.link-2` when the first name is taken.
    // After 999 taken names the loop gives up with EEXIST.
    for (int n = 1; n <= kMaxLinkAsideNumber; ++n) {
        const std::string aside = fmt::format("{}.link-{}", name, n);
        // RENAME_NOREPLACE makes the test for a free name and the rename one step, so an entry
        // already called `aside` is not overwritten. The rename moves the link, not its target.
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

// Purely textual, for results and messages; the file operations work from the root, the relative
// path and open folders instead.
fs::path shown_path(const fs::path& root, const fs::path& relative) {
    return (relative.is_absolute() ? relative : root / relative).lexically_normal();
}

Error moved_aside_error(const MovedLink& moved) {
    return Error(ErrorKind::NotFound,
                 fmt::format("{} was a symbolic link; it was not followed and was moved to {}",
                             quoted_path(moved.from), quoted_path(moved.to)));
}

}  // namespace

Result<std::optional<MovedLink>> move_kept_link_aside(const fs::path& root,
                                                      const fs::path& relative) {
    fs::path real_root;
    auto names = confined_walk::real_names(root, relative, true, real_root);
    if (!names) return fail(names.error());
    // No names are left when the path has no entry of its own below the root, so there is nothing
    // to rename.
    if (names->empty()) return std::nullopt;
    auto dir =
        confined_walk::open_folder_of(root, relative, real_root, *names, names->size() - 1, false);
    // A folder that does not exist cannot hold a link; a first write to a new folder must not fail
    // here.
    if (!dir) {
        if (dir.error().kind() == ErrorKind::NotFound) return std::nullopt;
        return fail(dir.error());
    }
    return move_link_in(dir->get(), names->back(), shown_path(root, relative));
}

Result<std::string> read_kept_file(const fs::path& root, const fs::path& relative,
                                   KeptFileReadOptions options) {
    auto moved = move_kept_link_aside(root, relative);
    if (!moved) return fail(moved.error());
    // The caller learns that the link was moved instead of getting a plain "not found" from the
    // read below.
    if (*moved) return fail(moved_aside_error(**moved));
    return read_file_inside(root, relative,
                            {.final_link = FinalLink::Refuse, .max_bytes = options.max_bytes});
}

VoidResult write_kept_file(const fs::path& root, const fs::path& relative, std::string_view bytes) {
    if (auto made = create_dirs(root); !made) return made;
    // Only a failed move stops the write. Whether a link was moved is left to the queue, since the
    // return value has no room for it.
    if (auto moved = move_kept_link_aside(root, relative); !moved) return fail(moved.error());
    return write_file_inside(root, relative, bytes, FinalLink::Refuse);
}

VoidResult copy_kept_file(const fs::path& root, const fs::path& from, const fs::path& to) {
    fs::path real_root;
    auto from_names = confined_walk::real_names(root, from, true, real_root);
    if (!from_names) return fail(from_names.error());
    if (from_names->empty()) return fail(Error::from_errno(EISDIR));
    auto from_dir = confined_walk::open_folder_of(root, from, real_root, *from_names,
                                                  from_names->size() - 1, false);
    if (!from_dir) return fail(from_dir.error());
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from hanging on a
    // FIFO without a writer. The type is then checked on the open descriptor, so it describes the
    // very file that is read.
    confined_walk::Fd source(::openat(from_dir->get(), from_names->back().c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0) {
        if (errno == ELOOP) {
            return fail(
                Error(ErrorKind::Invalid, fmt::format("{} is a symbolic link; it is not copied",
                                                      quoted_path(shown_path(root, from)))));
        }
        return fail(Error::from_errno(errno));
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return fail(Error::from_errno(errno));
    if (!S_ISREG(info.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    ::fcntl(source.get(), F_SETFL, ::fcntl(source.get(), F_GETFL) & ~O_NONBLOCK);

    // The target is touched only after the source has proved to be a readable regular file, so a
    // bad source leaves a link at the target in place.
    if (auto moved = move_kept_link_aside(root, to); !moved) return fail(moved.error());
    auto to_names = confined_walk::real_names(root, to, true, real_root);
    if (!to_names) return fail(to_names.error());
    if (to_names->empty()) return fail(Error::from_errno(EISDIR));
    auto to_dir =
        confined_walk::open_folder_of(root, to, real_root, *to_names, to_names->size() - 1, true);
    if (!to_dir) return fail(to_dir.error());
    // The copy grows under a temporary name in the target's own folder, so the final rename stays
    // within one folder and a failed copy leaves the old target as it was.
    std::string temp_name;
    auto temp = confined_walk::create_temp_at(to_dir->get(), temp_name);
    if (!temp) return fail(temp.error());
    // `error` is built before this runs, so the close and unlink here cannot change the errno it
    // was made from.
    auto drop = [&](Error error) {
        temp->reset();
        ::unlinkat(to_dir->get(), temp_name.c_str(), 0);
        return fail(std::move(error));
    };
    char chunk[64 * 1024];
    while (true) {
        ssize_t n = ::read(source.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return drop(Error::from_errno(errno));
        }
        if (n == 0) break;
        auto written =
            confined_walk::write_all(temp->get(), std::string_view(chunk, static_cast<size_t>(n)));
        if (!written) return drop(written.error());
    }
    // The data is flushed before the rename, so the final name is not given to contents still
    // waiting to be written.
    if (::fsync(temp->get()) != 0) return drop(Error::from_errno(errno));
    // `release` gives up ownership first, so the descriptor is not closed a second time by `drop`
    // or the destructor. A close can report a late write error, hence the check.
    if (::close(temp->release()) != 0) return drop(Error::from_errno(errno));
    if (::renameat(to_dir->get(), temp_name.c_str(), to_dir->get(), to_names->back().c_str()) !=
        0) {
        return drop(Error::from_errno(errno));
    }
    return {};
}

std::vector<MovedLink> take_moved_kept_links() {
    auto& queue = moved_link_queue();
    std::lock_guard lock(queue.mutex);
    // Copying and clearing under one lock hands each record to one caller only, oldest first.
    std::vector<MovedLink> out(queue.links.begin(), queue.links.end());
    queue.links.clear();
    return out;
}

}  // namespace ombrix::core
