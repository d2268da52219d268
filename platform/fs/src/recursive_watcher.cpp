/*
 * Turns the inotify event stream of a folder tree into reports of created, modified and removed
 * paths. `start` walks the tree itself, while after `prepare` the caller hands the folders over
 * and then calls `run_events`; both end in one event thread in State::run. That thread reads a
 * batch from the kernel, `handle` turns each record into queued reports, and `flush` passes them
 * to the callback. Two maps tie watch numbers to paths and back; they must change together,
 * because a record carries only a watch number and a name.
 */
#include "ombrix/fs/recursive_watcher.hpp"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "ombrix/core/path.hpp"

namespace ombrix::fs {

namespace stdfs = std::filesystem;

namespace {

// IN_ONLYDIR makes the kernel refuse a path that stopped being a folder between the stat in
// `add_watch` and the call. IN_EXCL_UNLINK ends the events of a file once its name is gone, so a
// program still writing to a deleted file causes no reports after the removal.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                IN_EXCL_UNLINK;

constexpr size_t kReadBuffer = 256 * 1024;

// Inode numbers are unique only within one device, so both numbers are needed to tell whether two
// paths lead to the same folder.
struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// stat follows links, so a link to a folder gives the target's identity. Empty for a missing path,
// a dangling link or anything that is not a folder.
std::optional<FolderId> folder_id(const stdfs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// A symbolic link that leads to a folder counts as a folder.
bool is_folder_link(const stdfs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    return folder_id(path).has_value();
}

// The real place of `path`, "" when it has none.
std::string real_path_of(const stdfs::path& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

struct Entry {
    std::string name;
    bool folder = false;
};

// The entries of a folder; only its subfolders when `folders_only`.
std::vector<Entry> list_folder(const stdfs::path& dir, bool folders_only) {
    std::vector<Entry> out;
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return out;
    while (dirent* entry = ::readdir(handle)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool folder = entry->d_type == DT_DIR;
        // The type of a link does not say where it leads, and some file systems give no type at
        // all; both need a stat that follows links.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            folder = folder_id(dir / std::string(name)).has_value();
        }
        if (folders_only && !folder) continue;
        out.push_back({std::string(name), folder});
    }
    ::closedir(handle);
    return out;
}

std::string read_watch_limit() {
    std::ifstream in("/proc/sys/fs/inotify/max_user_watches");
    std::string value;
    if (in >> value) return value;
    return "unknown";
}

// What `add_watch` achieved: New when the path is now recorded for the folder, Present when it
// already was, Alias when the folder is watched under another path that still leads to it. `walk`
// goes deeper only on New, `resync` also on Present.
enum class Added { New, Present, Alias, Failed };

}  // namespace

struct RecursiveWatcher::State {
    stdfs::path root;
    std::string real_root;  // the root's real place: no link is followed out of it
    WatchCallback callback;
    WatchOptions options;
    int inotify_fd = -1;
    int wake_fd = -1;
    int root_wd = -1;

    struct Watch {
        stdfs::path path;
        FolderId id;
    };
    // Owned by the event thread once it runs (by start() before that).
    std::unordered_map<int, Watch> watches;
    // Paths compare component by component, so the order is "a", "a/b", "a-b". Plain string order
    // would put "a-b" before "a/b" ('-' sorts before '/'), and the scan in `forget_under` would
    // stop early.
    std::map<stdfs::path, int> by_path;  // contiguous per subtree
    bool limit_reported = false;
    std::vector<WatchEvent> pending;
    std::unordered_set<std::string> created_in_batch;

    std::atomic<size_t> watch_count{0};
    std::thread thread;
    // Taken by `watch_folder` while a prepared watcher's folders are added
    // from several threads, before the event thread runs.
    std::mutex preparing;

    ~State() {
        if (inotify_fd >= 0) ::close(inotify_fd);
        if (wake_fd >= 0) ::close(wake_fd);
    }

    void flush() {
        for (auto& event : pending) callback(std::move(event));
        pending.clear();
        created_in_batch.clear();
    }

    void emit(WatchEventKind kind, std::vector<stdfs::path> paths, bool by_rename = false) {
        pending.push_back(WatchEvent{kind, std::move(paths), by_rename});
    }

