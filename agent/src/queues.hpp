#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "ombrix/agent/acp_types.hpp"

namespace ombrix::agent {

// Window → connection thread. Unbounded; sending never blocks. The
// connection thread installs a waker that is called (under the lock) after
// every send and when the sender closes, so its loop can wake up.
//
// `mutex_` guards every member.
class CommandQueue {
public:
    // False when the receiving side has gone ("channel closed").
    bool send(AcpCommand command) {
        std::lock_guard lock(mutex_);
        if (!receiver_open_) return false;
        items_.push_back(std::move(command));
        if (waker_) waker_();
        return true;
    }
    void close_sender() {
        std::lock_guard lock(mutex_);
        sender_open_ = false;
        if (waker_) waker_();
    }

    void set_waker(std::function<void()> waker) {
        std::lock_guard lock(mutex_);
        waker_ = std::move(waker);
    }
    // The next command; nothing when none is queued.
    std::optional<AcpCommand> try_pop() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        AcpCommand command = std::move(items_.front());
        items_.pop_front();
        return command;
    }
    bool has_items() {
        std::lock_guard lock(mutex_);
        return !items_.empty();
    }
    bool sender_closed() {
        std::lock_guard lock(mutex_);
        return !sender_open_;
    }
    // True once the window closed its end and every command was taken.
    bool finished() {
        std::lock_guard lock(mutex_);
        return !sender_open_ && items_.empty();
    }
    // The connection thread has ended: later sends fail, the waker is gone.
    void close_receiver() {
        std::lock_guard lock(mutex_);
        receiver_open_ = false;
        waker_ = nullptr;
        items_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<AcpCommand> items_;
    std::function<void()> waker_;
    bool sender_open_ = true;
    bool receiver_open_ = true;
};

// Connection thread → window. Unbounded; events posted after the window
// dropped its end are discarded. `mutex_` guards every member.
class EventQueue {
public:
    void post(AcpEvent event) {
        std::lock_guard lock(mutex_);
        if (receiver_open_) items_.push_back(std::move(event));
    }
    std::vector<AcpEvent> drain() {
        std::lock_guard lock(mutex_);
        std::vector<AcpEvent> out(std::make_move_iterator(items_.begin()),
                                  std::make_move_iterator(items_.end()));
        items_.clear();
        return out;
    }
    void close_receiver() {
        std::lock_guard lock(mutex_);
        receiver_open_ = false;
        items_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<AcpEvent> items_;
    bool receiver_open_ = true;
};

}  // namespace ombrix::agent
