#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "ombrix/core/process_tree.hpp"

namespace ombrix::testing {

// True while `pid` runs: it is in the process table and has not ended
// (a zombie waiting to be reaped has ended).
inline bool process_running(pid_t pid) {
    // Plain reads: a stream would throw when the process ends while it is read.
    int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return false;
    std::string stat(buffer, static_cast<size_t>(n));
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

// How long a test waits for killed processes to end. It bounds only a
// failing wait (all_ended returns as soon as they are gone); on a busy
// machine a killed process blocked in I/O or waiting for a core can take
// well over a second to exit.
inline constexpr std::chrono::milliseconds kEndBound{10000};

// Waits until every process of `pids` has ended, at most `bound` in all,
// woken by each process's end (pidfd) rather than by polling on a timer.
// True when all ended in time; the process table has the last word.
inline bool all_ended(const std::vector<pid_t>& pids, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (pid_t pid : pids) {
        int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) continue;  // already gone
        while (true) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd item{.fd = fd, .events = POLLIN, .revents = 0};
            int ready = ::poll(&item, 1, static_cast<int>(left.count()));
            if (ready != 0 && !(ready < 0 && errno == EINTR)) break;
        }
        ::close(fd);
    }
    for (pid_t pid : pids) {
        if (process_running(pid)) return false;
    }
    return true;
}

// Live (not yet ended) members of the process group `group`.
inline std::vector<pid_t> live_group_members(pid_t group) {
    std::vector<pid_t> out;
    for (const core::ProcessEntry& entry : core::list_processes()) {
        if (entry.group == group && !entry.dead()) out.push_back(entry.pid);
    }
    return out;
}

// True once no live process is left in `group`, waiting on each member's
// end rather than polling. Meant for a group whose members were killed, so
// none is added while it waits.
inline bool group_ended(pid_t group, std::chrono::milliseconds bound = kEndBound) {
    return all_ended(live_group_members(group), bound) && live_group_members(group).empty();
}

}  // namespace ombrix::testing
