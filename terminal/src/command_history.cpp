/*
 * Keeps submitted commands in a bounded deque and steps through them by index. While set, the
 * cursor points at an existing entry: older and newer move it within bounds, and record clears it
 * before changing the deque, so dropping the front cannot leave it stale.
 */
#include "ombrix/terminal/command_history.hpp"

#include <algorithm>
#include <utility>

#include "ombrix/core/unicode.hpp"

namespace ombrix::terminal {

CommandHistory::CommandHistory(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

void CommandHistory::record(std::string_view command) {
    cursor_.reset();
    draft_.clear();
    std::string_view trimmed = core::trim(command);
    if (trimmed.empty()) return;
    // Compares with the newest entry alone: after "a", "b", another "a" is stored again.
    if (!entries_.empty() && entries_.back() == trimmed) return;
    entries_.emplace_back(trimmed);
    while (entries_.size() > capacity_) entries_.pop_front();
}

std::optional<std::string> CommandHistory::older(std::string_view current) {
    if (entries_.empty()) return std::nullopt;
    if (!cursor_) {
        draft_ = std::string(current);
        cursor_ = entries_.size() - 1;
    } else if (*cursor_ == 0) {
        return std::nullopt;
    } else {
        --*cursor_;
    }
    return entries_[*cursor_];
}

std::optional<std::string> CommandHistory::newer() {
    if (!cursor_) return std::nullopt;
    if (*cursor_ + 1 < entries_.size()) {
        ++*cursor_;
        return entries_[*cursor_];
    }
    cursor_.reset();
    return std::exchange(draft_, std::string());
}

}  // namespace ombrix::terminal
