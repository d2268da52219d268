#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "ombrix/terminal/terminal_msg.hpp"

namespace ombrix::terminal {

// The runner's messages on their way to the window: pushed from the runner
// thread, drained by the window once per frame. Thread-safe.
//
// While the window lags, the queue keeps at most `line_limit()` pending
// output lines (one more per pending exit or kill notice, as each notice
// lengthens the log): pushing more lets the oldest pending line go (counted
// in a `msg::LinesDropped`). As long as the limit is at least what the log keeps,
// a dropped line would have been trimmed from the log anyway, so the log
// comes out the same, and memory stays bounded however fast a child writes.
class TerminalQueue {
public:
    // Default limit: the log's 1,500 lines.
    TerminalQueue();

    // Appends one message.
    void push(TerminalMsg message);

    // Appends output lines in order (one lock for the lot).
    void push_lines(std::vector<msg::Line>&& lines);

    // Takes every pending message, oldest first.
    std::deque<TerminalMsg> drain();

    // Blocks until a message is pending or `timeout` has passed; whether one
    // is pending. For programs that drive a window by hand (tests,
    // benchmarks); the window itself never blocks on the queue.
    bool wait_for_message(std::chrono::milliseconds timeout);

    // How many output lines may wait; values below 1,500 count as 1,500.
    void set_line_limit(size_t limit);
    // The limit in force now (pending notices included): a reader may skip
    // lines beyond it that would be dropped anyway, pushing a
    // msg::LinesDropped instead.
    size_t line_limit() const;

    // Called (on the pushing thread, outside the lock) whenever a push finds
    // the queue empty, so the window can schedule a frame. Set it before
    // commands run.
    void set_wakeup(std::function<void()> wakeup);

private:
    // Both called with `mutex_` held.
    void drop_excess_lines();
    void append(TerminalMsg&& message);

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable pushed_;
    std::deque<TerminalMsg> pending_;
    size_t pending_lines_ = 0;
    // Exit and kill notices waiting: each may add a log line, which lets one
    // more output line survive the trim.
    size_t pending_notices_ = 0;
    size_t line_limit_;
    std::function<void()> wakeup_;
};

}  // namespace ombrix::terminal
