#pragma once

#include <memory>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// Reaps the orphans this process adopts as a child subreaper as soon as they
// end, so none lingers as a zombie until one of the program's own children
// happens to end.
//
// While the object lives, every SIGCHLD this process receives wakes a thread
// of its own that runs `reap_orphans` (children an owner waits for are left
// to their owner). A SIGCHLD handler installed before it is still called.
// At most one may exist at a time; the previous SIGCHLD disposition comes
// back when it goes.
class OrphanReaper {
public:
    // Installs the handler and starts the thread. Fails with the system error
    // (pipe, sigaction), or EBUSY while another reaper exists.
    static Result<std::unique_ptr<OrphanReaper>> start();

    // Restores the previous SIGCHLD disposition and joins the thread.
    ~OrphanReaper();

    OrphanReaper(const OrphanReaper&) = delete;
    OrphanReaper& operator=(const OrphanReaper&) = delete;

    class Impl;

private:
    explicit OrphanReaper(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::core
