#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "ombrix/core/error.hpp"

#include "ombrix/fs/recursive_watcher.hpp"

namespace ombrix::vault {

namespace fs = std::filesystem;

// One change queued by the watcher's thread, the path as the watch saw it.
struct VaultWatchEvent {
    enum class Kind : uint8_t {
        Created = 0,
        Modified = 1,
        Removed = 2,
        // Events were lost; the whole vault must be looked at again.
        Rescan = 3,
    };
    Kind kind = Kind::Modified;
    fs::path path;
    // Created by a rename onto this name rather than as a new file.
    bool by_rename = false;

    friend bool operator==(const VaultWatchEvent&, const VaultWatchEvent&) = default;
};

// True for paths the vault never reports: a component below the root (one
// that is valid UTF-8) that is hidden (leading "."), a backup ("~" at the
// end) or the export folder "_exports". A path outside the root is judged
// on all its components.
bool is_ignored_watch_path(const fs::path& root, const fs::path& path);

// The recursive watch of a vault's root and the unbounded queue its thread
// fills. The thread only filters paths and queues them; everything else
// happens in `Vault::poll_events` on the caller's thread.
class VaultWatcher {
public:
    static core::Result<std::unique_ptr<VaultWatcher>> create(const fs::path& root);
    // For the vault's own scan: watches nothing yet. Each folder goes to
    // `watch_folder` just before the scan reads it, the root first, then
    // `start` starts the watch's thread (failing when the root is not
    // watched).
    static core::Result<std::unique_ptr<VaultWatcher>> prepare(const fs::path& root);
    // Safe to call from several threads at once, only before `start`.
    void watch_folder(const fs::path& dir);
    core::VoidResult start();

    VaultWatcher(const VaultWatcher&) = delete;
    VaultWatcher& operator=(const VaultWatcher&) = delete;
    ~VaultWatcher();

    // Everything queued so far, oldest first, without waiting.
    std::vector<VaultWatchEvent> drain();

    // Folders watched right now.
    size_t watch_count() const;

private:
    struct Queue;
    VaultWatcher() = default;
    // Filters the watch's events and queues them; runs on its thread.
    ombrix::fs::WatchCallback make_callback(const fs::path& root) const;

    std::shared_ptr<Queue> queue_;
    std::unique_ptr<ombrix::fs::RecursiveWatcher> watch_;
};

}  // namespace ombrix::vault
