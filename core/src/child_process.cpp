#include "ombrix/core/child_process.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
// Boost 1.81's Process v2 names boost::optional, boost::io::quoted and
// Boost's type traits without including them when built on std::filesystem.
#include <boost/io/quoted.hpp>
#include <boost/optional.hpp>
#include <boost/type_traits.hpp>
#include <boost/process/v2.hpp>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ombrix/core/unicode.hpp"

extern char** environ;

namespace ombrix::core {

namespace bp = boost::process::v2;
namespace asio = boost::asio;

namespace {

// Runs in the forked child just before exec (async-signal-safe calls only):
// a process group of its own, so one kill reaches everything the child
// starts, and the signal dispositions a fresh program expects.
struct ChildSetup {
    boost::system::error_code on_exec_setup(bp::posix::default_launcher&,
                                            const bp::filesystem::path&, const char* const*) {
        if (::setpgid(0, 0) != 0) return {errno, boost::system::system_category()};
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigemptyset(&dfl.sa_mask);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) {
            ::sigaction(sig, &dfl, nullptr);
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        return {};
    }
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

// One end of a pipe for the child, or the null device when not piped.
template <typename Binding, typename Pipe>
Binding bind_stream(bool piped, Pipe& pipe) {
    if (piped) return Binding(pipe);
    return Binding(nullptr);
}

Error system_error(int errnum) {
    return Error::from_errno(errnum);
}

}  // namespace

ChildExit child_exit_from_status(int status) {
    if (WIFEXITED(status)) return ChildExit{.code = WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return ChildExit{.signal = WTERMSIG(status)};
    return ChildExit{};
}

ChildProcess::ChildProcess(asio::any_io_executor executor)
    : pidfd_(executor), stdin_(executor), stdout_(executor), stderr_(executor) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_(std::move(other.exit_)),
      pidfd_(std::move(other.pidfd_)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        close_all();
        pid_ = std::exchange(other.pid_, -1);
        exit_ = std::move(other.exit_);
        pidfd_ = std::move(other.pidfd_);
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
    if (pid_ > 0 && !exit_) {
        kill_group();
        wait();
    }
    boost::system::error_code ignored;
    pidfd_.close(ignored);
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
    std::vector<std::string> env_lines = build_environment(options.env);
    std::vector<const char*> env_ptrs;
    env_ptrs.reserve(env_lines.size() + 1);
    for (const auto& line : env_lines) env_ptrs.push_back(line.c_str());
    env_ptrs.push_back(nullptr);

    // The launcher tells the executor's context about the fork; a private
    // context keeps the caller's reactor out of the forked child.
    asio::io_context launch_context;
    bp::posix::default_launcher launcher;
    launcher.env = env_ptrs.data();

    bp::process_stdio stdio{bind_stream<bp::detail::process_input_binding>(
                                options.stdin_mode == ChildInput::Pipe, child.stdin_),
                            bind_stream<bp::detail::process_output_binding>(
                                options.stdout_mode == ChildOutput::Pipe, child.stdout_),
                            bind_stream<bp::detail::process_error_binding>(
                                options.stderr_mode == ChildOutput::Pipe, child.stderr_)};
    for (const auto* binding_ec : {&stdio.in.ec, &stdio.out.ec, &stdio.err.ec}) {
        if (*binding_ec) return fail(system_error(binding_ec->value()));
    }
    // The child's ends are made without close-on-exec; mark them at once so
    // that a program started elsewhere in the meantime cannot inherit them
    // (the child gets its copies through dup2, which clears the flag).
    for (int fd : {stdio.in.fd, stdio.out.fd, stdio.err.fd}) {
        if (fd > STDERR_FILENO) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }

    boost::system::error_code ec;
    std::optional<bp::basic_process<asio::io_context::executor_type>> proc;
    try {
        if (options.working_dir.empty()) {
            proc.emplace(launcher(launch_context.get_executor(), ec, *program, options.args,
                                  ChildSetup{}, stdio));
        } else {
            proc.emplace(launcher(launch_context.get_executor(), ec, *program, options.args,
                                  ChildSetup{}, bp::process_start_dir{options.working_dir}, stdio));
        }
    } catch (const std::exception& e) {
        return fail(Error(e.what()));
    }
    if (ec) {
        int errnum = ec.value();
        return fail(system_error(errnum));
    }
    child.pid_ = proc->id();
    // Our own process handle on the caller's executor; the launcher's goes.
    proc->detach();
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid_, 0));
    if (pidfd < 0) {
        int errnum = errno;
        return fail(system_error(errnum));  // the child is killed with `child`
    }
    child.pidfd_.assign(pidfd, ec);
    if (ec) {
        ::close(pidfd);
        return fail(system_error(ec.value()));
    }
    return child;
}

void ChildProcess::kill_group() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
}

bool ChildProcess::try_reap() {
    if (exit_) return true;
    int status = 0;
    pid_t res = ::waitpid(pid_, &status, WNOHANG);
    if (res == 0) return false;
    if (res == pid_) {
        exit_ = child_exit_from_status(status);
    } else {
        exit_ = ChildExit{};  // cannot be waited for (already reaped elsewhere)
    }
    return true;
}

ChildExit ChildProcess::wait() {
    if (exit_) return *exit_;
    if (pid_ <= 0) return ChildExit{};
    int status = 0;
    pid_t res;
    do {
        res = ::waitpid(pid_, &status, 0);
    } while (res < 0 && errno == EINTR);
    exit_ = res == pid_ ? child_exit_from_status(status) : ChildExit{};
    return *exit_;
}

void ChildProcess::detach() {
    boost::system::error_code ignored;
    pidfd_.close(ignored);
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
