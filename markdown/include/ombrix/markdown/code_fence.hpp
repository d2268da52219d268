#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ombrix::markdown {

// The opening line of a fenced code block: after leading blanks and tabs, a
// run of at least three backticks, then the info string (the language).
struct CodeFence {
    size_t length = 0;      // how many backticks opened the block (>= 3)
    std::string_view info;  // what follows the run, untrimmed

    // True when `line` ends this block: after leading blanks and tabs it
    // begins with a run of at least `length` backticks. A shorter run (three
    // backticks inside a block opened with four) is part of the code, as is
    // a run of another character.
    bool closed_by(std::string_view line) const;

    // The fence that `line` opens, or none when it does not start with three
    // backticks after its leading blanks and tabs.
    static std::optional<CodeFence> opened_by(std::string_view line);
};

// The length of the backtick fence that safely wraps `code`: one more than
// the longest backtick run that begins one of its lines (after leading
// blanks and tabs), and at least three, so no line of the code closes it.
size_t fence_length_for(std::string_view code);

}  // namespace ombrix::markdown
