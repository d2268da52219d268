/*
 * Runs the watcher on real temporary folders with the kernel's own inotify. A typical test starts
 * a watcher that reports into a `Log`, changes the tree through a shell in another process, and
 * waits until the expected report arrives. Reports come on the watcher's thread, so `Log` guards
 * its state with a mutex and wakes waiters through a condition variable. The folder and the object
 * reported into are declared before the watcher: locals are destroyed in reverse order, so the
 * thread has stopped before they go away.
 */
#include "ombrix/fs/recursive_watcher.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace recursive_watcher_test {

namespace {

namespace stdfs = std::filesystem;
using ombrix::fs::RecursiveWatcher;
using ombrix::fs::WatchEvent;
using ombrix::fs::WatchEventKind;
using ombrix::fs::WatchOptions;

struct TempDir {
    stdfs::path path;
    TempDir() {
        std::random_device rd;
        path = stdfs::temp_directory_path() / ("ombrix-fs-test-" + std::to_string(rd()));
        stdfs::create_directories(path);
        path = stdfs::canonical(path);
    }
    ~TempDir() {
        std::error_code ec;
        stdfs::remove_all(path, ec);
    }
};

// Collects what the watcher reports; tests wait for a condition with a
// generous deadline (the watcher is asynchronous, the checks are not timed).
class Log {
public:
    // The returned function holds a pointer to this Log. An event with several paths, such as the
    // contents of a new folder, is stored as one entry per path, so a test need not know how the
    // paths were grouped.
    ombrix::fs::WatchCallback callback() {
        return [this](ombrix::core::Result<WatchEvent> event) {
            std::lock_guard lock(mutex_);
            if (event) {
                for (const auto& path : event->paths) seen_.push_back({event->kind, path});
            } else {
                errors_.push_back(event.error().message());
            }
            changed_.notify_all();
        };
    }

    bool wait_for(WatchEventKind kind, const stdfs::path& path) {
        return wait_until([&] { return contains_locked(kind, path); });
    }

    // `pred` runs with `mutex_` held, so it must use `contains_locked` and not `contains`, which
    // would lock the same mutex again. It is checked again when a report arrives, not when a watch
    // count changes; that is enough because `handle` updates the count before `flush` delivers the
    // report. Gives false if the condition still fails after ten seconds.
    template <typename Pred>
    bool wait_until(Pred pred) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), pred);
    }

    bool contains(WatchEventKind kind, const stdfs::path& path) {
        std::lock_guard lock(mutex_);
        return contains_locked(kind, path);
    }

    size_t error_count() {
        std::lock_guard lock(mutex_);
        return errors_.size();
    }

    std::vector<std::pair<WatchEventKind, stdfs::path>> snapshot() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // Errors are kept, so `error_count` covers the whole test.
    void clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

private:
    bool contains_locked(WatchEventKind kind, const stdfs::path& path) const {
        for (const auto& [k, p] : seen_) {
            if (k == kind && p == path) return true;
        }
        return false;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<WatchEventKind, stdfs::path>> seen_;
    std::vector<std::string> errors_;
};

// Runs a fixed shell script in `dir` in another process and waits for it.
void run_script(const stdfs::path& dir, const std::string& script) {
    // The words after the script become its $0 and $1: "sh" and the folder. Passed as an argument,
    // the folder's path needs no escaping.
    std::string full = "cd \"$1\" && " + script;
    std::vector<std::string> args = {"sh", "-c", full, "sh", dir.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(::posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
}

std::unique_ptr<RecursiveWatcher> start(const stdfs::path& root, Log& log,
                                        WatchOptions options = {}) {
    auto watcher = RecursiveWatcher::start(root, log.callback(), options);
    // ASSERT needs a void function, so a failure is recorded with EXPECT and null is returned,
    // which callers check before use.
    EXPECT_TRUE(watcher.has_value()) << (watcher ? "" : watcher.error().full_message());
    return watcher ? std::move(*watcher) : nullptr;
}

TEST(RecursiveWatcher, ReportsCreateModifyRemoveAtEveryDepth) {
    TempDir dir;
    stdfs::create_directories(dir.path / "a" / "b");
    Log log;
    auto watcher = start(dir.path, log);
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->watch_count(), 3u);

    run_script(dir.path, "echo one > top.md && echo two > a/b/deep.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "top.md"));
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "a/b/deep.md"));

    // Appended only after the creation has been reported: a write read in the same batch as the
    // creation would count as part of it and give no Modified.
    run_script(dir.path, "echo more >> a/b/deep.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Modified, dir.path / "a/b/deep.md"));

    run_script(dir.path, "rm top.md && rm -r a/b");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Removed, dir.path / "top.md"));
    EXPECT_TRUE(log.wait_for(WatchEventKind::Removed, dir.path / "a/b"));
    // Deleting a/b leaves the root and a.
    EXPECT_TRUE(log.wait_until([&] { return watcher->watch_count() == 2; }));
}

