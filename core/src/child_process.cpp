#include "ombrix/core/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "ombrix/core/unicode.hpp"

extern char** environ;

namespace ombrix::core {

namespace asio = boost::asio;

namespace {

// The signals a fresh program expects at their default disposition even
// when this process ignores or handles them.
// Where a child asked to be marked by a descriptor finds it.
constexpr int kMarkerFd = STDERR_FILENO + 1;

constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP};

// An owned file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// The spawn attributes and file actions of one launch, released on every
// path.
struct SpawnPlan {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnPlan() {
        ::posix_spawnattr_init(&attr);
        ::posix_spawn_file_actions_init(&actions);
    }
    ~SpawnPlan() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
};

std::optional<std::string> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The inherited environment with `overrides` applied, as "KEY=value" lines.
std::vector<std::string> build_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> out;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view line(*entry);
        std::string_view key = line.substr(0, line.find('='));
        bool replaced = false;
        for (const auto& [name, value] : overrides) {
            if (name == key) {
                replaced = true;
                break;
            }
        }
        if (!replaced) out.emplace_back(line);
    }
    for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
    return out;
}

std::string child_search_path(const ChildOptions& options) {
    for (const auto& [name, value] : options.env) {
        if (name == "PATH") return value;
    }
    return env_value("PATH").value_or("");
}

Error system_error(int errnum) {
    return Error::from_errno(errnum);
}

// Moves a descriptor above the standard streams, so that placing the
// child's streams on 0, 1 and 2 never overwrites another of them (a parent
// started with a standard stream closed hands those numbers out).
Result<UniqueFd> above_stdio(UniqueFd fd) {
    if (fd.get() > STDERR_FILENO) return fd;
    int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return fail(system_error(errno));
    return UniqueFd(moved);
}

// A pipe whose ends are close-on-exec from the start: no program started
// elsewhere in the meantime can inherit them; the child gets its end through
// dup2, which clears the flag.
Result<std::pair<UniqueFd, UniqueFd>> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(system_error(errno));
    UniqueFd read_end(fds[0]), write_end(fds[1]);
    auto read = above_stdio(std::move(read_end));
    if (!read) return fail(read.error());
    auto write = above_stdio(std::move(write_end));
    if (!write) return fail(write.error());
    return std::pair{std::move(*read), std::move(*write)};
}

Result<UniqueFd> open_null_device(int flags) {
    int fd = ::open("/dev/null", flags | O_CLOEXEC);
    if (fd < 0) return fail(system_error(errno));
    return above_stdio(UniqueFd(fd));
}

// Where the supervisor of a contained child finds its record pipe.
constexpr int kSupervisorStatusFd = kMarkerFd + 1;

// The layout of one supervisor record (see core/supervisor/main.cpp).
struct SupervisorRecord {
    int32_t kind;
    int32_t value;
};
constexpr int32_t kSupervisorStarted = 1;
constexpr int32_t kSupervisorFailed = 2;
constexpr int32_t kSupervisorExited = 3;

// The supervisor helper: beside this program when installed, else the one
// built with it; empty when neither can be run.
const std::filesystem::path& supervisor_program() {
    static const std::filesystem::path found = [] {
        std::error_code ec;
        std::filesystem::path beside =
            std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "ombrix-supervisor";
        if (!ec && ::access(beside.c_str(), X_OK) == 0) return beside;
#ifdef OMBRIX_SUPERVISOR
        std::filesystem::path built(OMBRIX_SUPERVISOR);
        if (::access(built.c_str(), X_OK) == 0) return built;
#endif
        return std::filesystem::path();
    }();
    return found;
}

// Reads one whole record, blocking; nothing at the end of the pipe.
std::optional<SupervisorRecord> read_record_blocking(int fd) {
    SupervisorRecord record{};
    ssize_t n;
    do {
        n = ::read(fd, &record, sizeof record);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof record)) return std::nullopt;
    return record;
}

