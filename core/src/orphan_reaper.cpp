#include "ombrix/core/orphan_reaper.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "ombrix/core/process_tree.hpp"

namespace ombrix::core {

namespace orphan_reaper_detail {

// The write end of the wake-up pipe, -1 while no reaper exists; read by the
// signal handler, so a lock-free atomic. The pipe itself is made once and
// kept for the process's life: a handler running on another thread as a
// reaper goes may still write to it.
std::atomic<int> g_wake_fd{-1};
int g_pipe[2] = {-1, -1};
// The disposition found when the reaper was installed; the handler passes
// each signal on to it. Written before the handler is installed, read-only
// while it is.
struct sigaction g_previous {};

bool previous_is_function() {
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) return g_previous.sa_sigaction != nullptr;
    return g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN;
}

void on_child_signal(int sig, siginfo_t* info, void* context) {
    const int saved = errno;
    int fd = g_wake_fd.load(std::memory_order_acquire);
    if (fd >= 0) {
        const char byte = 1;
        (void)!::write(fd, &byte, 1);  // a full pipe already holds a wake-up
    }
    errno = saved;
    if (previous_is_function()) {
        if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
            g_previous.sa_sigaction(sig, info, context);
        } else {
            g_previous.sa_handler(sig);
        }
    }
}

}  // namespace orphan_reaper_detail

class OrphanReaper::Impl {
public:
    Impl(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}

    ~Impl() {
        stopping_.store(true);
        const char byte = 0;
        (void)!::write(write_fd_, &byte, 1);
        if (thread_.joinable()) thread_.join();
    }

    void run() {
        thread_ = std::thread([this] { loop(); });
    }

private:
    void loop() {
        // An orphan may have ended before the handler was installed.
        reap_orphans();
        char buffer[256];
        while (!stopping_.load()) {
            pollfd item{.fd = read_fd_, .events = POLLIN, .revents = 0};
            if (::poll(&item, 1, -1) < 0 && errno != EINTR) break;
            // Every wake-up that came meanwhile is served by one pass.
            while (::read(read_fd_, buffer, sizeof buffer) > 0) {}
            if (stopping_.load()) break;
            reap_orphans();
        }
    }

    int read_fd_;
    int write_fd_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

OrphanReaper::OrphanReaper(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<OrphanReaper>> OrphanReaper::start() {
    using namespace orphan_reaper_detail;
    if (g_wake_fd.load() >= 0) return fail(Error::from_errno(EBUSY));
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return fail(Error::from_errno(errno));
    }
    auto impl = std::make_unique<Impl>(g_pipe[0], g_pipe[1]);
    struct sigaction previous {};
    if (::sigaction(SIGCHLD, nullptr, &previous) != 0) return fail(Error::from_errno(errno));
    g_previous = previous;
    g_wake_fd.store(g_pipe[1], std::memory_order_release);
    struct sigaction action {};
    action.sa_sigaction = on_child_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    if (::sigaction(SIGCHLD, &action, nullptr) != 0) {
        int error = errno;
        g_wake_fd.store(-1);
        return fail(Error::from_errno(error));
    }
    impl->run();
    return std::unique_ptr<OrphanReaper>(new OrphanReaper(std::move(impl)));
}

OrphanReaper::~OrphanReaper() {
    using namespace orphan_reaper_detail;
    ::sigaction(SIGCHLD, &g_previous, nullptr);
    g_wake_fd.store(-1, std::memory_order_release);
    impl_.reset();
}

}  // namespace ombrix::core