    void emit_modified(const stdfs::path& path) {
        // Writes to one file read in one go are one change, and writing a
        // file just created is part of its creation.
        if (created_in_batch.contains(path.native())) return;
        // Only the last queued report is compared: writes in the order A, A, B, A give three
        // reports, A, B and A.
        if (!pending.empty()) {
            const WatchEvent& last = pending.back();
            if (last.kind == WatchEventKind::Modified && last.paths.size() == 1 &&
                last.paths.front() == path) {
                return;
            }
        }
        emit(WatchEventKind::Modified, {path});
    }

    void report_limit() {
        if (limit_reported) return;
        limit_reported = true;
        std::string message = fmt::format(
            "File watching is incomplete: the per-user inotify watch limit "
            "(fs.inotify.max_user_watches = {}) is reached, so changes made by other programs in "
            "some folders of {} will not be noticed. Raise the limit, for example with "
            "`sudo sysctl fs.inotify.max_user_watches=524288`, and reopen the vault.",
            read_watch_limit(), core::quoted_path(root));
        spdlog::warn("{}", message);
        // Deliver what is queued first, so the warning reaches the callback after the changes that
        // came before it.
        flush();
        callback(core::fail(message));
    }

    void set_count() { watch_count.store(watches.size(), std::memory_order_relaxed); }

    void forget(int wd) {
        auto it = watches.find(wd);
        if (it == watches.end()) return;
        auto by = by_path.find(it->second.path);
        // The path may already belong to a newer folder with its own watch number; only an entry
        // that still points to `wd` is removed.
        if (by != by_path.end() && by->second == wd) by_path.erase(by);
        watches.erase(it);
        set_count();
    }

    // Drops the watches of a folder and everything under it (it was moved
    // away or deleted); a folder that comes back is watched afresh.
    void forget_under(const stdfs::path& path) {
        auto it = by_path.lower_bound(path);
        while (it != by_path.end() && core::path_starts_with(it->first, path)) {
            int wd = it->second;
            ::inotify_rm_watch(inotify_fd, wd);
            // The kernel answers the removal with an IN_IGNORED record. By then the number is no
            // longer in `watches`, so `handle` ignores that record and any others still queued for
            // it.
            watches.erase(wd);
            it = by_path.erase(it);
        }
        set_count();
    }

    Added add_watch(const stdfs::path& dir) {
        auto id = folder_id(dir);
        if (!id) return Added::Failed;
        // A path that is already watched passes even at the limit, so `resync` gets Present for it
        // and goes on into its subfolders.
        if (options.max_watches != 0 && watches.size() >= options.max_watches &&
            !by_path.contains(dir)) {
            report_limit();
            return Added::Failed;
        }
        int wd = ::inotify_add_watch(inotify_fd, dir.c_str(), kWatchMask);
        if (wd < 0) {
            if (errno == ENOSPC) report_limit();
            return Added::Failed;
        }
        // inotify hands back the existing number when the folder is already watched, so a failed
        // insert means it was seen before.
        auto [it, inserted] = watches.try_emplace(wd, Watch{dir, *id});
        if (!inserted) {
            if (it->second.path == dir) return Added::Present;
            // The kernel knows this folder already under another path. When
            // that path still leads to it, this is a second way in (a link
            // cycle); otherwise the folder moved while we were not looking.
            auto old = folder_id(it->second.path);
            if (old && *old == it->second.id) return Added::Alias;
            auto by = by_path.find(it->second.path);
            if (by != by_path.end() && by->second == wd) by_path.erase(by);
            it->second = Watch{dir, *id};
        }
        by_path[dir] = wd;
        set_count();
        return Added::New;
    }

    // False for a link whose real place leaves the root's: a link to "/"
    // or to a folder elsewhere is never walked into.
    bool stays_inside(const stdfs::path& dir) const {
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0) return false;
        if (!S_ISLNK(st.st_mode)) return true;
        std::string real = real_path_of(dir);
        if (real.empty() || real_root.empty()) return false;
        if (real_root == "/") return true;
        // The character after the prefix must be a separator: with the root at "/data/v", a target
        // of "/data/v/x" passes, but "/data/v2" is refused because '2' follows the prefix.
        return real.starts_with(real_root) &&
               (real.size() == real_root.size() || real[real_root.size()] == '/');
    }

