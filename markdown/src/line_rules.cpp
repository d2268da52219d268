// The per-line helpers of the block parser.

#include <algorithm>
#include <charconv>

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/markdown_parser.hpp"
#include "ombrix/markdown/table_cells.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

using detail::npos;
using detail::starts_with;

namespace {

// The first '|' at or after `from` that ends a cell: one a backslash
// escapes, or one inside a "[[...]]" link (an alias, an image size), is
// part of the cell.
size_t next_cell_bar(std::string_view s, size_t from) {
    for (size_t k = s.find_first_of("|\\[", from); k != npos; k = s.find_first_of("|\\[", k)) {
        if (s[k] == '|') return k;
        if (s[k] == '\\') {
            k += 2;  // the escaped character, whatever it is
            continue;
        }
        if (k + 1 < s.size() && s[k + 1] == '[') {
            size_t close = s.find("]]", k + 2);
            if (close != npos) {
                k = close + 2;
                continue;
            }
        }
        ++k;
    }
    return npos;
}

}  // namespace

// A '|' escaped with a backslash, or inside a "[[...]]" link, stays in its
// cell as written; `shown_table_cell` is how a reader sees such a cell.
std::vector<std::string> MarkdownParser::split_table_row(std::string_view t) {
    size_t first = t.find_first_not_of('|');
    if (first == npos) return {std::string()};
    size_t last = t.find_last_not_of('|');
    // A bar right after an escaping backslash is the cell's own.
    size_t run = 0;
    while (run <= last && t[last - run] == '\\') ++run;
    if (run % 2 == 1 && last + 1 < t.size()) ++last;
    std::string_view inner = t.substr(first, last + 1 - first);
    std::vector<std::string> cells;
    // At most one cell more than bars: one allocation for the list.
    cells.reserve(static_cast<size_t>(std::count(inner.begin(), inner.end(), '|')) + 1);
    size_t start = 0;
    while (true) {
        size_t bar = next_cell_bar(inner, start);
        std::string_view cell = inner.substr(start, bar == npos ? npos : bar - start);
        cells.emplace_back(core::trim(cell));
        if (bar == npos) break;
        start = bar + 1;
    }
    return cells;
}

std::string shown_table_cell(std::string_view cell) {
    std::string out;
    size_t from = 0;
    for (size_t k = cell.find("\\|"); k != npos; k = cell.find("\\|", from)) {
        out.append(cell.substr(from, k - from));
        from = k + 1;
    }
    out.append(cell.substr(from));
    return out;
}

bool MarkdownParser::is_table_separator(std::string_view t) {
    if (t.empty() || t.front() != '|') return false;
    size_t first = t.find_first_not_of('|');
    if (first == npos) return false;  // "|" alone is one empty cell
    size_t last = t.find_last_not_of('|');
    std::string_view inner = t.substr(first, last + 1 - first);
    size_t start = 0;
    while (true) {
        size_t bar = inner.find('|', start);
        std::string_view cell = core::trim(inner.substr(start, bar == npos ? npos : bar - start));
        if (cell.empty() || cell.find_first_not_of("-: ") != npos) return false;
        if (bar == npos) return true;
        start = bar + 1;
    }
}

std::optional<std::pair<std::string, std::optional<std::string>>>
MarkdownParser::parse_image_embed_line(std::string_view t) {
    if (t.size() >= 5 && starts_with(t, "![[") && t.ends_with("]]")) {
        std::string_view inner = t.substr(3, t.size() - 5);
        size_t bar = inner.find('|');
        std::string_view source = core::trim(bar == npos ? inner : inner.substr(0, bar));
        if (!source.empty()) {
            std::optional<std::string> alt;
            if (bar != npos) alt = std::string(core::trim(inner.substr(bar + 1)));
            return std::pair{std::string(source), std::move(alt)};
        }
    }
    if (!starts_with(t, "![")) return std::nullopt;
    size_t open = t.find("](", 2);
    if (open == npos || t.back() != ')') return std::nullopt;
    size_t close = t.size() - 1;
    if (close < open + 2) return std::nullopt;
    std::string_view source = core::trim(t.substr(open + 2, close - (open + 2)));
    if (source.empty()) return std::nullopt;
    std::string_view alt = core::trim(t.substr(2, open - 2));
    std::optional<std::string> alt_text;
    if (!alt.empty()) alt_text = std::string(alt);
    return std::pair{std::string(source), std::move(alt_text)};
}

std::optional<std::pair<std::string, std::string>> MarkdownParser::parse_footnote_def_line(
    std::string_view t) {
    if (!starts_with(t, "[^")) return std::nullopt;
    size_t close = t.find("]:", 2);
    if (close == npos) return std::nullopt;
    std::string_view label = core::trim(t.substr(2, close - 2));
    if (label.empty() || detail::scan_label(label, 0) != label.size()) return std::nullopt;
    return std::pair{std::string(label), std::string(core::trim_start(t.substr(close + 2)))};
}

std::optional<std::pair<uint64_t, std::string>> MarkdownParser::parse_numbered_list_line(
    std::string_view t) {
    // The first ". " must follow a run of digits that starts the line, so
    // the run of digits ends exactly there.
    size_t digits = 0;
    while (digits < t.size() && detail::is_ascii_digit(t[digits])) ++digits;
    if (digits == 0 || t.substr(digits, 2) != ". ") return std::nullopt;
    uint64_t number = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + digits, number);
    if (ec != std::errc() || ptr != t.data() + digits) return std::nullopt;
    return std::pair{number, std::string(t.substr(digits + 2))};
}

}  // namespace ombrix::markdown
