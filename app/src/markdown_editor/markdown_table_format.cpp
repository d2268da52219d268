/*
 * Lines up Markdown pipe tables and turns delimited text into one. Both public functions first
 * gather rows of cells, then bring the rows to one column count, measure the widest cell of each
 * column and print through a shared row formatter. Widths count characters and not bytes, so
 * non-ASCII text is not padded short. The formatter takes a line as a table header just when the
 * next line is a separator row with the same number of cells, and it copies other lines through.
 */
#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ombrix/core/lines.hpp"
#include "markdown_editor/markdown_table.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Which ends of a separator cell carry a colon; both false stands for a column without an explicit
// alignment.
struct Alignment {
    bool left = false;
    bool right = false;
};

// Strips colons from both ends and demands that what is left is one or more dashes. ":--" gives
// left, ":-:" gives both, and a lone ":" gives none, since no dash remains.
std::optional<Alignment> separator_cell(std::string_view cell) {
    size_t lead = 0;
    while (lead < cell.size() && cell[lead] == ':') ++lead;
    size_t tail = cell.size();
    while (tail > lead && cell[tail - 1] == ':') --tail;
    std::string_view dashes = cell.substr(lead, tail - lead);
    if (dashes.empty() || dashes.find_first_not_of('-') != std::string_view::npos) {
        return std::nullopt;
    }
    return Alignment{lead > 0, tail < cell.size()};
}

// A cell that already fills the width comes back unchanged; without that test the unsigned
// subtraction would wrap around to a huge count.
std::string padded(const std::string& cell, size_t width) {
    size_t count = core::char_count(cell);
    return count >= width ? cell : cell + std::string(width - count, ' ');
}

// Needs a width for each cell, as widths is indexed unchecked. Cells "a" and "bc" with widths 3
// and 3 give "| a   | bc  |".
std::string format_row(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) out.push_back(padded(cells[i], widths[i]));
    return fmt::format("| {} |", fmt::join(out, " | "));
}

// The colons count towards the width, so the separator stays in line with the cells: width 5 gives
// ":---:" for both sides and ":----" for left. The width must be at least 1, or width - 1 wraps
// around; the caller starts from 3.
std::string separator_entry(Alignment align, size_t width) {
    if (align.left && align.right)
        return fmt::format(":{}:", std::string(std::max<size_t>(width, 3) - 2, '-'));
    if (align.left) return fmt::format(":{}", std::string(width - 1, '-'));
    if (align.right) return fmt::format("{}:", std::string(width - 1, '-'));
    return std::string(width, '-');
}

bool is_any_fence_line(std::string_view line) {
    auto rest = core::trim_start(line);
    return rest.size() > 2 && (rest.starts_with("```") || rest.starts_with("~~~"));
}

}  // namespace

std::string format_markdown_tables(std::string_view text) {
    auto lines = core::split_at_line_feeds(text);
    std::vector<std::string> out;
    out.reserve(lines.size());
    bool in_fence = false;
    size_t i = 0;
    while (i < lines.size()) {
        std::string_view line = lines[i];
        if (is_any_fence_line(line)) {
            out.emplace_back(line);
            in_fence = !in_fence;
            ++i;
            continue;
        }
        std::optional<std::vector<std::string>> header;
        std::vector<Alignment> aligns;
        if (!in_fence && i + 1 < lines.size()) {
            header = split_md_table_row(line);
            auto separator = header ? split_md_table_row(lines[i + 1]) : std::nullopt;
            if (separator && separator->size() == header->size()) {
                // Stopping at the first cell that is no separator leaves aligns shorter than the
                // header, which marks the line as ordinary text.
                for (const auto& cell : *separator) {
                    auto align = separator_cell(cell);
                    if (!align) break;
                    aligns.push_back(*align);
                }
            }
            if (aligns.size() != header->size() || aligns.empty()) header.reset();
        }
        if (!header) {
            out.emplace_back(line);
            ++i;
            continue;
        }

        size_t columns = header->size();
        std::vector<std::vector<std::string>> body;
        // The body starts after the header and the separator and runs to the first line that
        // split_md_table_row finds no cells in.
        size_t next = i + 2;
        while (next < lines.size()) {
            auto cells = split_md_table_row(lines[next]);
            if (!cells) break;
            // Fills a short row with empty cells and cuts a long one, so widen and format_row can
            // index each row by column.
            cells->resize(columns);
            body.push_back(std::move(*cells));
            ++next;
        }

        // Three characters are the least that hold a dash between two colons. A column with "id"
        // and "x" therefore gets width 3, one with "name" gets 4.
        std::vector<size_t> widths(columns, 3);
        auto widen = [&](const std::vector<std::string>& row) {
            for (size_t c = 0; c < columns; ++c) {
                widths[c] = std::max(widths[c], core::char_count(row[c]));
            }
        };
        widen(*header);
        for (const auto& row : body) widen(row);

        out.push_back(format_row(*header, widths));
        std::vector<std::string> entries;
        for (size_t c = 0; c < columns; ++c)
            entries.push_back(separator_entry(aligns[c], widths[c]));
        out.push_back(fmt::format("| {} |", fmt::join(entries, " | ")));
        for (const auto& row : body) out.push_back(format_row(row, widths));
        // Goes on at the line that ended the body, which is then examined afresh and may itself
        // open a fence.
        i = next;
    }
    return core::join_with_line_feeds(out);
}

