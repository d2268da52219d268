#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <boost/system/error_code.hpp>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/process_tree.hpp"

namespace ombrix::core {

// Where a child's standard input comes from.
enum class ChildInput {
    Null,  // the null device: the child sees end of input at once
    Pipe,  // a pipe the parent writes through `stdin_pipe()`
};

// Where a child's standard output or standard error goes.
enum class ChildOutput {
    Pipe,  // a pipe the parent reads through `stdout_pipe()` / `stderr_pipe()`
    Null,  // the null device
};

// How a child started by `ChildProcess::start` is set up. Nothing passes
// through a shell: `program` and `args` become the argument vector as given.
struct ChildOptions {
    // A path containing "/" is run as given; a bare name is looked up in the
    // PATH the child gets (the `PATH` entry of `env` when present, else the
    // parent's).
    std::string program;
    // Arguments after the program name, in order.
    std::vector<std::string> args;
    // The child's working folder; empty keeps the parent's.
    std::filesystem::path working_dir;
    // Variables set or replaced on top of the inherited environment.
    std::vector<std::pair<std::string, std::string>> env;
    ChildInput stdin_mode = ChildInput::Null;     // default: the null device
    ChildOutput stdout_mode = ChildOutput::Pipe;  // default: piped to the parent
    ChildOutput stderr_mode = ChildOutput::Pipe;  // default: piped to the parent
    // When set, the child is killed (SIGKILL) when the thread that started
    // it ends, also when this whole program dies without cleaning up. The
    // child is then started with fork and exec instead of posix_spawn.
    // Default: off.
    bool end_with_parent = false;
    // When set, the child also gets a descriptor (3) on a pipe of its own,
    // which its descendants inherit: a process that left the group and
    // cleared its environment is still found by it (see `ProcessTree::pipe`).
    // For commands a user or an agent types. Default: off.
    bool mark_with_descriptor = false;
    // When set, the child runs under a supervisor of its own (the
    // `ombrix-supervisor` helper), which adopts every process the child
    // leaves behind, also those that left its session and cleared their
    // environment and descriptors. `pid()` is then the supervisor's, the
    // waits report the child's own exit, `kill_tree` and dropping the object
    // end the supervisor with everything it holds, and the supervisor ends
    // them by itself when the thread that started it, or this program, ends.
    // Without the helper the child runs unsupervised. Default: off.
    bool contain_tree = false;
};

// How a child ended. Exactly one field is set, or neither when waiting for
// the child failed.
struct ChildExit {
    std::optional<int> code;    // exit code 0..255 after a normal exit
    std::optional<int> signal;  // the signal number that ended it

    friend bool operator==(const ChildExit&, const ChildExit&) = default;
};

// Decodes a waitpid status.
ChildExit child_exit_from_status(int status);

// One child process in a process group of its own (its id is the group id),
// with byte pipes bound to an asio executor. Reading, writing and waiting
// are asynchronous on that executor; use the object from that executor's
// thread only. The child and its descendants carry a marker of their own
// in `kProcessTreeVariable` (see process_tree.hpp).
//
// Dropping a child that has not been reaped ends its whole tree (see
// `kill_tree`) and reaps it without blocking: a child that has not ended
// yet is left to `reap_orphans`. Nothing it started outlives the object
// unless `detach()` was called.
class ChildProcess {
public:
    // Starts the child. Fails with the bare system error (message "No such
    // file or directory" and the like, `code()` set; callers add context) when
    // the program cannot be found or executed or the working folder cannot be
    // entered; a program missing from PATH fails with ENOENT.
    static Result<ChildProcess> start(boost::asio::any_io_executor executor,
                                      const ChildOptions& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The child's process id (its supervisor's when contained), which is
    // also its process group id.
    pid_t pid() const { return pid_; }

    // The parent's ends of the pipes; closed (not open) for a stream that was
    // not piped. Reading gives raw bytes: the child may write anything.
    boost::asio::writable_pipe& stdin_pipe() { return stdin_; }
    boost::asio::readable_pipe& stdout_pipe() { return stdout_; }
    boost::asio::readable_pipe& stderr_pipe() { return stderr_; }

    // Sends SIGKILL to the child and every descendant: its process group,
    // descendants by parent id (also those that left the group with setsid)
    // and, when this process is a child subreaper, orphans it adopted that
    // carry the child's marker. Harmless when all of them are gone. After the
    // child was reaped this still reaches what it left behind (background
    // jobs). Never waits for a process to end.
    void kill_tree();

    // What identifies the child's tree, for ending it later with
    // `end_process_trees` (also after this object is gone).
    ProcessTree tree() const;

    // The same, kept current as the child is reaped, for ending the tree
    // from another thread (`SharedProcessTree::end_all`) at any time.
    const std::shared_ptr<SharedProcessTree>& shared_tree() const { return shared_; }

    // True once a wait has collected the child's exit.
    bool reaped() const { return exit_.has_value(); }

    // True when the child runs under a supervisor (see
    // `ChildOptions::contain_tree`).
    bool contained() const { return contained_; }

    // Waits until the child and everything it left behind have ended: for a
    // contained child, until its supervisor ended and was reaped; otherwise
    // until the child was reaped. Completion signature
    // void(boost::system::error_code); the error is set only when the wait
    // was cancelled or nothing was started. Keep the object until then:
    // dropping it ends what the child left behind.
    template <typename Token>
    auto async_wait_all(Token&& token) {
        return boost::asio::async_compose<Token, void(boost::system::error_code)>(WaitAllOp{this},
                                                                                  token, pidfd_);
    }

    // The exit collected by a wait, if any.
    const std::optional<ChildExit>& exit() const { return exit_; }

