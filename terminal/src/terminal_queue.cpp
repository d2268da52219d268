#include "ombrix/terminal/terminal_queue.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "ombrix/terminal/terminal_state.hpp"

namespace ombrix::terminal {

namespace {

// Counts `count` let-go lines at the end of `messages`, merged with a marker
// already there.
void add_dropped(std::vector<TerminalMsg>& messages, size_t count) {
    if (!messages.empty()) {
        if (auto* last = std::get_if<msg::LinesDropped>(&messages.back())) {
            last->count += count;
            return;
        }
    }
    messages.push_back(msg::LinesDropped{count});
}

}  // namespace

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
    const size_t limit = line_limit_ + pending_notices_;
    if (pending_lines_ <= limit) return;
    size_t excess = pending_lines_ - limit;
    pending_lines_ = limit;
    // The oldest lines sit at the front between markers and notices: one
    // pass over that stretch keeps its other messages in order, each run of
    // let-go lines becoming one marker (merged with markers around it), and
    // erases the stretch at once rather than line by line.
    std::vector<TerminalMsg> kept;
    size_t end = 0;
    for (; excess > 0; ++end) {
        TerminalMsg& message = pending_[end];
        if (std::holds_alternative<msg::Line>(message)) {
            --excess;
            add_dropped(kept, 1);
        } else if (auto* dropped = std::get_if<msg::LinesDropped>(&message)) {
            add_dropped(kept, dropped->count);
        } else {
            kept.push_back(std::move(message));
        }
    }
    // A marker right after the stretch joins the last kept one.
    if (end < pending_.size() && !kept.empty()) {
        auto* next = std::get_if<msg::LinesDropped>(&pending_[end]);
        auto* last = std::get_if<msg::LinesDropped>(&kept.back());
        if (next != nullptr && last != nullptr) {
            last->count += next->count;
            ++end;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
    pending_.insert(pending_.begin(), std::make_move_iterator(kept.begin()),
                    std::make_move_iterator(kept.end()));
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
    // The batch becomes messages before the lock is taken, and what the push
    // lets go is freed after it is released, so the window's drain waits for
    // a few moves at most. Lines of the batch past the limit would go at
    // once: they are only counted.
    const size_t snapshot_limit = line_limit();
    const size_t skip = lines.size() > snapshot_limit ? lines.size() - snapshot_limit : 0;
    const size_t incoming_lines = lines.size() - skip;
    std::deque<TerminalMsg> incoming;
    if (skip > 0) incoming.push_back(msg::LinesDropped{skip});
    for (size_t i = skip; i < lines.size(); ++i) incoming.push_back(std::move(lines[i]));
    std::deque<TerminalMsg> let_go;  // freed once the lock is released
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) wake = wakeup_;
        if (incoming_lines >= line_limit_ + pending_notices_) {
            // The batch alone fills the queue: every pending line goes, and
            // the other pending messages stay ahead of the batch.
            let_go.swap(pending_);
            std::vector<TerminalMsg> head;
            for (TerminalMsg& message : let_go) {
                if (std::holds_alternative<msg::Line>(message)) {
                    add_dropped(head, 1);
                } else if (auto* dropped = std::get_if<msg::LinesDropped>(&message)) {
                    add_dropped(head, dropped->count);
                } else {
                    head.push_back(std::move(message));
                }
            }
            if (skip > 0 && !head.empty() &&
                std::holds_alternative<msg::LinesDropped>(head.back())) {
                std::get<msg::LinesDropped>(incoming.front()).count +=
                    std::get<msg::LinesDropped>(head.back()).count;
                head.pop_back();
            }
            pending_.swap(incoming);
            pending_.insert(pending_.begin(), std::make_move_iterator(head.begin()),
                            std::make_move_iterator(head.end()));
            pending_lines_ = incoming_lines;
        } else {
            for (TerminalMsg& message : incoming) append(std::move(message));
        }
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
