#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "markdown_editor/shaped_row.hpp"

namespace ombrix::app {

// East Asian wide characters: CJK, Hangul, compatibility ideographs,
// fullwidth forms and the supplementary ideograph planes.
bool is_cjk_or_fullwidth(char32_t c);

// Rows a line takes at `wrap_width` when measured with fixed character
// widths (no shaping); at least 1.
size_t estimate_line_visual_rows(std::string_view line, float wrap_width, float font_size);

// Where the row that starts at `start` ends when it must end at or before
// `candidate`: after a space, between ideographs, after punctuation or a
// slash, keeping closing marks off the start of the next row.
size_t find_soft_wrap_break(std::string_view text, size_t start, size_t candidate);

struct RowRange {
    size_t start = 0;
    size_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// Cuts a shaped line into rows no wider than `wrap_width` (each holds at
// least one grapheme). Wrapping is off when `wrap_width` is 40 or less.
std::vector<RowRange> soft_wrap_rows(std::string_view line, const ShapedRow& shaped,
                                     float wrap_width);

}  // namespace ombrix::app