// Starts the child with fork and exec, for what posix_spawn cannot set up:
// the parent-death signal. The same set-up as the spawn otherwise. After the
// fork only async-signal-safe calls are made; a failure of any step, or of
// the exec, comes back through a close-on-exec pipe as the error number.
int fork_exec(pid_t* pid_out, const std::string& program, const UniqueFd (&streams)[3],
              int marker_fd, const std::filesystem::path& working_dir, char* const* argv,
              char* const* envp) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = ::getpid();
    const char* dir = working_dir.empty() ? nullptr : working_dir.c_str();
    pid_t pid = ::fork();
    if (pid < 0) {
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (pid == 0) {
        auto fail_with = [&](int error) {
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        };
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_with(errno);
        // The parent may have gone before the signal was armed.
        if (::getppid() != parent) ::_exit(127);
        if (::setpgid(0, 0) != 0) fail_with(errno);
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        for (int sig : kDefaultSignals) ::sigaction(sig, &default_action, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int target = 0; target < 3; ++target) {
            if (::dup2(streams[target].get(), target) < 0) fail_with(errno);
        }
        int first_closed = STDERR_FILENO + 1;
        if (marker_fd >= 0) {
            // The marker goes on 3; the report pipe moves out of its way.
            if (report[1] == kMarkerFd) {
                report[1] = ::fcntl(report[1], F_DUPFD_CLOEXEC, kMarkerFd + 1);
                if (report[1] < 0) ::_exit(127);
            }
            if (::dup2(marker_fd, kMarkerFd) < 0) fail_with(errno);
            first_closed = kMarkerFd + 1;
        }
        if (dir != nullptr && ::chdir(dir) != 0) fail_with(errno);
        // Every other descriptor goes; the report pipe closes with the exec.
        if (report[1] > first_closed) {
            ::syscall(SYS_close_range, first_closed, report[1] - 1, 0);
        }
        ::syscall(SYS_close_range, report[1] + 1, ~0U, 0);
        ::execve(program.c_str(), argv, envp);
        fail_with(errno);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return error;
    }
    *pid_out = pid;
    return 0;
}

}  // namespace

