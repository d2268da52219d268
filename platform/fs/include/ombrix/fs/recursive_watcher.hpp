#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::fs {

// What happened to the paths of one report.
enum class WatchEventKind : uint8_t {
    Created = 0,
    Modified = 1,
    Removed = 2,
    // Events were lost (the kernel's queue overflowed): anything under the
    // root may have changed. The paths hold the root alone.
    Rescan = 3,
};

struct WatchEvent {
    WatchEventKind kind = WatchEventKind::Modified;
    std::vector<std::filesystem::path> paths;  // absolute, under the watched root
    // A creation by a rename onto the name (a move, or a save through a
    // temporary file that replaced the old file), not a new file.
    bool by_rename = false;

    friend bool operator==(const WatchEvent&, const WatchEvent&) = default;
};

// Called on the watcher's own thread, in the order the changes happened,
// with either an event or an error (a failed read of the event stream, or
// the one-time warning that the per-user watch limit was reached).
using WatchCallback = std::function<void(core::Result<WatchEvent>)>;

struct WatchOptions {
    // Folders whose name begins with "." are neither watched nor walked.
    // Their own creation and removal are still reported by their parent.
    bool skip_hidden_folders = false;
    // Stop adding watches after this many, as if the kernel's limit had
    // been reached (0: only the kernel's limit). For tests.
    size_t max_watches = 0;
};

// Watches a folder and everything under it with inotify, one watch per
// folder:
//  - folders that appear later (created or moved in) are watched at once,
//    and what they already hold is reported as created;
//  - a move is reported as the removal of the old path and the creation of
//    the new one (a move within the tree, into it or out of it alike);
//  - writes are reported as modifications; a burst of writes to one file
//    read in one go is reported once, and writes to a file created in the
//    same burst count as part of its creation;
//  - a kernel queue overflow re-walks the tree to catch up on new folders
//    and is reported as a Rescan;
//  - reaching the per-user watch limit is logged once as a warning and
//    passed to the callback once as an error; folders beyond the limit are
//    not watched.
// Symbolic links to folders are followed; a folder reached twice (a link
// cycle) is watched once. Destroying the watcher stops its thread; the
// callback is never called after the destructor returns.
class RecursiveWatcher {
public:
    // Watches every folder under `root` before returning, then starts the
    // event thread. Fails when inotify cannot be set up or the root cannot
    // be watched.
    static core::Result<std::unique_ptr<RecursiveWatcher>> start(const std::filesystem::path& root,
                                                                 WatchCallback callback,
                                                                 WatchOptions options = {});

    // For a caller that walks the tree anyway (a scan): watches nothing yet
    // and starts no thread. The caller hands each folder to `watch_folder`
    // before it reads the folder, the root first, then calls `run_events`;
    // changes made meanwhile wait in the kernel's queue. Fails when inotify
    // cannot be set up.
    static core::Result<std::unique_ptr<RecursiveWatcher>> prepare(
        const std::filesystem::path& root, WatchCallback callback, WatchOptions options = {});
    // Watches the one folder (not what is under it). Safe to call from
    // several threads at once, only before `run_events`.
    void watch_folder(const std::filesystem::path& dir);
    // Starts the event thread of a prepared watcher. Fails, leaving it
    // unusable, when the root is not watched.
    core::VoidResult run_events();

    RecursiveWatcher(const RecursiveWatcher&) = delete;
    RecursiveWatcher& operator=(const RecursiveWatcher&) = delete;
    ~RecursiveWatcher();

    const std::filesystem::path& root() const;
    // Number of folders watched right now.
    size_t watch_count() const;

private:
    struct State;
    explicit RecursiveWatcher(std::unique_ptr<State> state);
    void run();

    std::unique_ptr<State> state_;
};

}  // namespace ombrix::fs
