#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "ombrix/terminal/terminal_line.hpp"

namespace ombrix::terminal {

// Where one drawn row of the log starts: a line of the log and a position
// in its segments. The row ends where the next row of the same line starts,
// or at the end of the line.
struct LogRow {
    uint32_t line = 0;     // index into the log
    uint32_t segment = 0;  // segment the row starts in
    uint32_t byte = 0;     // byte offset in that segment

    friend bool operator==(const LogRow&, const LogRow&) = default;
};

// Columns a character takes in a monospaced row that has reached `column`:
// a tab runs to the next multiple of 8; wide and full-width characters
// (CJK, most emoji) take 2; control characters, combining marks,
// variation selectors and zero-width characters take 0; anything else 1.
size_t char_columns(char32_t c, size_t column);

// Cuts every line of `lines` into rows of at most `columns` columns (at
// least 1), at character boundaries, in order; an empty line is one row. A
// character that takes no columns stays on the row of the one before it;
// a character wider than the row gets a row of its own.
std::vector<LogRow> wrap_log(const std::deque<TerminalLine>& lines, size_t columns);

// The styled text of row `index` of `rows` (cut from `lines`): the pieces
// of its segments, with tabs expanded to blanks and control characters left
// out; empty for a row of an empty line.
std::vector<TerminalSegment> row_segments(const std::deque<TerminalLine>& lines,
                                          const std::vector<LogRow>& rows, size_t index);

}  // namespace ombrix::terminal
