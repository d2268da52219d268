/*
 * Breaks log lines into rows of a given width and turns a row back into coloured segments for
 * display. wrap_log records just where each row starts, as line, segment and byte; row_segments
 * finds the end from the next entry, so it needs the same unchanged lines the rows were built
 * from. Both measure characters with char_columns, which keeps tab stops the same in wrapping and
 * in display.
 */
#include "ombrix/terminal/log_rows.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"

namespace ombrix::terminal {

namespace {

constexpr size_t kTabStop = 8;

// Covers control characters, combining marks, zero-width spaces and joiners, and variation
// selectors. Tab falls in the first range too, so char_columns has to test for it before calling
// this.
bool is_zero_width(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x300 && c < 0x370) ||
           (c >= 0x1ab0 && c < 0x1b00) || (c >= 0x1dc0 && c < 0x1e00) ||
           (c >= 0x200b && c < 0x2010) || (c >= 0x20d0 && c < 0x2100) ||
           (c >= 0xfe00 && c < 0xfe10) || (c >= 0xfe20 && c < 0xfe30) || c == 0xfeff ||
           (c >= 0xe0100 && c < 0xe01f0);
}

// The next character of `text` at `i` (advanced past it); U+FFFD for a byte
// that starts no valid sequence.
char32_t next_char(std::string_view text, size_t& i) {
    if (auto c = core::decode_utf8(text, i)) return *c;
    ++i;
    return 0xfffd;
}

// A line that surely fits one row: no more bytes than columns (no
// character takes more columns than bytes) and no tab.
bool fits_at_once(const TerminalLine& line, size_t columns) {
    size_t bytes = 0;
    for (const auto& s : line.segments) {
        bytes += s.text.size();
        if (bytes > columns) return false;
    }
    for (const auto& s : line.segments) {
        if (s.text.find('\t') != std::string::npos) return false;
    }
    return true;
}

// The first row is pushed before anything is measured, so an empty line still takes one row. The
// column runs on across segments, since a change of colour does not start a new row.
void wrap_line(const TerminalLine& line, uint32_t index, size_t columns, std::vector<LogRow>& out) {
    out.push_back({index, 0, 0});
    if (fits_at_once(line, columns)) return;
    size_t column = 0;
    for (size_t s = 0; s < line.segments.size(); ++s) {
        std::string_view text = line.segments[s].text;
        size_t i = 0;
        while (i < text.size()) {
            const size_t start = i;
            const char32_t c = next_char(text, i);
            size_t width = char_columns(c, column);
            // With 4 columns, a wide character at column 3 needs 3 + 2 = 5 and moves down. The
            // width test keeps a combining mark on the row of its base character; the column test
            // lets a character wider than the whole row stay on it instead of leaving an empty row
            // behind.
            if (width > 0 && column > 0 && column + width > columns) {
                out.push_back({index, static_cast<uint32_t>(s), static_cast<uint32_t>(start)});
                column = 0;
                // A tab's width depends on where it starts: 2 at column 6, but 8 once it has moved
                // to column 0.
                width = char_columns(c, 0);
            }
            column += width;
        }
    }
}

}  // namespace

// A tab reaches to the next multiple of 8: from column 5 it takes 3 columns, from column 8 a full
// 8.
size_t char_columns(char32_t c, size_t column) {
    if (c == '\t') return kTabStop - column % kTabStop;
    if (is_zero_width(c)) return 0;
    if (c >= 0x1100 && core::is_wide(c)) return 2;
    return 1;
}

std::vector<LogRow> wrap_log(const std::deque<TerminalLine>& lines, size_t columns) {
    // Zero columns count as one.
    columns = std::max<size_t>(columns, 1);
    std::vector<LogRow> rows;
    rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        wrap_line(lines[i], static_cast<uint32_t>(i), columns, rows);
    }
    return rows;
}

std::vector<TerminalSegment> row_segments(const std::deque<TerminalLine>& lines,
                                          const std::vector<LogRow>& rows, size_t index) {
    std::vector<TerminalSegment> out;
    if (index >= rows.size()) return out;
    const LogRow& row = rows[index];
    if (row.line >= lines.size()) return out;
    const TerminalLine& line = lines[row.line];
    // The row ends where the next row of the same line starts.
    size_t end_segment = line.segments.size();
    // Exclusive end. With no later row of this line, end_segment is one past the last segment and
    // end_byte goes unused, so the remaining segments are taken whole.
    size_t end_byte = 0;
    if (index + 1 < rows.size() && rows[index + 1].line == row.line) {
        end_segment = rows[index + 1].segment;
        end_byte = rows[index + 1].byte;
    }
    // Restarts at 0 just as wrap_line does for a new row, so tabs expand to the widths they were
    // wrapped with.
    size_t column = 0;
    for (size_t s = row.segment; s < line.segments.size() && s <= end_segment; ++s) {
        const TerminalSegment& segment = line.segments[s];
        std::string_view text = segment.text;
        size_t from = s == row.segment ? row.byte : 0;
        size_t to = s == end_segment ? end_byte : text.size();
        if (from >= to) continue;
        TerminalSegment piece{{}, segment.colour, segment.bold};
        size_t i = from;
        while (i < to) {
            const size_t start = i;
            const char32_t c = next_char(text, i);
            const size_t width = char_columns(c, column);
            if (c == '\t') {
                piece.text.append(width, ' ');
            } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
                // Control characters take no room and show nothing.
            } else if (c == 0xfffd && !core::is_valid_utf8(text.substr(start, i - start))) {
                // Reached only for a byte that does not decode; a U+FFFD really present in the
                // text is valid UTF-8 and is copied below.
                core::append_utf8(piece.text, c);
            } else {
                piece.text.append(text.substr(start, i - start));
            }
            column += width;
        }
        if (!piece.text.empty()) out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace ombrix::terminal