ChildExit child_exit_from_status(int status) {
    if (WIFEXITED(status)) return ChildExit{.code = WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return ChildExit{.signal = WTERMSIG(status)};
    return ChildExit{};
}

ChildProcess::ChildProcess(asio::any_io_executor executor)
    : pidfd_(executor), status_(executor), stdin_(executor), stdout_(executor), stderr_(executor) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      shared_(std::move(other.shared_)),
      exit_(std::move(other.exit_)),
      started_exit_(std::move(other.started_exit_)),
      contained_(other.contained_),
      pidfd_(std::move(other.pidfd_)),
      status_(std::move(other.status_)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        close_all();
        pid_ = std::exchange(other.pid_, -1);
        shared_ = std::move(other.shared_);
        exit_ = std::move(other.exit_);
        started_exit_ = std::move(other.started_exit_);
        contained_ = other.contained_;
        pidfd_ = std::move(other.pidfd_);
        status_ = std::move(other.status_);
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    close_all();
}

void ChildProcess::close_all() {
    // A contained child's supervisor may outlive the child: what the child
    // left behind ends with it here.
    if (pid_ > 0 && !started_exit_) {
        kill_tree();
        // Never wait here: a child that has not ended yet is given up to the
        // orphan reaper.
        if (!reap_started()) release_owned_child(pid_);
    }
    boost::system::error_code ignored;
    pidfd_.close(ignored);
    status_.close(ignored);
    stdin_.close(ignored);
    stdout_.close(ignored);
    stderr_.close(ignored);
    pid_ = -1;
}

Result<ChildProcess> ChildProcess::start(asio::any_io_executor executor,
                                         const ChildOptions& options) {
    auto program = find_program(options.program, child_search_path(options));
    if (!program) return fail(system_error(ENOENT));

    ChildProcess child(executor);
    static std::atomic<unsigned long> last_tree{0};
    const std::string marker_text = std::to_string(::getpid()) + "-" + std::to_string(++last_tree);
    std::vector<std::pair<std::string, std::string>> env = options.env;
    env.emplace_back(std::string(kProcessTreeVariable), marker_text);
    std::vector<std::string> env_lines = build_environment(env);
    std::vector<char*> env_ptrs;
    env_ptrs.reserve(env_lines.size() + 1);
    for (auto& line : env_lines) env_ptrs.push_back(line.data());
    env_ptrs.push_back(nullptr);

    // A contained child is started by its supervisor: the supervisor runs
    // with the record pipe's number, this process's id and the child's
    // argument vector as its arguments.
    const std::filesystem::path& supervisor =
        options.contain_tree ? supervisor_program() : std::filesystem::path();
    const bool contained = !supervisor.empty();
    std::string program_text = contained ? supervisor.string() : program->string();
    std::vector<std::string> arg_lines;
    if (contained) {
        arg_lines = {std::to_string(kSupervisorStatusFd), std::to_string(::getpid()),
                     program->string()};
    }
    arg_lines.insert(arg_lines.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    argv.reserve(arg_lines.size() + 2);
    argv.push_back(program_text.data());
    for (auto& arg : arg_lines) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The child's ends of its three streams; the parent's ends go to the
    // asio pipes at once, so every failure below closes everything.
    UniqueFd child_streams[3];
    if (options.stdin_mode == ChildInput::Pipe) {
        auto pipe = make_pipe();
        if (!pipe) return fail(pipe.error());
        child_streams[0] = std::move(pipe->first);
        boost::system::error_code ec;
        child.stdin_.assign(pipe->second.get(), ec);
        if (ec) return fail(system_error(ec.value()));
        pipe->second.release();
    } else {
        auto null_device = open_null_device(O_RDONLY);
        if (!null_device) return fail(null_device.error());
        child_streams[0] = std::move(*null_device);
    }
    auto bind_output = [](ChildOutput mode, asio::readable_pipe& parent_end,
                          UniqueFd& child_end) -> VoidResult {
        if (mode == ChildOutput::Pipe) {
            auto pipe = make_pipe();
            if (!pipe) return fail(pipe.error());
            child_end = std::move(pipe->second);
            boost::system::error_code ec;
            parent_end.assign(pipe->first.get(), ec);
            if (ec) return fail(system_error(ec.value()));
            pipe->first.release();
            return {};
        }
        auto null_device = open_null_device(O_WRONLY);
        if (!null_device) return fail(null_device.error());
        child_end = std::move(*null_device);
        return {};
    };
    if (auto ok = bind_output(options.stdout_mode, child.stdout_, child_streams[1]); !ok) {
        return fail(ok.error());
    }
    if (auto ok = bind_output(options.stderr_mode, child.stderr_, child_streams[2]); !ok) {
        return fail(ok.error());
    }

    // posix_spawn starts the child without copying this process's address
    // space (a fork would, and then fault on every page either side writes
    // before the exec). In the child, before the exec: a process group of
    // its own, so one kill reaches everything it starts; default signal
    // dispositions and an empty mask; its streams on 0, 1 and 2; the
    // working folder; no other descriptor. A failure of any step, or of the
    // exec, comes back as the error number.
    SpawnPlan plan;
    sigset_t defaults, none;
    ::sigemptyset(&defaults);
    for (int sig : kDefaultSignals) ::sigaddset(&defaults, sig);
    ::sigemptyset(&none);
    ::posix_spawnattr_setflags(
        &plan.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    ::posix_spawnattr_setpgroup(&plan.attr, 0);
    ::posix_spawnattr_setsigdefault(&plan.attr, &defaults);
    ::posix_spawnattr_setsigmask(&plan.attr, &none);
    int rc = 0;
    for (int target = 0; target < 3 && rc == 0; ++target) {
        rc = ::posix_spawn_file_actions_adddup2(&plan.actions, child_streams[target].get(), target);
    }
    // The descriptor that marks the child's descendants, when asked for: the
    // write end of a pipe of its own, on 3 in the child. Its inode tells the
    // tree's members apart; this process keeps neither end.
    UniqueFd marker;
    uint64_t marker_pipe = 0;
    if (options.mark_with_descriptor) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return fail(system_error(errno));
        UniqueFd read_end(ends[0]), write_end(ends[1]);
        // Above the descriptor it goes to, so the copy clears close-on-exec.
        marker = UniqueFd(::fcntl(write_end.get(), F_DUPFD_CLOEXEC, kMarkerFd + 1));
        if (marker.get() < 0) return fail(system_error(errno));
        struct stat st {};
        if (::fstat(marker.get(), &st) != 0) return fail(system_error(errno));
        marker_pipe = static_cast<uint64_t>(st.st_ino);
    }
    if (rc == 0 && !options.working_dir.empty()) {
        rc = ::posix_spawn_file_actions_addchdir_np(&plan.actions, options.working_dir.c_str());
    }
    if (rc == 0 && marker.get() >= 0) {
        rc = ::posix_spawn_file_actions_adddup2(&plan.actions, marker.get(), kMarkerFd);
    }
    // The supervisor's record pipe: the write end on its own number in the
    // supervisor, the read end kept here.
    UniqueFd status_read, status_write;
    if (contained) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return fail(system_error(errno));
        status_read = UniqueFd(ends[0]);
        UniqueFd write_end(ends[1]);
        status_write = UniqueFd(::fcntl(write_end.get(), F_DUPFD_CLOEXEC, kSupervisorStatusFd + 1));
        if (status_write.get() < 0) return fail(system_error(errno));
        if (rc == 0 && marker.get() < 0) {
            rc = ::posix_spawn_file_actions_addclose(&plan.actions, kMarkerFd);
        }
        if (rc == 0) {
            rc = ::posix_spawn_file_actions_adddup2(&plan.actions, status_write.get(),
                                                    kSupervisorStatusFd);
        }
    }
    if (rc == 0) {
        rc = ::posix_spawn_file_actions_addclosefrom_np(&plan.actions,
                                                        contained ? kSupervisorStatusFd + 1
                                                        : marker.get() >= 0 ? kMarkerFd + 1
                                                                            : STDERR_FILENO + 1);
    }
    if (rc != 0) return fail(system_error(rc));

    pid_t pid = -1;
    start_owned_child([&] {
        // The supervisor ends everything by itself when its starter ends.
        if (options.end_with_parent && !contained) {
            rc = fork_exec(&pid, program_text, child_streams, marker.get(), options.working_dir,
                           argv.data(), env_ptrs.data());
        } else {
            rc = ::posix_spawn(&pid, program_text.c_str(), &plan.actions, &plan.attr, argv.data(),
                               env_ptrs.data());
        }
        return rc == 0 ? pid : -1;
    });
    if (rc != 0) return fail(system_error(rc));
    child.pid_ = pid;
    child.shared_ = std::make_shared<SharedProcessTree>(ProcessTree{.root = pid,
                                                                    .group = pid,
                                                                    .marker = marker_text,
                                                                    .pipe = marker_pipe,
                                                                    .root_supervises = contained});
    if (contained) {
        // The supervisor's first record says whether the child started; the
        // pipe ends early only when the supervisor itself failed.
        status_write = UniqueFd();
        std::optional<SupervisorRecord> first = read_record_blocking(status_read.get());
        if (!first || first->kind != kSupervisorStarted) {
            child.wait_started();
            return fail(
                system_error(first && first->kind == kSupervisorFailed ? first->value : EIO));
        }
        // From here a failure drops `child`, which ends the supervisor.
        if (::fcntl(status_read.get(), F_SETFL, O_NONBLOCK) != 0) {
            return fail(system_error(errno));
        }
        boost::system::error_code ec;
        child.status_.assign(status_read.get(), ec);
        if (ec) return fail(system_error(ec.value()));
        status_read.release();
        child.contained_ = true;
    }

    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid_, 0));
    if (pidfd < 0) {
        int errnum = errno;
        return fail(system_error(errnum));  // the child is killed with `child`
    }
    boost::system::error_code ec;
    child.pidfd_.assign(pidfd, ec);
    if (ec) {
        ::close(pidfd);
        return fail(system_error(ec.value()));
    }
    return child;
}

