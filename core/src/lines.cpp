/*
 * Splits text into lines or pieces and counts lines, collecting views rather than copying the
 * characters.
 */
#include "ombrix/core/lines.hpp"

#include <algorithm>

namespace ombrix::core {

std::vector<std::string_view> split_lines(std::string_view text, LineEnds ends) {
    std::vector<std::string_view> lines;
    auto push = [&](const TextLine& line) { lines.push_back(line.text); };
    // The line-end rule is a template argument, so the runtime value must be turned into a
    // constant here.
    if (ends == LineEnds::LfOrCrLf) {
        for_each_line<LineEnds::LfOrCrLf>(text, push);
    } else {
        for_each_line<LineEnds::LfAfterAnyCrs>(text, push);
    }
    return lines;
}

size_t count_lines(std::string_view text) {
    if (text.empty()) return 0;
    auto feeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    // A final line feed ends a line and opens no new one: "a\nb" and "a\nb\n" both count 2.
    return text.back() == '\n' ? feeds : feeds + 1;
}

std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
    std::vector<std::string_view> pieces;
    for_each_piece_at_line_feeds(text, [&](std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

std::string_view leading_blanks(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(0, i);
}

}  // namespace ombrix::core
