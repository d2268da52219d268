/*
 * Measures the run of backticks at the start of a line, after its indent, to recognise an opening
 * fence, match its closing line, or choose a fence longer than any inside given code.
 */
#include "ombrix/markdown/code_fence.hpp"

#include <algorithm>

namespace ombrix::markdown {

namespace {

std::string_view skip_indent(std::string_view line) {
    size_t i = line.find_first_not_of(" \t");
    return i == std::string_view::npos ? std::string_view() : line.substr(i);
}

size_t backtick_run(std::string_view text) {
    size_t n = text.find_first_not_of('`');
    // npos means the text is empty or all backticks; its size is the run in both cases.
    return n == std::string_view::npos ? text.size() : n;
}

}  // namespace

bool CodeFence::closed_by(std::string_view line) const {
    return backtick_run(skip_indent(line)) >= length;
}

std::optional<CodeFence> CodeFence::opened_by(std::string_view line) {
    std::string_view rest = skip_indent(line);
    size_t run = backtick_run(rest);
    if (run < 3) return std::nullopt;
    return CodeFence{run, rest.substr(run)};
}

size_t fence_length_for(std::string_view code) {
    size_t longest = 0;
    size_t start = 0;
    while (start <= code.size()) {
        size_t end = code.find('\n', start);
        if (end == std::string_view::npos) end = code.size();
        longest = std::max(longest, backtick_run(skip_indent(code.substr(start, end - start))));
        start = end + 1;
    }
    // A line starting with four backticks gives a fence of five; code without any gives 0 + 1,
    // raised to 3.
    return std::max<size_t>(3, longest + 1);
}

}  // namespace ombrix::markdown