void ChildProcess::kill_tree() {
    if (pid_ <= 0 || !shared_) return;
    std::shared_ptr<SharedProcessTree> trees[] = {shared_};
    SharedProcessTree::end_all(trees);
}

ProcessTree ChildProcess::tree() const {
    if (pid_ <= 0 || !shared_) return {};
    return shared_->snapshot();
}

bool ChildProcess::reap_started() {
    if (started_exit_) return true;
    pid_t res = 0;
    int status = 0;
    auto reap = [&] {
        res = ::waitpid(pid_, &status, WNOHANG);
        return res != 0;
    };
    if (!(shared_ ? shared_->reap_root(reap) : reap())) return false;
    // A failed wait: it cannot be waited for (already reaped elsewhere).
    started_exit_ = res == pid_ ? child_exit_from_status(status) : ChildExit{};
    release_owned_child(pid_);
    reap_orphans();
    return true;
}

void ChildProcess::wait_started() {
    if (started_exit_ || pid_ <= 0) return;
    // Wait for the end without reaping, then reap as `reap_started` does, so
    // an ending on another thread never meets a reused id.
    siginfo_t info{};
    int res;
    do {
        res = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    } while (res < 0 && errno == EINTR);
    if (res < 0) {
        started_exit_ = ChildExit{};
        release_owned_child(pid_);
        return;
    }
    while (!reap_started()) {}
}

