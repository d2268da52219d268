#include "ombrix/core/process_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace ombrix::core {

namespace {

// Reads a small /proc file whole; nothing when it cannot be opened.
std::optional<std::string> read_proc_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<ProcessEntry> read_entry(pid_t pid) {
    auto stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // "pid (comm) state ppid pgrp ...": the name may hold blanks and
    // parentheses, so parse after the last ')'.
    size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    char state = 0;
    long parent = 0, group = 0;
    if (std::sscanf(stat->c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) != 3) {
        return std::nullopt;
    }
    return ProcessEntry{.pid = pid,
                        .parent = static_cast<pid_t>(parent),
                        .group = static_cast<pid_t>(group),
                        .state = state};
}

// Children whose owner waits for them; see `start_owned_child`. The lock
// also serialises the reaper with starting a child.
struct OwnedChildren {
    std::mutex mutex;
    std::unordered_set<pid_t> pids;
};

OwnedChildren& owned_children() {
    static OwnedChildren registry;
    return registry;
}

}  // namespace

VoidResult become_child_subreaper() {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return fail(Error::from_errno(errno));
    return {};
}

std::vector<ProcessEntry> list_processes() {
    std::vector<ProcessEntry> out;
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) return out;
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] < '1' || name[0] > '9') continue;
        char* end = nullptr;
        long pid = std::strtol(name, &end, 10);
        if (end == nullptr || *end != '\0') continue;
        if (auto entry = read_entry(static_cast<pid_t>(pid))) out.push_back(*entry);
    }
    ::closedir(dir);
    return out;
}

