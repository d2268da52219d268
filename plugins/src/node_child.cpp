/*
 * Starts a program as a child process, exchanges newline-ended text with it over two pipes and
 * collects what it prints. start wires up the descriptors, forks and waits until the exec has
 * worked or failed. The owner then writes with send_line and reads with next_line, which drains
 * the printed output along the way. finish closes the input, waits for a grace period, kills the
 * process group and reaps the child; the destructor calls it too. A value of -1 marks a process or
 * descriptor as gone, so finish can run repeatedly.
 */
#include "node_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <fmt/format.h>

#include "ombrix/core/process_tree.hpp"

namespace ombrix::plugins::detail {

namespace {

constexpr size_t kMaxOutput = 64 * 1024;
using Clock = std::chrono::steady_clock;

// The reset to -1 keeps a second call from closing a number that has since been given to another
// descriptor.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

core::Result<NodeChild> NodeChild::start(const ChildSpec& launch) {
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> argv_storage;
    argv_storage.push_back(launch.program.string());
    for (const auto& arg : launch.args) argv_storage.push_back(arg);
    std::vector<char*> argv;
    // argv points into argv_storage, so it is filled once the storage is complete; a later
    // push_back could move the strings and leave dangling pointers. execve needs the null pointer
    // at the end.
    for (auto& arg : argv_storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child gets no environment variables. execve does not search PATH either, so
    // launch.program must be a path that works as it stands.
    char* envp[] = {nullptr};

    int to_child[2] = {-1, -1};
    int from_child[2] = {-1, -1};
    int output[2] = {-1, -1};
    auto close_all = [&] {
        for (int* pair : {to_child, from_child, output}) {
            close_fd(pair[0]);
            close_fd(pair[1]);
        }
    };
    // O_CLOEXEC at creation keeps a program that another thread starts meanwhile from inheriting
    // an end. A stray write end would hold back end of file.
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0 ||
        ::pipe2(output, O_CLOEXEC) != 0) {
        auto error = core::Error::from_errno(errno);
        close_all();
        return core::fail(std::move(error));
    }
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0) {
        auto error = core::Error::from_errno(errno);
        close_all();
        return core::fail(std::move(error));
    }
    // A pipe the child reports its exec failure on (closed by a good exec).
    int exec_status[2] = {-1, -1};
    if (::pipe2(exec_status, O_CLOEXEC) != 0) {
        auto error = core::Error::from_errno(errno);
        ::close(null_fd);
        close_all();
        return core::fail(std::move(error));
    }
    const rlim_t cpu = static_cast<rlim_t>(launch.cpu_limit.count());

