/*
 * Splits a text into line views that share its memory, without the line feed and the carriage
 * returns at each line's end.
 */
#include "ombrix/markdown/lines.hpp"

#include <cstring>

namespace ombrix::markdown {

namespace {

std::string_view drop_trailing_returns(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    const char* data = text.data();
    size_t start = 0;
    // A final line feed adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        const void* hit = std::memchr(data + start, '\n', text.size() - start);
        size_t end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - data) : text.size();
        lines.push_back(drop_trailing_returns(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

}  // namespace ombrix::markdown
