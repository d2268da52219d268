#include "ombrix/agent/login_launch.hpp"

#include <fmt/format.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/child_process.hpp"

extern char** environ;

namespace ombrix::agent {

namespace {

// Starts `program` with `args` so that it outlives nothing of ours: an
// intermediate child starts it in a session of its own and exits at once,
// so no zombie is left behind. The program is looked up before forking;
// after the fork only async-signal-safe calls are made.
std::expected<void, std::string> spawn_detached(const std::string& program,
                                                const std::vector<std::string>& args) {
    const char* path_env = std::getenv("PATH");
    auto found = core::find_program(program, path_env ? path_env : "");
    if (!found) return std::unexpected(std::string(std::strerror(ENOENT)));
    std::string path = found->string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
    pid_t middle = ::fork();
    if (middle < 0) {
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::unexpected(std::string(std::strerror(error)));
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execve(path.c_str(), argv.data(), environ);
            int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            int error = errno;
            (void)!::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    // The exec closes the pipe; an error number arrives only when it failed.
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error))
        return std::unexpected(std::string(std::strerror(error)));
    return {};
}

}  // namespace

std::expected<void, std::string> open_browser_url(std::string_view link) {
    auto checked = http_link(link);
    if (!checked) return std::unexpected("仅支持打开 http/https 链接");
    auto started = spawn_detached("xdg-open", {*checked});
    if (!started) return std::unexpected(fmt::format("无法拉起浏览器: {}", started.error()));
    return {};
}

std::expected<void, std::string> start_terminal_login(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return std::unexpected("登录命令为空");
    std::vector<std::string> args = {"-e"};
    args.insert(args.end(), argv.begin(), argv.end());
    const char* terminal = std::getenv("TERMINAL");
    std::expected<void, std::string> started = std::unexpected("");
    if (terminal && *terminal) started = spawn_detached(terminal, args);
    if (!started) started = spawn_detached("x-terminal-emulator", args);
    if (!started) return std::unexpected(fmt::format("无法启动终端: {}", started.error()));
    return {};
}

}  // namespace ombrix::agent
