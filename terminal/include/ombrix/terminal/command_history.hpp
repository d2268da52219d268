#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::terminal {

// The commands submitted at the terminal's prompt, newest last, and the
// place while the user steps through them with Up and Down.
//
// Stepping starts at the newest entry; the text the prompt held when it
// started is kept as the draft and comes back when Down steps past the
// newest entry. Recording a command ends the stepping.
class CommandHistory {
public:
    // Keeps at most `capacity` entries (at least 1); the oldest go first.
    explicit CommandHistory(size_t capacity = 500);

    // Records a submitted command: white space around it is trimmed; blank
    // input and a repeat of the newest entry add nothing. Ends the stepping.
    void record(std::string_view command);

    // Up: the entry before the current one (the newest when not stepping),
    // keeping `current` as the draft on the first step; none when there is
    // no older entry (the prompt then keeps its text).
    std::optional<std::string> older(std::string_view current);

    // Down: the entry after the current one, or the draft once past the
    // newest (which ends the stepping); none when not stepping.
    std::optional<std::string> newer();

    const std::deque<std::string>& entries() const { return entries_; }
    // The entry shown while stepping; none otherwise.
    std::optional<size_t> cursor() const { return cursor_; }

private:
    size_t capacity_;
    std::deque<std::string> entries_;
    std::optional<size_t> cursor_;
    std::string draft_;
};

}  // namespace ombrix::terminal
