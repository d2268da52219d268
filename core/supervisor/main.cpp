// ombrix-supervisor: runs one command as its child and is the child
// subreaper of that command's tree only, so whatever the command leaves
// behind (background jobs, processes that left its session and cleared
// their environment and descriptors) is adopted here and can always be
// ended.
//
// usage: ombrix-supervisor STATUS_FD PARENT_PID PROGRAM [ARGS...]
//
// The command gets this process's environment, working folder and
// descriptors 0 to 3 (3 when open); the supervisor keeps none of them
// open, so the command's output ends when the command's own processes
// close it. On STATUS_FD it writes fixed-size records (see `Record`):
// first `Started` with the command's id, or `Failed` with the error number
// of a command that could not be executed (the supervisor then exits with
// 127); later `Exited` with the command's wait status. It stays until every
// process it adopted has ended, then exits with 0. A SIGTERM, SIGHUP or
// SIGINT, or the end of the thread that started it (or of PARENT_PID), makes
// it kill everything it supervises and exit.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One record on the status descriptor; the caller reads the same layout.
struct Record {
    int32_t kind;   // 1 Started, 2 Failed, 3 Exited
    int32_t value;  // the command's id, the error number, the wait status
};

constexpr int32_t kStarted = 1;
constexpr int32_t kFailed = 2;
constexpr int32_t kExited = 3;

// The descriptors the command inherits: its streams and the marker on 3.
constexpr int kLastInherited = 3;

int g_status_fd = -1;

void send(int32_t kind, int32_t value) {
    Record record{kind, value};
    ssize_t n;
    do {
        n = ::write(g_status_fd, &record, sizeof record);
    } while (n < 0 && errno == EINTR);
}

// The processes whose parent is this one: the children file of its only
// thread when the kernel has one, else a scan of the process table.
std::vector<pid_t> own_children() {
    std::vector<pid_t> out;
    const pid_t self = ::getpid();
    const std::string path = "/proc/self/task/" + std::to_string(self) + "/children";
    if (FILE* file = std::fopen(path.c_str(), "re")) {
        long pid = 0;
        while (std::fscanf(file, "%ld", &pid) == 1) out.push_back(static_cast<pid_t>(pid));
        std::fclose(file);
        return out;
    }
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) return out;
    while (const dirent* item = ::readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        const std::string stat_path = std::string("/proc/") + item->d_name + "/stat";
        FILE* file = std::fopen(stat_path.c_str(), "re");
        if (file == nullptr) continue;
        char line[512];
        size_t n = std::fread(line, 1, sizeof line - 1, file);
        std::fclose(file);
        line[n] = '\0';
        const char* close = std::strrchr(line, ')');
        char state = 0;
        long parent = 0;
        if (close != nullptr && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 &&
            parent == self) {
            out.push_back(static_cast<pid_t>(pid));
        }
    }
    ::closedir(dir);
    return out;
}

// The command, and whether its end was reported.
pid_t g_command = -1;
bool g_command_ended = false;

// Reaps `pid` with `status`; the command's end is reported.
void reaped(pid_t pid, int status) {
    if (pid == g_command && !g_command_ended) {
        g_command_ended = true;
        send(kExited, status);
    }
}

// Kills every process of the tree: each child, and each process adopted
// when its parent dies, until none is left.
[[noreturn]] void end_everything() {
    while (true) {
        for (pid_t pid : own_children()) ::kill(pid, SIGKILL);
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid > 0) reaped(pid, status);
        if (pid < 0 && errno == ECHILD) break;
    }
    ::_exit(0);
}

// In the forked child: the command, with default signals and only the
// inherited descriptors. Reports an exec failure on `report`.
[[noreturn]] void run_command(char** argv, int report) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        // Best effort: the supervisor ends everything it adopts anyway.
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &default_action, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv, environ);
    int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: ombrix-supervisor STATUS_FD PARENT_PID PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    g_status_fd = std::atoi(argv[1]);
    const pid_t parent = static_cast<pid_t>(std::atol(argv[2]));
    if (g_status_fd <= kLastInherited || ::fcntl(g_status_fd, F_SETFD, FD_CLOEXEC) != 0) {
        return 2;
    }

    sigset_t handled;
    ::sigemptyset(&handled);
    for (int sig : {SIGCHLD, SIGTERM, SIGHUP, SIGINT}) ::sigaddset(&handled, sig);
    ::sigprocmask(SIG_BLOCK, &handled, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);

    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        send(kFailed, errno);
        return 127;
    }
    // The starter may have gone before the signal was armed.
    if (::getppid() != parent) {
        send(kFailed, ESRCH);
        return 127;
    }

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        send(kFailed, errno);
        return 127;
    }
    const pid_t command = ::fork();
    g_command = command;
    if (command < 0) {
        send(kFailed, errno);
        return 127;
    }
    if (command == 0) run_command(argv + 3, report[1]);
    ::close(report[1]);
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        ::waitpid(command, &status, 0);
        send(kFailed, error);
        return 127;
    }
    send(kStarted, command);

    // Nothing of the command's is kept open here.
    int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= kLastInherited; ++fd) {
        if (fd <= STDERR_FILENO && null_device >= 0) {
            ::dup2(null_device, fd);
        } else {
            ::close(fd);
        }
    }
    if (null_device > STDERR_FILENO) ::close(null_device);

    while (true) {
        siginfo_t info{};
        int sig = ::sigwaitinfo(&handled, &info);
        if (sig < 0) continue;
        if (sig != SIGCHLD) end_everything();
        while (true) {
            int status = 0;
            pid_t pid = ::waitpid(-1, &status, WNOHANG);
            if (pid == 0) break;
            if (pid < 0) {
                if (errno == EINTR) continue;
                if (g_command_ended) return 0;  // nothing left
                break;
            }
            reaped(pid, status);
        }
        if (::getppid() != parent) end_everything();
    }
}
