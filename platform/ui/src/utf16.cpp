/*
 * Converts between UTF-8 byte offsets and UTF-16 offsets by walking the text from its start;
 * offsets past the end give the end.
 */
#include "ombrix/ui/input_handler.hpp"

namespace ombrix::ui {

namespace {
std::size_t char_len(unsigned char b) {
    return b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
}
}  // namespace

std::size_t utf16_offset_for_byte(std::string_view text, std::size_t byte_offset) {
    std::size_t units = 0, i = 0;
    while (i < text.size()) {
        std::size_t len = std::min(char_len(static_cast<unsigned char>(text[i])), text.size() - i);
        // An offset inside a character counts only what precedes it.
        if (i + len > byte_offset) break;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

std::size_t byte_offset_for_utf16(std::string_view text, std::size_t utf16_offset) {
    std::size_t units = 0, i = 0;
    // An offset between the halves of a surrogate pair lands after the whole character: 1 gives
    // byte 4.
    while (i < text.size() && units < utf16_offset) {
        std::size_t len = std::min(char_len(static_cast<unsigned char>(text[i])), text.size() - i);
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return i;
}

}  // namespace ombrix::ui
