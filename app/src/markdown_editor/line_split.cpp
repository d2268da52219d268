/*
 * Cuts text into lines and measures leading indentation; the results are views into the caller's
 * text and hold only while that text stays alive and unchanged.
 */
#include "markdown_editor/line_split.hpp"

namespace ombrix::app {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        // After a final line feed start equals the text's size, where substr still yields the
        // empty last line.
        start = nl + 1;
    }
}

std::string_view blank_indent(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(0, i);
}

}  // namespace ombrix::app
