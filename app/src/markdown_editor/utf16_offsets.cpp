#include "markdown_editor/utf16_offsets.hpp"

#include <algorithm>

#include "markdown_editor/text_boundaries.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

constexpr size_t kBlock = 256;

// UTF-16 units of the characters whose first byte lies in [from, to): one
// per lead byte, one more for four-byte sequences.
size_t units_in(std::string_view text, size_t from, size_t to) {
    size_t units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = from; i < to; ++i) {
        units += static_cast<size_t>((p[i] & 0xC0) != 0x80) + static_cast<size_t>(p[i] >= 0xF0);
    }
    return units;
}

bool is_continuation(std::string_view text, size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

}  // namespace

size_t utf16_units_before(std::string_view text, size_t offset) {
    return units_in(text, 0, snap_offset(text, offset));
}

size_t byte_offset_at_utf16(std::string_view text, size_t utf16_offset) {
    size_t units = 0;
    size_t i = 0;
    // Skip whole blocks that end on a character boundary before the target.
    while (i + kBlock <= text.size() && !is_continuation(text, i + kBlock)) {
        size_t block = units_in(text, i, i + kBlock);
        if (units + block >= utf16_offset) break;
        units += block;
        i += kBlock;
    }
    while (i < text.size() && units < utf16_offset) {
        auto lead = static_cast<unsigned char>(text[i]);
        units += lead >= 0xF0 ? 2 : 1;
        i = std::min(text.size(), i + std::max<size_t>(1, core::utf8_sequence_length(lead)));
    }
    return snap_offset(text, i);
}

}  // namespace ombrix::app