    // Watches `dir` and every folder under it; appends what it holds to
    // `created` when given.
    void walk(const stdfs::path& dir, std::vector<stdfs::path>* created) {
        if (dir != root && !stays_inside(dir)) return;
        // The watch comes before the listing: an entry added in between may then be reported
        // twice, while the other order would miss it. Stopping on Alias ends a link cycle.
        if (add_watch(dir) != Added::New) return;
        for (auto& entry : list_folder(dir, created == nullptr)) {
            stdfs::path child = dir / entry.name;
            if (created) created->push_back(child);
            if (entry.folder && !skipped(entry.name)) walk(child, created);
        }
    }

    // After lost events: drop watches of folders that are gone, watch
    // folders that appeared.
    void resync(const stdfs::path& dir) {
        if (dir != root && !stays_inside(dir)) return;
        Added added = add_watch(dir);
        // Unlike `walk`, this goes on below a folder that is already watched, because a subfolder
        // may have appeared there while events were lost. What it finds is not reported path by
        // path; the Rescan covers it.
        if (added == Added::Failed || added == Added::Alias) return;
        for (auto& entry : list_folder(dir, true)) {
            if (entry.folder && !skipped(entry.name)) resync(dir / entry.name);
        }
    }

    void handle_overflow() {
        // Old entries go first: a path that is gone, or now leads to a different folder, loses its
        // watch, so `resync` can record the tree as it stands now.
        for (auto it = by_path.begin(); it != by_path.end();) {
            auto watch = watches.find(it->second);
            auto now = folder_id(it->first);
            if (watch == watches.end() || !now || !(*now == watch->second.id)) {
                ::inotify_rm_watch(inotify_fd, it->second);
                if (watch != watches.end()) watches.erase(watch);
                it = by_path.erase(it);
            } else {
                ++it;
            }
        }
        resync(root);
        set_count();
        emit(WatchEventKind::Rescan, {root});
    }

    bool skipped(std::string_view name) const {
        return options.skip_hidden_folders && !name.empty() && name.front() == '.';
    }

    void handle(const inotify_event& event) {
        // The overflow record carries watch number -1, so it has to be tested before the lookup,
        // which would discard it.
        if (event.mask & IN_Q_OVERFLOW) {
            handle_overflow();
            return;
        }
        auto it = watches.find(event.wd);
        if (it == watches.end()) return;
        if (event.mask & IN_IGNORED) {
            forget(event.wd);
            return;
        }
        // For a subfolder the parent's watch reports the same deletion or move by name. The root
        // has no watched parent, so its own event has to serve.
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            if (event.wd == root_wd) emit(WatchEventKind::Removed, {root});
            return;
        }
        if (event.len == 0) return;
        std::string_view name(event.name, ::strnlen(event.name, event.len));
        // Built before anything below runs: `walk` may rehash `watches` and `forget_under` may
        // erase from it, and either can invalidate `it`.
        stdfs::path path = it->second.path / std::string(name);
        bool folder = (event.mask & IN_ISDIR) != 0;

        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            // IN_ISDIR is not set for a link, even one that leads to a folder.
            if (!folder && is_folder_link(path)) folder = true;
            bool by_rename = (event.mask & IN_MOVED_TO) != 0;
            created_in_batch.insert(path.native());
            emit(WatchEventKind::Created, {path}, by_rename);
            if (folder && !skipped(name)) {
                std::vector<stdfs::path> inside;
                walk(path, &inside);
                for (const auto& p : inside) created_in_batch.insert(p.native());
                if (!inside.empty()) emit(WatchEventKind::Created, std::move(inside));
            }
        } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
            created_in_batch.erase(path.native());
            // Finds nothing for a plain file. For a folder moved out of the tree, the kernel's
            // watches would otherwise live on and keep reporting under the old path.
            forget_under(path);
            emit(WatchEventKind::Removed, {path});
        } else if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
            if (!folder) emit_modified(path);
        }
    }

    void run() {
        std::unique_ptr<char[]> buffer(new char[kReadBuffer]);
        pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        while (true) {
            int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                callback(
                    core::fail(core::Error::from_errno(errno).context("File watching stopped")));
                return;
            }
            // Checked before the event descriptor, so a stop request wins over waiting events,
            // which are then dropped unreported.
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) == 0) {
                if (fds[0].revents != 0) return;
                continue;
            }
            ssize_t n = ::read(inotify_fd, buffer.get(), kReadBuffer);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                callback(
                    core::fail(core::Error::from_errno(errno).context("File watching stopped")));
                return;
            }
            for (ssize_t offset = 0; offset < n;) {
                // The kernel pads each record so the next one is aligned; the
                // name follows the fixed part in place.
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.get() + offset);
                handle(*event);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            flush();
        }
    }
};