std::optional<std::string> read_process_marker(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    auto environ_text = read_proc_file(path);
    // A process in the middle of an exec shows an empty environment, and an
    // empty command line, until the new program's stack is set up. On a busy
    // machine that process may wait a while for a core, so look again until
    // a short deadline. A command line seen before an empty environment,
    // twice in a row, means the environment really is empty.
    const std::string command_path = "/proc/" + std::to_string(pid) + "/cmdline";
    constexpr auto kExecWait = std::chrono::milliseconds(250);
    const auto deadline = std::chrono::steady_clock::now() + kExecWait;
    int settled = 0;
    for (int retry = 0; environ_text && environ_text->empty(); ++retry) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        auto command = read_proc_file(command_path);
        environ_text = read_proc_file(path);
        if (!environ_text || !environ_text->empty()) break;
        settled = command && !command->empty() ? settled + 1 : 0;
        if (settled == 2) break;
        if (retry < 50) {
            ::sched_yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (!environ_text) return std::nullopt;
    std::string_view rest(*environ_text);
    while (!rest.empty()) {
        size_t end = rest.find('\0');
        std::string_view line = rest.substr(0, end);
        if (line.size() > kProcessTreeVariable.size() && line.starts_with(kProcessTreeVariable) &&
            line[kProcessTreeVariable.size()] == '=') {
            return std::string(line.substr(kProcessTreeVariable.size() + 1));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

bool process_holds_pipe(pid_t pid, uint64_t pipe) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    const std::string wanted = "pipe:[" + std::to_string(pipe) + "]";
    bool found = false;
    char target[64];
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.') continue;
        ssize_t n = ::readlinkat(::dirfd(dir), item->d_name, target, sizeof target);
        if (n > 0 && std::string_view(target, static_cast<size_t>(n)) == wanted) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::vector<pid_t> process_tree_members(
    std::span<const ProcessEntry> table, const ProcessTree& tree, pid_t self,
    const std::function<std::optional<std::string>(pid_t)>& marker_of,
    const std::function<bool(pid_t, uint64_t)>& holds_pipe) {
    std::unordered_map<pid_t, std::vector<pid_t>> children;
    std::unordered_set<pid_t> live;
    for (const ProcessEntry& entry : table) {
        if (entry.dead()) continue;
        children[entry.parent].push_back(entry.pid);
        live.insert(entry.pid);
    }
    std::set<pid_t> members;
    std::deque<pid_t> pending;
    auto add = [&](pid_t pid) {
        if (pid > 0 && pid != self && members.insert(pid).second) pending.push_back(pid);
    };
    for (const ProcessEntry& entry : table) {
        if (entry.dead()) continue;
        bool seed = tree.root > 0 &&
                    (entry.pid == tree.root || (tree.group > 0 && entry.group == tree.group));
        // An orphan is adopted by this process; one whose parent is ending
        // may still show that parent while the table is read.
        bool orphan = entry.parent == self || !live.contains(entry.parent);
        if (!seed && !tree.marker.empty() && orphan) {
            auto marker = marker_of(entry.pid);
            seed = marker && *marker == tree.marker;
        }
        // A process that cleared its environment may still hold the
        // descriptor every member inherited.
        if (!seed && tree.pipe != 0 && orphan && holds_pipe) {
            seed = holds_pipe(entry.pid, tree.pipe);
        }
        if (seed) add(entry.pid);
    }
    while (!pending.empty()) {
        pid_t pid = pending.front();
        pending.pop_front();
        if (auto it = children.find(pid); it != children.end()) {
            for (pid_t child : it->second) add(child);
        }
    }
    return {members.begin(), members.end()};
}

namespace {

// Waits, a short bounded while, until each of `pids` has stopped or ended.
// A stop signal takes effect only when the process next runs, so a process
// inside fork can still add a child after `kill` returned; once it shows
// as stopped, the table shows every child it made.
void wait_until_stopped(const std::vector<pid_t>& pids) {
    constexpr auto kStopWait = std::chrono::milliseconds(250);
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    for (pid_t pid : pids) {
        for (int retry = 0;; ++retry) {
            std::optional<ProcessEntry> entry = read_entry(pid);
            if (!entry || entry->dead() || entry->state == 'T' || entry->state == 't') break;
            if (std::chrono::steady_clock::now() >= deadline) return;
            if (retry < 50) {
                ::sched_yield();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
}

}  // namespace

std::vector<pid_t> end_process_trees(std::span<const ProcessTree> trees) {
    const pid_t self = ::getpid();
    std::set<pid_t> stopped;
    // Supervisors end their trees themselves once the members they hold are
    // stopped and killed; stopping one would keep it from doing so.
    std::set<pid_t> supervisors;
    for (const ProcessTree& tree : trees) {
        if (tree.root > 0 && tree.root_supervises) supervisors.insert(tree.root);
    }
    // A process can start another between one look at the table and the
    // signal; stopping each member, waiting until it has stopped and looking
    // again until nothing new appears leaves none running. The pass limit
    // bounds a pathological fork storm; whatever it still finds is killed
    // with the rest.
    constexpr int kMaxPasses = 64;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        std::vector<ProcessEntry> table = list_processes();
        std::vector<pid_t> added;
        for (const ProcessTree& tree : trees) {
            for (pid_t pid : process_tree_members(table, tree, self, read_process_marker)) {
                if (supervisors.contains(pid)) continue;
                if (stopped.insert(pid).second) {
                    ::kill(pid, SIGSTOP);
                    added.push_back(pid);
                }
            }
        }
        if (added.empty()) break;
        wait_until_stopped(added);
    }
    for (pid_t pid : stopped) ::kill(pid, SIGKILL);
    // While its root is not reaped the group id is still the tree's own, so
    // the whole group can be killed at once: that also ends a member that a
    // process still inside fork added after the last look. A supervisor
    // (the group's leader) kills such a member itself: it is adopted there.
    for (const ProcessTree& tree : trees) {
        if (tree.root > 0 && tree.group > 0 && !tree.root_supervises) {
            ::killpg(tree.group, SIGKILL);
        }
    }
    for (pid_t pid : supervisors) {
        ::kill(pid, SIGTERM);
        stopped.insert(pid);
    }
    reap_orphans();
    return {stopped.begin(), stopped.end()};
}

bool process_tree_alive(const ProcessTree& tree) {
    std::vector<ProcessEntry> table = list_processes();
    return !process_tree_members(table, tree, ::getpid(), read_process_marker).empty();
}

bool SharedProcessTree::reap_root(const std::function<bool()>& reap) {
    std::lock_guard lock(mutex_);
    if (!reap()) return false;
    tree_.root = 0;
    return true;
}

ProcessTree SharedProcessTree::snapshot() const {
    std::lock_guard lock(mutex_);
    return tree_;
}

void SharedProcessTree::end_all(std::span<const std::shared_ptr<SharedProcessTree>> trees) {
    std::vector<std::unique_lock<std::mutex>> locks;
    std::vector<ProcessTree> snapshots;
    for (const auto& tree : trees) {
        if (!tree) continue;
        locks.emplace_back(tree->mutex_);
        snapshots.push_back(tree->tree_);
    }
    end_process_trees(snapshots);
}

pid_t start_owned_child(const std::function<pid_t()>& start) {
    OwnedChildren& registry = owned_children();
    std::lock_guard lock(registry.mutex);
    pid_t pid = start();
    if (pid > 0) registry.pids.insert(pid);
    return pid;
}

void release_owned_child(pid_t pid) {
    OwnedChildren& registry = owned_children();
    std::lock_guard lock(registry.mutex);
    registry.pids.erase(pid);
}

void reap_orphans() {
    // The table is read without the lock: a scan of /proc takes long, and a
    // reaper that called this in a loop would otherwise keep every owner
    // from reaping its own child. The lock is taken for each candidate only,
    // to check that no owner waits for it and to reap it.
    const pid_t self = ::getpid();
    OwnedChildren& registry = owned_children();
    for (const ProcessEntry& entry : list_processes()) {
        if (entry.parent != self || !entry.dead()) continue;
        std::lock_guard lock(registry.mutex);
        if (registry.pids.contains(entry.pid)) continue;
        // Its owner may have reaped it since, and the id gone to another.
        std::optional<ProcessEntry> now = read_entry(entry.pid);
        if (!now || now->parent != self || !now->dead()) continue;
        int status = 0;
        ::waitpid(entry.pid, &status, WNOHANG);
    }
}

}  // namespace ombrix::core
