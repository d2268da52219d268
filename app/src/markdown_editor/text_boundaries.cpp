/*
 * Converts and moves byte offsets in UTF-8 text without splitting a character. Incoming byte
 * offsets are snapped first, so the steps after that can rely on a character start or the text's
 * end. The UTF-16 conversions walk from the start of the text, so their cost grows with the
 * offset.
 */
#include "markdown_editor/text_boundaries.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

size_t snap_offset(std::string_view text, size_t offset) {
    if (offset >= text.size()) return text.size();
    while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    return offset;
}

std::pair<size_t, size_t> line_range_at(std::string_view text, size_t offset) {
    offset = snap_offset(text, offset);
    size_t start = 0;
    // At offset 0 the subtraction would wrap around and search the whole text. Searching from
    // offset - 1 skips a line feed at the offset itself: in "ab\ncd", offset 2 gives {0, 2}.
    if (offset > 0) {
        size_t nl = text.rfind('\n', offset - 1);
        if (nl != std::string_view::npos) start = nl + 1;
    }
    size_t end = text.find('\n', offset);
    if (end == std::string_view::npos) end = text.size();
    return {start, end};
}

size_t next_boundary(std::string_view text, size_t offset) {
    offset = snap_offset(text, offset);
    if (offset >= text.size()) return text.size();
    return core::next_grapheme_boundary(text, offset);
}

size_t previous_boundary(std::string_view text, size_t offset) {
    offset = snap_offset(text, offset);
    if (offset == 0) return 0;
    return core::prev_grapheme_boundary(text, offset);
}

namespace {

// Lead bytes from 0xF0 start four-byte characters, which need a surrogate pair in UTF-16.
size_t utf16_units(unsigned char lead) {
    return lead >= 0xF0 ? 2 : 1;
}

}  // namespace

size_t offset_to_utf16(std::string_view text, size_t offset) {
    offset = snap_offset(text, offset);
    size_t units = 0;
    size_t i = 0;
    while (i < offset) {
        auto lead = static_cast<unsigned char>(text[i]);
        units += utf16_units(lead);
        // Advancing by at least one byte keeps the loop moving if the lead byte yields length
        // zero.
        i += std::max<size_t>(1, core::utf8_sequence_length(lead));
    }
    return units;
}

size_t offset_from_utf16(std::string_view text, size_t utf16_offset) {
    size_t units = 0;
    size_t i = 0;
    // Units are checked only between whole characters. For "a", a four-byte character and "b",
    // position 2 stops at 3 units and byte 5, past the pair.
    while (i < text.size() && units < utf16_offset) {
        auto lead = static_cast<unsigned char>(text[i]);
        units += utf16_units(lead);
        i = std::min(text.size(), i + std::max<size_t>(1, core::utf8_sequence_length(lead)));
    }
    return snap_offset(text, i);
}

std::pair<size_t, size_t> range_from_utf16(std::string_view text, size_t utf16_start,
                                           size_t utf16_end) {
    return {offset_from_utf16(text, utf16_start), offset_from_utf16(text, utf16_end)};
}

}  // namespace ombrix::app