bool ChildProcess::read_supervisor_record() {
    if (!status_.is_open()) return false;
    SupervisorRecord record{};
    ssize_t n;
    do {
        n = ::read(status_.native_handle(), &record, sizeof record);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof record) && record.kind == kSupervisorExited) {
        exit_ = child_exit_from_status(record.value);
        return true;
    }
    if (n != 0) return false;  // nothing yet
    // The supervisor ended without telling the child's exit (it was killed):
    // its own end stands for the child's.
    wait_started();
    exit_ = started_exit_;
    return true;
}

bool ChildProcess::try_reap() {
    if (exit_) return true;
    if (contained_) return read_supervisor_record();
    if (!reap_started()) return false;
    exit_ = started_exit_;
    return true;
}

ChildExit ChildProcess::wait() {
    if (exit_) return *exit_;
    if (pid_ <= 0) return ChildExit{};
    if (!contained_) {
        wait_started();
        exit_ = started_exit_;
        return *exit_;
    }
    while (!try_reap()) {
        pollfd item{.fd = status_.native_handle(), .events = POLLIN, .revents = 0};
        (void)::poll(&item, 1, -1);
    }
    return *exit_;
}

void ChildProcess::detach() {
    if (pid_ > 0 && !started_exit_) release_owned_child(pid_);
    boost::system::error_code ignored;
    pidfd_.close(ignored);
    status_.close(ignored);
    pid_ = -1;
}

std::string enriched_path(const std::optional<std::string>& home,
                          const std::optional<std::string>& inherited) {
    std::string out = "/usr/local/bin";
    if (home && !home->empty()) {
        std::filesystem::path base(*home);
        for (const char* sub : {".local/bin", ".npm-global/bin", ".cargo/bin"}) {
            out += ":";
            out += (base / sub).string();
        }
    }
    if (inherited && !inherited->empty()) {
        out += ":";
        out += *inherited;
    }
    return out;
}

std::string enriched_path() {
    return enriched_path(env_value("HOME"), env_value("PATH"));
}

std::string user_shell(const std::optional<std::string>& shell_env,
                       const std::optional<std::string>& passwd_shell) {
    if (shell_env && !shell_env->empty() && is_valid_utf8(*shell_env)) return *shell_env;
    if (passwd_shell && !passwd_shell->empty()) return *passwd_shell;
    return "/bin/sh";
}

std::string user_shell() {
    std::optional<std::string> from_passwd;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_shell != nullptr) {
        from_passwd = std::string(found->pw_shell);
    }
    return user_shell(env_value("SHELL"), from_passwd);
}

std::optional<std::filesystem::path> find_program(const std::string& name,
                                                  const std::string& search_path) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) return std::filesystem::path(name);
    std::string_view rest(search_path);
    while (true) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        std::filesystem::path candidate =
            dir.empty() ? std::filesystem::path(name) : std::filesystem::path(dir) / name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return dir.empty() ? std::filesystem::absolute(candidate) : candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

}  // namespace ombrix::core
