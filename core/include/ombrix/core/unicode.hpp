#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::core {

// UTF-8 text with byte offsets throughout; these helpers never allocate
// unless they return a new string.

// Decodes the code point at `i` and advances `i` past it; nothing (and `i`
// unchanged) for an invalid or truncated sequence.
std::optional<char32_t> decode_utf8(std::string_view text, size_t& i);

// Decodes the code point that ends at `end`, moving `end` to its start.
std::optional<char32_t> decode_utf8_before(std::string_view text, size_t& end);

void append_utf8(std::string& out, char32_t cp);

bool is_valid_utf8(std::string_view text);

// Invalid sequences replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// `to_valid_utf8` without control characters (U+0000–U+001F, U+007F and
// U+0080–U+009F) other than line feed and tab: for text another program
// wrote that is shown as it stands (an ESC would start a terminal escape).
std::string without_control_characters(std::string_view text);

// Byte length of the sequence a lead byte starts (1 for invalid leads).
size_t utf8_sequence_length(unsigned char lead);

// True at a byte offset that begins a code point (or the end).
bool is_char_boundary(std::string_view text, size_t offset);

// Full Unicode case mapping (locale-independent, final sigma included).
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// ASCII letters only; other bytes unchanged.
std::string ascii_lower(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

bool is_white_space(char32_t cp);   // Unicode White_Space
bool is_alphabetic(char32_t cp);    // Unicode Alphabetic
bool is_numeric(char32_t cp);       // general categories Nd, Nl, No
bool is_alphanumeric(char32_t cp);  // alphabetic or numeric

// Trims Unicode White_Space from the ends.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Number of code points.
size_t char_count(std::string_view text);

// Calls `fn(piece)` for every maximal run of characters that are not
// Unicode White_Space, in text order; `fn` never sees an empty piece. Bytes
// that are not valid UTF-8 count as part of a piece. Allocates nothing.
template <typename Fn>
void for_each_white_space_piece(std::string_view text, Fn&& fn) {
    size_t start = 0;
    bool in_piece = false;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t next = i;
        bool space;
        if (c < 0x80) {
            space = c == ' ' || (c >= 0x09 && c <= 0x0D);
            next = i + 1;
        } else if (c == 0xC2 || (c >= 0xE1 && c <= 0xE3)) {
            // Every White_Space character above ASCII starts with one of
            // these lead bytes (U+0085, U+00A0, U+1680, U+2000…U+205F,
            // U+3000).
            auto cp = decode_utf8(text, next);
            if (!cp) next = i + 1;
            space = cp && is_white_space(*cp);
        } else {
            // Any other byte of a multi-byte character (or an invalid byte):
            // not white space, and stepping one byte cannot skip over a
            // space.
            space = false;
            next = i + 1;
        }
        if (space) {
            if (in_piece) fn(text.substr(start, i - start));
            in_piece = false;
        } else if (!in_piece) {
            start = i;
            in_piece = true;
        }
        i = next;
    }
    if (in_piece) fn(text.substr(start));
}

// Grapheme cluster boundaries (extended grapheme clusters, ICU). `offset`
// must be a char boundary; the result is the next boundary after it (or the
// text's length) and the previous one before it (or 0).
size_t next_grapheme_boundary(std::string_view text, size_t offset);
size_t prev_grapheme_boundary(std::string_view text, size_t offset);

// East Asian wide or fullwidth (counts two columns in a monospace cell).
bool is_wide(char32_t cp);

// Han, Hiragana, Katakana or Hangul.
bool is_cjk(char32_t cp);

}  // namespace ombrix::core
