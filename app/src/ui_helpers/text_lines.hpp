#pragma once

#include <cstddef>
#include <string_view>

namespace ombrix::app {

// Lines are the pieces between line feeds, each without its line feed and
// without a carriage return right before it; a final line feed starts no
// further line. Calls `fn(line, start_offset)` for each.
template <typename Fn>
void for_each_text_line(std::string_view text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        size_t content_end = end > start && text[end - 1] == '\r' ? end - 1 : end;
        fn(text.substr(start, content_end - start), start);
        if (lf == std::string_view::npos) return;
        start = lf + 1;
    }
}

inline size_t count_text_lines(std::string_view text) {
    size_t n = 0;
    for_each_text_line(text, [&](std::string_view, size_t) { ++n; });
    return n;
}

}  // namespace ombrix::app
