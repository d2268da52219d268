#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ombrix/core/process_tree.hpp"

namespace ombrix::agent {

// Every process tree one connection started (the agent and its terminals),
// so the window can end them itself, at once, from its own thread, instead
// of leaving that to a connection thread that may never get to it (the
// program may be about to exit). Thread-safe.
class ConnectionProcesses {
public:
    // Records a tree. Once the connection's processes were ended, a tree
    // added later is ended at once.
    void add(std::shared_ptr<core::SharedProcessTree> tree) {
        std::lock_guard lock(mutex_);
        if (ended_) {
            std::shared_ptr<core::SharedProcessTree> trees[] = {std::move(tree)};
            core::SharedProcessTree::end_all(trees);
            return;
        }
        trees_.push_back(std::move(tree));
    }

    // Ends every tree recorded, now and from now on. Returns once every
    // process was sent SIGKILL; never waits for one to end.
    void end_all() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        core::SharedProcessTree::end_all(trees_);
        trees_.clear();
    }

private:
    std::mutex mutex_;  // guards everything below
    std::vector<std::shared_ptr<core::SharedProcessTree>> trees_;
    bool ended_ = false;
};

}  // namespace ombrix::agent