TEST(RecursiveWatcher, NewFolderContentsAreReportedAndWatched) {
    TempDir dir;
    Log log;
    auto watcher = start(dir.path, log);
    ASSERT_TRUE(watcher);
    // Created faster than the watcher can add its watches: the walk of the
    // new folder reports what is already inside.
    run_script(dir.path, "mkdir -p n/m/o && echo x > n/m/o/f.md && echo y > n/g.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "n"));
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "n/m/o/f.md"));
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "n/g.md"));
    // The root, n, n/m and n/m/o.
    EXPECT_TRUE(log.wait_until([&] { return watcher->watch_count() == 4; }));

    run_script(dir.path, "echo later > n/m/o/later.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "n/m/o/later.md"));
}

TEST(RecursiveWatcher, MovesAreRemovalPlusCreationAndWatchesFollow) {
    TempDir dir;
    TempDir outside;
    stdfs::create_directories(dir.path / "from" / "sub");
    { std::ofstream(dir.path / "from" / "sub" / "n.md") << "x"; }
    Log log;
    auto watcher = start(dir.path, log);
    ASSERT_TRUE(watcher);

    run_script(dir.path, "mv from to");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Removed, dir.path / "from"));
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "to"));
    // The rename raises events for the two names in the root, not for what the folder holds; this
    // file is reported because `walk` lists the folder at its new place.
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "to/sub/n.md"));

    // Later changes come under the new path, never the old one.
    run_script(dir.path, "echo y > to/sub/new.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "to/sub/new.md"));
    EXPECT_FALSE(log.contains(WatchEventKind::Created, dir.path / "from/sub/new.md"));

    // Moved out: reported as removed and no longer watched.
    log.clear();
    run_script(dir.path, "mv to \"" + outside.path.string() + "/gone\"");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Removed, dir.path / "to"));
    // `to` and `to/sub` lose their watches, so three become one.
    EXPECT_TRUE(log.wait_until([&] { return watcher->watch_count() == 1; }));
    run_script(outside.path, "echo z > gone/sub/outside.md && echo w > marker.md");
    // Written after the change in the moved folder. Reports keep the order of events, so once this
    // marker arrives, a report of that earlier change would already be in the log.
    run_script(dir.path, "echo w > marker.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "marker.md"));
    for (const auto& [kind, path] : log.snapshot()) {
        EXPECT_TRUE(path.string().starts_with(dir.path.string())) << path;
    }

    // Moved in from outside: the contents are reported.
    run_script(outside.path, "mkdir -p back/deep && echo q > back/deep/q.md");
    run_script(dir.path, "mv \"" + outside.path.string() + "/back\" back");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "back/deep/q.md"));

    // A file renamed in place.
    run_script(dir.path, "mv marker.md renamed.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Removed, dir.path / "marker.md"));
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "renamed.md"));
}

TEST(RecursiveWatcher, WatchLimitIsReportedOnce) {
    TempDir dir;
    for (const char* sub : {"a", "b", "c", "d"}) stdfs::create_directories(dir.path / sub);
    Log log;
    WatchOptions options;
    options.max_watches = 2;
    auto watcher = start(dir.path, log, options);
    ASSERT_TRUE(watcher);
    // The root takes the first watch and one subfolder the second. Which one depends on the order
    // the directory is read in, so only the count is checked. The other three are refused, but
    // `limit_reported` lets a single error through.
    EXPECT_EQ(watcher->watch_count(), 2u);
    // No wait is needed: `start` walks the tree on this thread and reports the limit before it
    // returns.
    EXPECT_EQ(log.error_count(), 1u);

    run_script(dir.path, "mkdir e f g");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "g"));
    EXPECT_EQ(log.error_count(), 1u);
}

