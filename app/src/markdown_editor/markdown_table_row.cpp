#include <algorithm>

#include "markdown_editor/markdown_table.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// A pipe is escaped when an odd number of backslashes stands right before it.
bool is_escaped(std::string_view text, size_t pos) {
    size_t slashes = 0;
    while (slashes < pos && text[pos - 1 - slashes] == '\\') ++slashes;
    return slashes % 2 == 1;
}

}  // namespace

std::optional<std::vector<std::string>> split_md_table_row(std::string_view line) {
    std::string_view rest = core::trim(line);
    std::vector<size_t> pipes;
    for (size_t i = 0; i < rest.size(); ++i) {
        // The bar of a link's alias or an image's size stays in its cell.
        if (rest.substr(i, 2) == "[[" && !is_escaped(rest, i)) {
            const size_t close = rest.find("]]", i + 2);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        if (rest[i] == '|' && !is_escaped(rest, i)) pipes.push_back(i);
    }
    if (pipes.empty()) return std::nullopt;

    size_t begin = 0;
    size_t end = rest.size();
    auto first = pipes.begin();
    auto last = pipes.end();
    if (pipes.front() == 0) {
        begin = 1;
        ++first;
    }
    if (first != last && *(last - 1) == rest.size() - 1) {
        end = rest.size() - 1;
        --last;
    }

    std::vector<std::string> cells;
    size_t cell_start = begin;
    for (auto it = first; it != last; ++it) {
        cells.emplace_back(core::trim(rest.substr(cell_start, *it - cell_start)));
        cell_start = *it + 1;
    }
    cells.emplace_back(core::trim(rest.substr(cell_start, end - std::min(end, cell_start))));
    return cells;
}

}  // namespace ombrix::app