    // Waits for the child to end and reaps it. Completion signature
    // void(boost::system::error_code, ChildExit); the error is set only when
    // the wait was cancelled (asio cancellation is supported) or the child
    // was never started. A failed waitpid completes without error and with an
    // empty ChildExit. Waiting again after the exit was collected completes
    // without waiting, with the same exit. The handler never runs inside
    // this call, also when the child has ended already: it runs on the
    // executor, as asio's handlers do.
    template <typename Token>
    auto async_wait(Token&& token) {
        return boost::asio::async_compose<Token, void(boost::system::error_code, ChildExit)>(
            WaitOp{this}, token, pidfd_);
    }

    // Blocks until the child ends and reaps it.
    ChildExit wait();

    // Gives up ownership: the child is neither killed nor reaped when this
    // object goes. For programs meant to outlive the caller.
    void detach();

private:
    explicit ChildProcess(boost::asio::any_io_executor executor);

    // Reaps without blocking; true when the child has ended (or cannot be
    // waited for), with `exit_` set.
    bool try_reap();
    // Reaps the process started (the child, or its supervisor) without
    // blocking; true once it is reaped or cannot be waited for, with
    // `started_exit_` set.
    bool reap_started();
    // Blocks until the process started has ended, then reaps it.
    void wait_started();
    // Reads the supervisor's next record without blocking; true when it
    // settled `exit_`.
    bool read_supervisor_record();
    void close_all();
    // What a wait on the child's end watches: the supervisor's records when
    // contained, else the child's process descriptor.
    boost::asio::posix::stream_descriptor& exit_descriptor() {
        return contained_ ? status_ : pidfd_;
    }

    // Waits on the child's process descriptor. A wait that can complete at
    // once (the child ended already, or was never started) still completes
    // through the executor, never inside `async_wait` itself: a caller that
    // arms a watchdog after starting the wait must see the completion after
    // it. A wait ended by an error (cancelled, or the descriptor closed as the
    // child was dropped) completes without looking at the child again.
    struct WaitOp {
        ChildProcess* self;
        bool started = false;
        std::optional<std::pair<boost::system::error_code, ChildExit>> ready;

        template <typename Self>
        void operator()(Self& op, boost::system::error_code ec = {}) {
            if (ready) {
                op.complete(ready->first, ready->second);
                return;
            }
            if (ec) {
                op.complete(ec, ChildExit{});
                return;
            }
            const bool first = !std::exchange(started, true);
            if (self->exit_ || self->pid_ <= 0 || self->try_reap()) {
                auto result =
                    self->exit_
                        ? std::pair{boost::system::error_code{}, *self->exit_}
                        : std::pair{boost::system::error_code(boost::asio::error::bad_descriptor),
                                    ChildExit{}};
                if (!first) {
                    op.complete(result.first, result.second);
                    return;
                }
                ready = std::move(result);
                boost::asio::post(std::move(op));
                return;
            }
            self->exit_descriptor().async_wait(boost::asio::posix::descriptor_base::wait_read,
                                               std::move(op));
        }
    };

    // Waits on the process descriptor of the process started until it was
    // reaped; completes through the executor like `WaitOp`.
    struct WaitAllOp {
        ChildProcess* self;
        bool started = false;
        std::optional<boost::system::error_code> ready;

        template <typename Self>
        void operator()(Self& op, boost::system::error_code ec = {}) {
            if (ready) {
                op.complete(*ready);
                return;
            }
            if (ec) {
                op.complete(ec);
                return;
            }
            const bool first = !std::exchange(started, true);
            if (self->started_exit_ || self->pid_ <= 0 || self->reap_started()) {
                boost::system::error_code result;
                if (!self->started_exit_) result = boost::asio::error::bad_descriptor;
                if (!first) {
                    op.complete(result);
                    return;
                }
                ready = result;
                boost::asio::post(std::move(op));
                return;
            }
            self->pidfd_.async_wait(boost::asio::posix::descriptor_base::wait_read, std::move(op));
        }
    };

    pid_t pid_ = -1;
    std::shared_ptr<SharedProcessTree> shared_;
    std::optional<ChildExit> exit_;
    // The exit of the process started; the same as `exit_` unless contained.
    std::optional<ChildExit> started_exit_;
    bool contained_ = false;
    boost::asio::posix::stream_descriptor pidfd_;
    // The supervisor's records, when contained.
    boost::asio::posix::stream_descriptor status_;
    boost::asio::writable_pipe stdin_;
    boost::asio::readable_pipe stdout_;
    boost::asio::readable_pipe stderr_;
};

// The PATH given to child programs: "/usr/local/bin", then, when `home` is
// set and not empty, ".local/bin", ".npm-global/bin" and ".cargo/bin" inside
// it, all joined with ":", then ":" and `inherited` when that is set and not
// empty. Never fails.
std::string enriched_path(const std::optional<std::string>& home,
                          const std::optional<std::string>& inherited);

// The same, from the process's HOME and PATH.
std::string enriched_path();

// The user's shell: `shell_env` (the SHELL variable) when set, not empty and
// valid UTF-8, else `passwd_shell` when not empty, else "/bin/sh".
std::string user_shell(const std::optional<std::string>& shell_env,
                       const std::optional<std::string>& passwd_shell);

// The same, from SHELL and the login shell recorded for the current user.
std::string user_shell();

// Looks `name` up on the colon-separated `search_path` (an empty entry means
// the current folder) and returns the first executable regular file. A name
// containing "/" is returned unchanged. Nothing when not found.
std::optional<std::filesystem::path> find_program(const std::string& name,
                                                  const std::string& search_path);

}  // namespace ombrix::core
