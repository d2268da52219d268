#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace ombrix::app {

// Clamps an offset to the text length and moves it back to the first byte of
// the character it falls in. Every offset that comes from outside the text
// (edit ranges, stored selections, snapshots) goes through this.
size_t snap_offset(std::string_view text, size_t offset);

// Start and end of the logical line holding `offset`; the end excludes the
// line feed. An offset on a line feed belongs to the line that feed ends.
std::pair<size_t, size_t> line_range_at(std::string_view text, size_t offset);

// Offset just after the grapheme cluster that starts at `offset` (or the
// text length).
size_t next_boundary(std::string_view text, size_t offset);

// Start of the grapheme cluster that ends at `offset` (or 0).
size_t previous_boundary(std::string_view text, size_t offset);

// Conversions for the platform text-input protocol, which counts UTF-16
// code units.
size_t offset_to_utf16(std::string_view text, size_t offset);
// Byte offset of a UTF-16 position; a position inside a surrogate pair maps
// to the end of that character, one beyond the text to the text length.
size_t offset_from_utf16(std::string_view text, size_t utf16_offset);
std::pair<size_t, size_t> range_from_utf16(std::string_view text, size_t utf16_start,
                                           size_t utf16_end);

}  // namespace ombrix::app
