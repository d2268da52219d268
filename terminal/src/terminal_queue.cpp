#include "ombrix/terminal/terminal_queue.hpp"

#include <algorithm>

#include "ombrix/terminal/terminal_state.hpp"

namespace ombrix::terminal {

TerminalQueue::TerminalQueue() : line_limit_(kMaxLogLines) {}

void TerminalQueue::append(TerminalMsg&& message) {
    if (auto* dropped = std::get_if<msg::LinesDropped>(&message); dropped && !pending_.empty()) {
        if (auto* last = std::get_if<msg::LinesDropped>(&pending_.back())) {
            last->count += dropped->count;
            return;
        }
    }
    if (std::holds_alternative<msg::Line>(message)) ++pending_lines_;
    if (std::holds_alternative<msg::Exited>(message) ||
        std::holds_alternative<msg::Killed>(message)) {
        ++pending_notices_;
    }
    pending_.push_back(std::move(message));
}

void TerminalQueue::drop_excess_lines() {
    while (pending_lines_ > line_limit_ + pending_notices_) {
        // The oldest line sits right behind the markers and notices at the
        // front; turn it into a marker, merged with one just before it.
        size_t i = 0;
        while (!std::holds_alternative<msg::Line>(pending_[i])) ++i;
        --pending_lines_;
        if (i > 0) {
            if (auto* before = std::get_if<msg::LinesDropped>(&pending_[i - 1])) {
                ++before->count;
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        pending_[i] = msg::LinesDropped{1};
    }
}

void TerminalQueue::push(TerminalMsg message) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) wake = wakeup_;
        append(std::move(message));
        drop_excess_lines();
    }
    pushed_.notify_all();
    if (wake) wake();
}

void TerminalQueue::push_lines(std::vector<msg::Line>&& lines) {
    if (lines.empty()) return;
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) wake = wakeup_;
        // Lines of the batch past the limit would go at once: count them
        // without queueing them. The older pending lines go first below.
        const size_t limit = line_limit_ + pending_notices_;
        size_t skip = lines.size() > limit ? lines.size() - limit : 0;
        if (skip > 0) {
            auto* last =
                pending_.empty() ? nullptr : std::get_if<msg::LinesDropped>(&pending_.back());
            if (last != nullptr) {
                last->count += skip;
            } else {
                pending_.push_back(msg::LinesDropped{skip});
            }
        }
        for (size_t i = skip; i < lines.size(); ++i) append(std::move(lines[i]));
        drop_excess_lines();
    }
    pushed_.notify_all();
    if (wake) wake();
}

std::deque<TerminalMsg> TerminalQueue::drain() {
    std::deque<TerminalMsg> taken;
    std::lock_guard lock(mutex_);
    taken.swap(pending_);
    pending_lines_ = 0;
    pending_notices_ = 0;
    return taken;
}

bool TerminalQueue::wait_for_message(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return pushed_.wait_for(lock, timeout, [&] { return !pending_.empty(); });
}

void TerminalQueue::set_line_limit(size_t limit) {
    std::lock_guard lock(mutex_);
    line_limit_ = std::max(limit, kMaxLogLines);
}

size_t TerminalQueue::line_limit() const {
    std::lock_guard lock(mutex_);
    return line_limit_ + pending_notices_;
}

void TerminalQueue::set_wakeup(std::function<void()> wakeup) {
    std::lock_guard lock(mutex_);
    wakeup_ = std::move(wakeup);
}

}  // namespace ombrix::terminal
