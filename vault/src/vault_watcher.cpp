/*
 * Turns raw file-system events into a filtered queue that the vault empties when it polls. The
 * callback runs on the watch's thread, drops errors and ignored paths, and appends the rest under
 * the queue's lock; `drain` takes everything out under the same lock, in arrival order. `create`
 * goes straight to a started watch, while `prepare` leaves room for `watch_folder` calls before
 * `start`. The callback holds the queue weakly, so an event that arrives once the watcher is gone
 * is dropped.
 */
#include "ombrix/vault/vault_watcher.hpp"

#include <deque>
#include <mutex>
#include <string_view>
#include <utility>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/fs/recursive_watcher.hpp"

namespace ombrix::vault {

namespace {

bool ignored_component(std::string_view name) {
    // Leading, doubled and trailing slashes give empty names, and `front` and `back` need at least
    // one character. A name that is not valid UTF-8 is kept even if it begins with a dot.
    if (name.empty() || !core::is_valid_utf8(name)) return false;
    return name.front() == '.' || name.back() == '~' || name == "_exports";
}

bool any_component_ignored(std::string_view rel) {
    size_t start = 0;
    // The last component moves `start` to size + 1, which ends the loop: "/a/b" is cut at 0, 1 and
    // 3 into "", "a" and "b", then stops at 5.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        if (ignored_component(rel.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool is_ignored_watch_path(const fs::path& root, const fs::path& path) {
    // The watcher reports plain "root/…" paths: judge the text after the
    // root without building a relative path.
    std::string_view whole = path.native();
    std::string_view prefix = root.native();
    while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
    // The next character must be a slash, or "/vault2/a.md" would pass as lying under "/vault".
    // Dots in the root's own path do not count here, so a vault kept inside a hidden folder still
    // reports its notes.
    if (whole.starts_with(prefix) &&
        (whole.size() == prefix.size() || whole[prefix.size()] == '/')) {
        return any_component_ignored(whole.substr(prefix.size()));
    }
    if (auto rel = core::strip_path_prefix(path, root)) return any_component_ignored(rel->native());
    return any_component_ignored(whole);
}

struct VaultWatcher::Queue {
    std::mutex mutex;
    std::deque<VaultWatchEvent> events;
};

VaultWatcher::~VaultWatcher() = default;

namespace {

// Nothing under a hidden folder is ever reported, so `.git`, `.trash` and
// the like need no watches of their own.
ombrix::fs::WatchOptions vault_watch_options() {
    ombrix::fs::WatchOptions options;
    options.skip_hidden_folders = true;
    return options;
}

}  // namespace

core::Result<std::unique_ptr<VaultWatcher>> VaultWatcher::create(const fs::path& root) {
    std::unique_ptr<VaultWatcher> watcher(new VaultWatcher());
    // The queue must exist before `make_callback` takes a weak pointer to it; a callback made
    // earlier would find nothing to lock and drop its events.
    watcher->queue_ = std::make_shared<Queue>();
    auto watch = ombrix::fs::RecursiveWatcher::start(root, watcher->make_callback(root),
                                                     vault_watch_options());
    if (!watch) return core::fail(watch.error());
    watcher->watch_ = std::move(*watch);
    return watcher;
}

core::Result<std::unique_ptr<VaultWatcher>> VaultWatcher::prepare(const fs::path& root) {
    std::unique_ptr<VaultWatcher> watcher(new VaultWatcher());
    watcher->queue_ = std::make_shared<Queue>();
    auto watch = ombrix::fs::RecursiveWatcher::prepare(root, watcher->make_callback(root),
                                                       vault_watch_options());
    if (!watch) return core::fail(watch.error());
    watcher->watch_ = std::move(*watch);
    return watcher;
}

void VaultWatcher::watch_folder(const fs::path& dir) {
    watch_->watch_folder(dir);
}

core::VoidResult VaultWatcher::start() {
    return watch_->run_events();
}

ombrix::fs::WatchCallback VaultWatcher::make_callback(const fs::path& root) const {
    std::weak_ptr<Queue> sink = queue_;

    // Runs on the watch's thread: filter and queue, nothing more.
    return [sink, root](core::Result<ombrix::fs::WatchEvent> event) {
        if (!event) return;
        auto queue = sink.lock();
        if (!queue) return;
        using From = ombrix::fs::WatchEventKind;
        using To = VaultWatchEvent::Kind;
        To kind = To::Modified;
        switch (event->kind) {
            case From::Created:
                kind = To::Created;
                break;
            case From::Modified:
                kind = To::Modified;
                break;
            case From::Removed:
                kind = To::Removed;
                break;
            case From::Rescan: {
                // A rescan carries the root and skips the path filter: the reader must learn of it
                // whatever the root is called.
                std::lock_guard lock(queue->mutex);
                queue->events.push_back({To::Rescan, root});
                return;
            }
        }
        // One lock covers all paths of an event, so `drain` cannot split them between two calls.
        std::lock_guard lock(queue->mutex);
        for (auto& path : event->paths) {
            if (is_ignored_watch_path(root, path)) continue;
            queue->events.push_back({kind, std::move(path), event->by_rename});
        }
    };
}

std::vector<VaultWatchEvent> VaultWatcher::drain() {
    std::deque<VaultWatchEvent> taken;
    {
        std::lock_guard lock(queue_->mutex);
        // Swapping keeps the lock short; the copy into a vector happens after the watch's thread
        // can queue again.
        taken.swap(queue_->events);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

size_t VaultWatcher::watch_count() const {
    return watch_->watch_count();
}

}  // namespace ombrix::vault
