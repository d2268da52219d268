#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

// Splits at every line feed; n line feeds give n + 1 lines (the last one
// possibly empty). Carriage returns stay part of their line.
std::vector<std::string_view> split_lines(std::string_view text);

template <typename Lines>
std::string join_lines(const Lines& lines) {
    std::string out;
    bool first = true;
    for (const auto& line : lines) {
        if (!first) out.push_back('\n');
        first = false;
        out.append(line);
    }
    return out;
}

// The run of blanks and tabs at the start of a line.
std::string_view blank_indent(std::string_view line);

}  // namespace ombrix::app