TEST(RecursiveWatcher, HiddenFoldersCanBeLeftUnwatched) {
    TempDir dir;
    stdfs::create_directories(dir.path / ".git" / "objects");
    stdfs::create_directories(dir.path / "notes");
    Log log;
    WatchOptions options;
    options.skip_hidden_folders = true;
    auto watcher = start(dir.path, log, options);
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->watch_count(), 2u);
    run_script(dir.path, "mkdir -p .cache/x/y && echo a > notes/a.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "notes/a.md"));
    // No wait is needed: the shell made .cache before notes/a.md, and the reports keep that order.
    EXPECT_TRUE(log.contains(WatchEventKind::Created, dir.path / ".cache"));
    EXPECT_EQ(watcher->watch_count(), 2u);
}

TEST(RecursiveWatcher, LinkCycleIsWatchedOnce) {
    TempDir dir;
    stdfs::create_directories(dir.path / "a");
    stdfs::create_directory_symlink(dir.path, dir.path / "a" / "loop");
    Log log;
    auto watcher = start(dir.path, log);
    ASSERT_TRUE(watcher);
    // For a/loop the kernel returns the number it gave the root, whose path still leads to the
    // same folder, so `add_watch` answers Alias and the walk stops there. The root and a remain.
    EXPECT_EQ(watcher->watch_count(), 2u);
}

// A link whose real place leaves the watched folder is never walked into,
// whether it is there at the start or made later; a link inside is
// watched once, as the folder it leads to.
TEST(RecursiveWatcher, LinksLeavingTheRootAreNotFollowed) {
    TempDir outside;
    stdfs::create_directories(outside.path / "one" / "two");
    TempDir dir;
    stdfs::create_directories(dir.path / "a");
    stdfs::create_directory_symlink("/", dir.path / "root");
    stdfs::create_directory_symlink(outside.path, dir.path / "out");
    stdfs::create_directory_symlink("..", dir.path / "a" / "up");
    stdfs::create_directory_symlink(dir.path / "a", dir.path / "inner");
    Log log;
    // A bound on watches, so a walk of the whole file system ends soon.
    WatchOptions options;
    options.max_watches = 64;
    auto watcher = start(dir.path, log, options);
    ASSERT_TRUE(watcher);
    // The root and a. `stays_inside` refuses `root` and `out`, and `a/up` leads back to the
    // watched root as an Alias. `a` and `inner` are one folder: whichever is listed first gets the
    // watch, and the other is the Alias.
    EXPECT_EQ(watcher->watch_count(), 2u);

    // b is made last, so once it is watched both links have been handled.
    run_script(dir.path,
               "ln -s / later-root && ln -s '" + outside.path.string() + "' later-out && mkdir b");
    ASSERT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "b"));
    // Waits for three or more, so a count beyond three fails the exact check below instead of
    // running into the deadline.
    ASSERT_TRUE(log.wait_until([&] { return watcher->watch_count() >= 3; }));
    EXPECT_EQ(watcher->watch_count(), 3u);
    // A walk into "/" would run into the bound of 64 watches and leave an error here.
    EXPECT_EQ(log.error_count(), 0u);
}

TEST(RecursiveWatcher, RootThatIsNotAFolderFails) {
    TempDir dir;
    { std::ofstream(dir.path / "file.md") << "x"; }
    Log log;
    // `prepare` does not check the root, so both failures come from `run_events`, which finds no
    // watch for it.
    EXPECT_FALSE(RecursiveWatcher::start(dir.path / "file.md", log.callback()).has_value());
    EXPECT_FALSE(RecursiveWatcher::start(dir.path / "missing", log.callback()).has_value());
}

