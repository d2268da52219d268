/*
 * Reads a free-text status as one of a few known words and derives from it a sort rank, the next
 * status in the cycle and a badge. The three public functions trim their input and share classify,
 * so case and outer white space make no difference to the word recognised.
 */
#include "ombrix/bases/base_status.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::bases {

namespace {

enum class StatusWord : uint8_t { Todo, Doing, InProgress, Done, Empty, Custom };

StatusWord classify(std::string_view trimmed) {
    if (trimmed.empty()) return StatusWord::Empty;
    // Every word of the vocabulary is ASCII and at most 11 bytes; a longer
    // status cannot be one, so it needs no case mapping.
    if (trimmed.size() > 11) return StatusWord::Custom;
    std::string lower = core::to_lower(trimmed);
    if (lower == "todo") return StatusWord::Todo;
    if (lower == "doing") return StatusWord::Doing;
    if (lower == "in_progress" || lower == "in-progress") return StatusWord::InProgress;
    if (lower == "done") return StatusWord::Done;
    return StatusWord::Custom;
}

}  // namespace

uint8_t status_sort_rank(std::string_view status) {
    switch (classify(core::trim(status))) {
        case StatusWord::Todo:
            return 0;
        case StatusWord::Doing:
        case StatusWord::InProgress:
            return 1;
        case StatusWord::Done:
            return 2;
        case StatusWord::Empty:
            return 3;
        case StatusWord::Custom:
            return 4;
    }
    return 4;
}

std::string_view next_status_cycle(std::string_view status) {
    switch (classify(core::trim(status))) {
        case StatusWord::Todo:
            return "doing";
        case StatusWord::Doing:
            return "done";
        default:
            return "todo";
    }
}

StatusBadge status_badge_style(std::string_view status) {
    std::string_view trimmed = core::trim(status);
    switch (classify(trimmed)) {
        case StatusWord::Todo:
            return {"📝 todo", 0xf9e2af};
        case StatusWord::Doing:
            return {"🚧 doing", 0x89b4fa};
        case StatusWord::Done:
            return {"✅ done", 0xa6e3a1};
        case StatusWord::Empty:
            return {"○ 未设置", 0x6c7086};
        case StatusWord::InProgress:
        case StatusWord::Custom:
            // Shows the status in the user's own spelling, without outer white space.
            return {std::string(trimmed), 0xcba6f7};
    }
    return {std::string(trimmed), 0xcba6f7};
}

}  // namespace ombrix::bases
