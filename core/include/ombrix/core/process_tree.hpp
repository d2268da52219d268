#pragma once

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// Ending a child together with everything it started, and reaping the
// orphans that this process adopts as a child subreaper.
//
// Every child started through `ChildProcess` carries the environment
// variable `kProcessTreeVariable` with a value unique to it; its descendants
// inherit it. A process that leaves the child's process group (setsid) and
// whose parent has ended is adopted by this process when it is a child
// subreaper, and is then recognised by that value.

// The environment variable that marks a child's descendants.
inline constexpr std::string_view kProcessTreeVariable = "OMBRIX_PROCESS_TREE";

// Makes this process the child subreaper of everything it starts, so
// orphaned descendants are reparented here instead of to init and can still
// be found and ended. Call once at program start (tests call it too); later
// calls are harmless. Fails with the system error.
VoidResult become_child_subreaper();

// One row of the process table.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;  // parent process id
    pid_t group = 0;   // process group id
    char state = '?';  // 'R', 'S', 'D', 'T', 'Z', ...

    // True for a process that has ended and waits to be reaped.
    bool dead() const { return state == 'Z' || state == 'X'; }

    friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

// The processes visible in /proc now. Processes that end while it is read
// are skipped; never fails (an unreadable /proc gives an empty table).
std::vector<ProcessEntry> list_processes();

// What identifies one child's tree of processes.
struct ProcessTree {
    // The child itself; 0 once it was reaped (its id may be reused).
    pid_t root = 0;
    // The child's process group (its id at start); 0 for none. Counts only
    // while `root` is set: once the group is empty its id may be reused.
    pid_t group = 0;
    // The value of `kProcessTreeVariable` its descendants carry; empty for
    // none.
    std::string marker;
    // The inode of a pipe whose descriptor the child and its descendants
    // inherit (a process that clears its environment usually keeps its
    // descriptors); 0 for none.
    uint64_t pipe = 0;
    // The root is a supervisor (see `ChildOptions::contain_tree`) that kills
    // and reaps everything below it when sent SIGTERM: an ending spares it
    // and sends it that signal instead, so no zombie of the tree is left to
    // this process.
    bool root_supervises = false;
};

// Whether process `pid` holds a descriptor on the pipe with inode `pipe`,
// read from /proc/<pid>/fd; false when it cannot be read.
bool process_holds_pipe(pid_t pid, uint64_t pipe);

// The live (not ended) members of `tree` in `table`: the root, the members
// of its group (while the root is set), the orphans (children of `self`, or of a process that has
// ended or is missing from the table) whose marker (read through
// `marker_of`, nothing when unreadable) equals the tree's or that hold the
// tree's pipe (`holds_pipe`), and every descendant of those by parent id.
// `self` itself is never a member.
std::vector<pid_t> process_tree_members(
    std::span<const ProcessEntry> table, const ProcessTree& tree, pid_t self,
    const std::function<std::optional<std::string>(pid_t)>& marker_of,
    const std::function<bool(pid_t, uint64_t)>& holds_pipe = process_holds_pipe);

// The marker a process carries, read from /proc/<pid>/environ; nothing when
// it carries none or cannot be read.
std::optional<std::string> read_process_marker(pid_t pid);

// Ends every member of the given trees: stops them (SIGSTOP) pass by pass
// until no new member appears, so none can start another process in
// between, then sends SIGKILL to all; a supervising root (see
// `ProcessTree::root_supervises`) gets SIGTERM instead and reaps the rest.
// Never waits for a process to end; reaps whatever already ended without
// blocking. Returns the processes signalled.
std::vector<pid_t> end_process_trees(std::span<const ProcessTree> trees);

// True when at least one member of `tree` is alive.
bool process_tree_alive(const ProcessTree& tree);

// A child's tree that one thread may end while another reaps the child:
// reaping and ending are serialised, so an ending never reaches a process
// that took over the id of a reaped child. Thread-safe.
class SharedProcessTree {
public:
    explicit SharedProcessTree(ProcessTree tree) : tree_(std::move(tree)) {}

    // Runs `reap` (a non-blocking waitpid of the root, true when it reaped
    // it) so that no ending runs meanwhile; once it reaped, the root no
    // longer counts.
    bool reap_root(const std::function<bool()>& reap);

    // The tree as it stands.
    ProcessTree snapshot() const;

    // Ends the given trees (see `end_process_trees`) while none of their
    // roots can be reaped.
    static void end_all(std::span<const std::shared_ptr<SharedProcessTree>> trees);

private:
    mutable std::mutex mutex_;  // guards `tree_`; held while reaping or ending
    ProcessTree tree_;
};

// Children of this process whose owner waits for them (every child a
// `ChildProcess` started and has not reaped) are never touched by
// `reap_orphans`. `start` runs under the registry's lock and returns the
// new child's id (or a value <= 0 when nothing started); that id is
// registered before the lock is released, so the reaper cannot take it.
pid_t start_owned_child(const std::function<pid_t()>& start);

// Removes `pid` from the owned children: after its owner reaped it, or
// when the owner gives it up (the reaper then reaps it once it ends).
void release_owned_child(pid_t pid);

// Reaps, without blocking, every ended child of this process that no owner
// waits for: orphans adopted as a subreaper and children given up.
void reap_orphans();

}  // namespace ombrix::core