std::optional<std::string> convert_tsv_or_csv_to_markdown_table(std::string_view text) {
    std::string_view trimmed = core::trim(text);
    // Text that begins with a pipe is taken to be a table already.
    if (trimmed.empty() || trimmed.starts_with('|')) return std::nullopt;

    std::vector<std::string_view> lines;
    for (auto line : core::split_at_line_feeds(trimmed)) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = core::trim_end(line);
        if (!line.empty()) lines.push_back(line);
    }
    if (lines.size() < 2) return std::nullopt;

    char delimiter = 0;
    auto all_hold = [&](char c) {
        return std::ranges::all_of(lines, [c](std::string_view l) { return l.find(c) != l.npos; });
    };
    // The delimiter has to occur in each of the lines. Tabs are tried first, so tab-separated text
    // with commas inside its cells is split at the tabs.
    if (all_hold('\t')) {
        delimiter = '\t';
    } else if (all_hold(',')) {
        delimiter = ',';
    } else {
        return std::nullopt;
    }

    std::vector<std::vector<std::string>> rows;
    size_t columns = 0;
    for (auto line : lines) {
        std::vector<std::string> cells;
        size_t start = 0;
        // The piece after the last delimiter is pushed before the loop ends, so "a,,b" gives three
        // cells with an empty one in the middle.
        while (true) {
            size_t pos = line.find(delimiter, start);
            std::string_view raw = line.substr(start, pos == line.npos ? line.npos : pos - start);
            std::string cell;
            for (char c : core::trim(raw)) {
                if (c == '\n') {
                    cell.push_back(' ');
                } else if (c == '|') {
                    // An unescaped pipe would split the cell when the table is read back. The
                    // backslash counts in the width, as the cells are measured after this step.
                    cell.append("\\|");
                } else {
                    cell.push_back(c);
                }
            }
            cells.push_back(std::move(cell));
            if (pos == line.npos) break;
            start = pos + 1;
        }
        columns = std::max(columns, cells.size());
        rows.push_back(std::move(cells));
    }
    if (columns <= 1) return std::nullopt;

    std::vector<size_t> widths(columns, 1);
    for (auto& row : rows) {
        // Rows of unequal length are filled with empty cells before measuring, since row[c] is
        // read for each column.
        row.resize(columns);
        for (size_t c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], core::char_count(row[c]));
    }

    std::string out = format_row(rows.front(), widths);
    out.push_back('\n');
    std::vector<std::string> dashes;
    // The separator has at least three dashes even where the cells are narrower: widths 1 and 4
    // give "| --- | ---- |".
    for (size_t w : widths) dashes.emplace_back(std::max<size_t>(w, 3), '-');
    out += fmt::format("| {} |\n", fmt::join(dashes, " | "));
    for (size_t r = 1; r < rows.size(); ++r) {
        out += format_row(rows[r], widths);
        out.push_back('\n');
    }
    return out;
}

}  // namespace ombrix::app
