#pragma once

#include <cstddef>
#include <string_view>

namespace ombrix::app {

// The same conversions as `offset_to_utf16` and `offset_from_utf16`, made
// for long texts: they count whole blocks of bytes at a time, so the input
// method's queries stay cheap at the end of a megabyte note.
size_t utf16_units_before(std::string_view text, size_t offset);
size_t byte_offset_at_utf16(std::string_view text, size_t utf16_offset);

}  // namespace ombrix::app