RecursiveWatcher::RecursiveWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

core::Result<std::unique_ptr<RecursiveWatcher>> RecursiveWatcher::prepare(const stdfs::path& root,
                                                                          WatchCallback callback,
                                                                          WatchOptions options) {
    auto state = std::make_unique<State>();
    state->root = root;
    state->real_root = real_path_of(root);
    state->callback = std::move(callback);
    state->options = options;
    state->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->inotify_fd < 0) {
        return core::fail(core::Error::from_errno(errno).context("Cannot start file watching"));
    }
    state->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->wake_fd < 0) {
        return core::fail(core::Error::from_errno(errno).context("Cannot start file watching"));
    }
    return std::unique_ptr<RecursiveWatcher>(new RecursiveWatcher(std::move(state)));
}

// Neither hidden folders nor links leaving the root are filtered here; the caller decides what to
// hand over. A failure is not returned; for the root it surfaces in `run_events`. The event thread
// changes the same maps without taking this lock, so a call after `run_events` would race with it.
void RecursiveWatcher::watch_folder(const stdfs::path& dir) {
    std::lock_guard lock(state_->preparing);
    (void)state_->add_watch(dir);
}

core::VoidResult RecursiveWatcher::run_events() {
    auto root_watch = state_->by_path.find(state_->root);
    if (root_watch == state_->by_path.end()) {
        // `add_watch` leaves no reason behind, so one is chosen here: a root that is still a
        // folder is reported as out of watches, anything else, a missing path included, as not a
        // folder.
        int err = folder_id(state_->root) ? ENOSPC : ENOTDIR;
        return core::fail(core::Error::from_errno(err).context(
            fmt::format("Cannot watch {}", core::quoted_path(state_->root))));
    }
    state_->root_wd = root_watch->second;
    state_->flush();
    State* raw = state_.get();
    state_->thread = std::thread([raw] { raw->run(); });
    return {};
}

// `walk` returns nothing, so a root that could not be watched is noticed only when `run_events`
// finds it absent from `by_path`. The walk runs on the caller's thread, so a limit warning can
// reach the callback before this returns.
core::Result<std::unique_ptr<RecursiveWatcher>> RecursiveWatcher::start(const stdfs::path& root,
                                                                        WatchCallback callback,
                                                                        WatchOptions options) {
    auto watcher = prepare(root, std::move(callback), options);
    if (!watcher) return watcher;
    (*watcher)->state_->walk(root, nullptr);
    if (auto running = (*watcher)->run_events(); !running) return core::fail(running.error());
    return watcher;
}

// The thread is joined before `state_` is destroyed, so the descriptors and maps outlive their
// last use. A thread that ended by itself after an error is still joinable and takes the same
// path. Must not run inside the callback on the event thread, which would then wait for itself.
RecursiveWatcher::~RecursiveWatcher() {
    if (!state_) return;
    if (state_->thread.joinable()) {
        uint64_t one = 1;
        ssize_t written = ::write(state_->wake_fd, &one, sizeof one);
        (void)written;
        state_->thread.join();
    }
}

const stdfs::path& RecursiveWatcher::root() const {
    return state_->root;
}

size_t RecursiveWatcher::watch_count() const {
    return state_->watch_count.load(std::memory_order_relaxed);
}

}  // namespace ombrix::fs