TEST(RecursiveWatcher, OverflowBecomesRescanAndCatchesUpOnFolders) {
    TempDir dir;
    std::mutex gate;
    std::unique_lock hold(gate);
    std::mutex seen_mutex;
    std::condition_variable seen_changed;
    std::vector<WatchEvent> seen;
    auto callback = [&](ombrix::core::Result<WatchEvent> event) {
        // The first report blocks the watcher's thread until the test has
        // flooded the kernel's queue.
        std::lock_guard wait_for_gate(gate);
        if (!event) return;
        std::lock_guard lock(seen_mutex);
        seen.push_back(*event);
        seen_changed.notify_all();
    };
    auto started = RecursiveWatcher::start(dir.path, callback);
    ASSERT_TRUE(started.has_value());
    auto watcher = std::move(*started);

    // Stays in force when the file cannot be opened, since reading from a failed stream leaves the
    // variable alone.
    int queue_limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
    // Two events per file (creation, close after writing).
    int files = queue_limit / 2 + 2000;
    // With a limit of 16384 that is 10192 files and 20384 events, 4000 more than the queue holds.
    // Creating this folder also triggers the first report, at which the watcher's thread stops.
    stdfs::create_directories(dir.path / "flood");
    for (int i = 0; i < files; ++i) {
        int fd = ::open((dir.path / "flood" / std::to_string(i)).c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Made while the queue is full, so their events are lost and `resync` has to find them.
    stdfs::create_directories(dir.path / "late" / "inner");
    hold.unlock();

    auto has_rescan = [&] {
        for (const auto& event : seen) {
            if (event.kind == WatchEventKind::Rescan) return true;
        }
        return false;
    };
    {
        std::unique_lock lock(seen_mutex);
        ASSERT_TRUE(seen_changed.wait_for(lock, std::chrono::seconds(20), has_rescan));
    }
    // The folders made while events were lost are watched now.
    std::ofstream(dir.path / "late" / "inner" / "after.md") << "x";
    // `handle_overflow` queues the Rescan after `resync`, so `late/inner` was already watched when
    // the test saw the Rescan, and the write above raises an event.
    std::unique_lock lock(seen_mutex);
    EXPECT_TRUE(seen_changed.wait_for(lock, std::chrono::seconds(10), [&] {
        for (const auto& event : seen) {
            for (const auto& path : event.paths) {
                if (path == dir.path / "late" / "inner" / "after.md") return true;
            }
        }
        return false;
    }));
}

}  // namespace

TEST(RecursiveWatcher, PreparedWatchesWhatItIsHandedAndKeepsChangesUntilItRuns) {
    TempDir dir;
    for (const char* folder : {"a", "b", "c"}) stdfs::create_directories(dir.path / folder);
    Log log;
    auto prepared = RecursiveWatcher::prepare(dir.path, log.callback());
    ASSERT_TRUE(prepared) << prepared.error().full_message();
    RecursiveWatcher& watcher = **prepared;
    EXPECT_EQ(watcher.watch_count(), 0u);
    // A scan hands its folders over from several threads; "c" is not handed.
    watcher.watch_folder(dir.path);
    {
        std::thread other([&] { watcher.watch_folder(dir.path / "a"); });
        watcher.watch_folder(dir.path / "b");
        other.join();
    }
    EXPECT_EQ(watcher.watch_count(), 3u);

    // A change made before the events run is reported once they do.
    run_script(dir.path, "echo early > a/early.md");
    ASSERT_TRUE(watcher.run_events());
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "a/early.md"));
    run_script(dir.path, "echo late > b/late.md && mkdir b/new && echo in > b/new/in.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "b/late.md"));
    // A folder made later is watched as `start` watches it.
    run_script(dir.path, "echo more > b/new/more.md");
    EXPECT_TRUE(log.wait_for(WatchEventKind::Created, dir.path / "b/new/more.md"));
    // The root, a, b and b/new. c was not handed over, and `run_events` does not walk the tree to
    // find it.
    EXPECT_EQ(watcher.watch_count(), 4u);
}

TEST(RecursiveWatcher, PreparedWithoutItsRootCannotRun) {
    TempDir dir;
    stdfs::create_directories(dir.path / "a");
    Log log;
    auto prepared = RecursiveWatcher::prepare(dir.path, log.callback());
    ASSERT_TRUE(prepared);
    (*prepared)->watch_folder(dir.path / "a");
    // A watch on a does not stand in for the root's. No thread has started, so destroying the
    // watcher only closes its descriptors.
    EXPECT_FALSE((*prepared)->run_events());
}
}  // namespace recursive_watcher_test