    // Registered as a child its owner waits for, so the process-tree reaper
    // of another thread never takes its exit status.
    int fork_error = 0;
    const pid_t pid = core::start_owned_child([&] {
        const pid_t forked = ::fork();
        if (forked < 0) fork_error = errno;
        if (forked != 0) return forked;
        ::setpgid(0, 0);
        // At the soft limit the kernel sends SIGXCPU, which a program can catch; at the hard limit
        // it kills. A cpu of 5 gives 5 and 6 seconds.
        struct rlimit limit {
            cpu, cpu + 1
        };
        ::setrlimit(RLIMIT_CPU, &limit);
        // Default signal handling and an empty mask, whatever the calling
        // thread had.
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Move the exec-status pipe out of the way of fds 0..4 first.
        int status_fd = ::fcntl(exec_status[1], F_DUPFD_CLOEXEC, 10);
        // By position, the program's descriptors: 0 reads /dev/null, 1 and 2 share the output
        // pipe, 3 receives the lines sent, and 4 carries its replies.
        int fds[5] = {null_fd, output[1], output[1], to_child[0], from_child[1]};
        int moved[5];
        // All sources are first copied to 10 or above. If to_child[0] were 1, placing output[1]
        // there directly would close it before its own turn. dup2 leaves close-on-exec off, so 0
        // to 4 survive the exec.
        for (int i = 0; i < 5; ++i) moved[i] = ::fcntl(fds[i], F_DUPFD, 10);
        for (int i = 0; i < 5; ++i) ::dup2(moved[i], i);
        ::close_range(5, ~0U, CLOSE_RANGE_CLOEXEC);
        ::fcntl(status_fd, F_SETFD, FD_CLOEXEC);
        ::execve(argv[0], argv.data(), envp);
        // Reached only when execve failed. The errno goes to the parent as a raw int, and _exit
        // skips the exit handlers copied from the parent.
        const int err = errno;
        ssize_t ignored = ::write(status_fd, &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    });
    if (pid < 0) {
        auto error = core::Error::from_errno(fork_error);
        ::close(null_fd);
        close_fd(exec_status[0]);
        close_fd(exec_status[1]);
        close_all();
        return core::fail(std::move(error));
    }
    ::setpgid(pid, pid);  // also in the parent, so a kill never misses the group
    ::close(null_fd);
    // The parent must drop the child's ends. With exec_status[1] still open the read below would
    // not end after a good exec, and with from_child[1] open the child's exit would not show as
    // end of file.
    close_fd(to_child[0]);
    close_fd(from_child[1]);
    close_fd(output[1]);
    close_fd(exec_status[1]);

    // From here on child owns the process and these descriptors, so an early return cleans up
    // through its destructor.
    NodeChild child;
    child.pid_ = pid;
    child.to_child_ = to_child[1];
    child.from_child_ = from_child[0];
    child.output_fd_ = output[0];

    int exec_errno = 0;
    ssize_t got;
    // Blocks until the exec is settled: success closes the pipe and gives 0 bytes, failure gives
    // the errno.
    do {
        got = ::read(exec_status[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    close_fd(exec_status[0]);
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
        child.finish(std::chrono::milliseconds(0));
        return core::fail(core::Error::from_errno(exec_errno));
    }
    ::fcntl(child.from_child_, F_SETFL, O_NONBLOCK);
    ::fcntl(child.output_fd_, F_SETFL, O_NONBLOCK);
    return child;
}

NodeChild::NodeChild(NodeChild&& other) noexcept
    : pid_(other.pid_),
      to_child_(other.to_child_),
      from_child_(other.from_child_),
      output_fd_(other.output_fd_),
      buffer_(std::move(other.buffer_)),
      output_(std::move(other.output_)),
      status_(std::move(other.status_)) {
    // The source's destructor must find nothing left to kill, reap or close.
    other.pid_ = -1;
    other.to_child_ = other.from_child_ = other.output_fd_ = -1;
}

NodeChild::~NodeChild() {
    finish(std::chrono::milliseconds(0));
}

core::VoidResult NodeChild::send_line(const std::string& line) {
    std::string data = line;
    data += '\n';
    size_t written = 0;
    while (written < data.size()) {
        // MSG_NOSIGNAL does not apply to pipes; a dead child gives EPIPE
        // with SIGPIPE blocked for this thread during the write.
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        const ssize_t n = ::write(to_child_, data.data() + written, data.size() - written);
        // Saved at once, because the signal calls below may change errno.
        const int err = errno;
        if (n < 0 && err == EPIPE) {
            // Drop the pending SIGPIPE before unblocking.
            struct timespec zero {
                0, 0
            };
            sigtimedwait(&block, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (n < 0) {
            if (err == EINTR) continue;
            return core::fail(core::Error::from_errno(err));
        }
        written += static_cast<size_t>(n);
    }
    return {};
}

void NodeChild::drain_output() {
    char chunk[4096];
    while (output_fd_ >= 0) {
        const ssize_t n = ::read(output_fd_, chunk, sizeof chunk);
        if (n > 0) {
            // Past the cap, bytes are still read but dropped, so the child does not stall on a
            // full pipe. With 65000 bytes stored, room is 536, and a 4096-byte chunk adds just
            // those.
            const size_t room = kMaxOutput - std::min(kMaxOutput, output_.size());
            output_.append(chunk, std::min(room, static_cast<size_t>(n)));
            continue;
        }
        if (n == 0) close_fd(output_fd_);
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

ChildEvent NodeChild::next_line(std::chrono::milliseconds timeout, size_t max_line,
                                std::string& line) {
    // Fixed once, so interrupted polls and partial lines do not extend the wait.
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // Buffered lines come out before any poll, even with a zero timeout or after the child
        // closed its end. From "a\nb" this returns a and keeps b.
        if (size_t newline = buffer_.find('\n'); newline != std::string::npos) {
            line.assign(buffer_, 0, newline);
            buffer_.erase(0, newline + 1);
            return ChildEvent::Line;
        }
        if (buffer_.size() > max_line) return ChildEvent::TooLong;
        // An unterminated rest in the buffer is not handed out as a line.
        if (from_child_ < 0) return ChildEvent::Closed;

        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast truncates, so less than a millisecond left already counts as a timeout.
        if (left.count() <= 0) return ChildEvent::Timeout;
        pollfd fds[2] = {{from_child_, POLLIN, 0}, {output_fd_, POLLIN, 0}};
        const int ready = ::poll(fds, output_fd_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return ChildEvent::Closed;
        }
        if (output_fd_ >= 0 && fds[1].revents != 0) drain_output();
        // Any event leads to a read, a hang-up too, so the last bytes are taken before a read of 0
        // marks the end.
        if (fds[0].revents != 0) {
            char chunk[64 * 1024];
            const ssize_t n = ::read(from_child_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close_fd(from_child_);
            }
        }
    }
}

std::string NodeChild::finish(std::chrono::milliseconds grace) {
    if (pid_ > 0) {
        // Closing the pipe gives the child end of file on its input, its cue to exit within the
        // grace period.
        close_fd(to_child_);
        // Give a child that is done a moment to exit on its own, so its
        // status tells how it ended; then end the whole group.
        const auto deadline = Clock::now() + grace;
        while (true) {
            // Zeroed because waitid with WNOHANG also returns 0 while the child still runs; si_pid
            // then tells the two apart.
            siginfo_t info{};
            const int waited =
                ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            if ((waited == 0 && info.si_pid == pid_) || Clock::now() >= deadline) break;
            if (waited < 0 && errno != EINTR) break;
            // Keeps a child that is still printing from blocking on a full pipe and missing the
            // deadline.
            drain_output();
            ::usleep(1000);
        }
        // Not reaped yet, so the group id cannot have been reused.
        ::kill(-pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        core::release_owned_child(pid_);
        drain_output();
        if (WIFEXITED(status)) {
            status_ = fmt::format("exit status {}", WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            status_ = fmt::format("signal {}", WTERMSIG(status));
        }
        // A later call skips this block and returns the stored status text.
        pid_ = -1;
    }
    close_fd(to_child_);
    close_fd(from_child_);
    close_fd(output_fd_);
    return status_;
}

}  // namespace ombrix::plugins::detail
