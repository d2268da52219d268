#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/markdown/block.hpp"

namespace ombrix::canvas {

// The colours of a note page.
enum class PageTheme {
    Light,
    Dark,
};

// Cuts text into lines by width: ASCII characters count 1 unit, every other
// character 2. Lines break between words, at the blanks (which go), and
// beside CJK and other wide characters; a word longer than `limit` is cut
// where its line is full. A line's leading indent is kept. Line feeds end
// lines (a carriage return before one is dropped, a final one adds no
// line); blank lines give an empty line. Never empty: an empty text gives
// one empty line.
std::vector<std::string> wrap_svg_text_lines(std::string_view text, size_t limit);

// A note laid out as one SVG page 794 units wide (A4 at 96 per inch): the
// title, a rule, then every block in order (headings, code panels, list
// items with their markers, quote bars, callouts with their title (the
// kind when untitled) in bold, tables as "a  |  b" lines, rules, body
// text), wrapped by wrap_svg_text_lines. The page is at least 1123
// high and grows with the note. All note text is escaped with xml_escape.
std::string markdown_blocks_to_svg(std::string_view title, std::span<const markdown::Block> blocks,
                                   PageTheme theme);

}  // namespace ombrix::canvas
