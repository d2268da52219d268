#pragma once

// Small byte-level helpers shared by the parsers and the highlighter.

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ombrix/core/unicode.hpp"

namespace ombrix::markdown::detail {

inline constexpr size_t npos = std::string_view::npos;

// Remembers the last answer of a forward search so that a scan whose start
// position only grows never searches the same bytes twice: the first
// occurrence at or after `from` is also the first one at or after any later
// start up to it. This keeps lines full of unclosed openers linear.
class ForwardFinder {
public:
    explicit ForwardFinder(std::string_view needle) : needle_(needle) {}

    size_t find(std::string_view haystack, size_t from) {
        if (!valid_ || from < from_ || (cached_ != npos && cached_ < from)) {
            cached_ = from > haystack.size() ? npos : haystack.find(needle_, from);
            from_ = from;
            valid_ = true;
        }
        return cached_;
    }

private:
    std::string_view needle_;
    size_t cached_ = npos;
    size_t from_ = 0;
    bool valid_ = false;
};

// Byte length of the character starting at `i`; an invalid sequence counts
// as one byte.
inline size_t char_len_at(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t j = i;
    if (core::decode_utf8(s, j)) return j - i;
    return 1;
}

// The code point at `i` (advancing `i`), or nothing for an invalid byte
// (then `i` moves one byte).
inline std::optional<char32_t> next_char(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    auto cp = core::decode_utf8(s, i);
    if (!cp) ++i;
    return cp;
}

// How many '\n' bytes the text holds.
inline size_t count_line_feeds(std::string_view s) {
    const size_t n = s.size();
    const char* p = s.data();
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Each byte lane counts up to 255 hits before the lanes are summed.
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i) count += p[i] == '\n';
    return count;
}

inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Unicode letters and digits, '-' and '_': the characters of tags and
// footnote labels.
inline bool is_label_char(char32_t cp) {
    if (cp < 0x80) {
        auto c = static_cast<char>(cp);
        return is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '_';
    }
    return core::is_alphanumeric(cp);
}

// End of the run of label characters starting at `i`.
inline size_t scan_label(std::string_view s, size_t i) {
    while (i < s.size()) {
        size_t j = i;
        auto cp = next_char(s, j);
        if (!cp || !is_label_char(*cp)) break;
        i = j;
    }
    return i;
}

inline bool is_ascii_space(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// core::trim, with the usual case (ASCII at both ends) worked out in place:
// the block reader trims every line.
inline std::string_view trim_line(std::string_view t) {
    size_t begin = 0;
    size_t end = t.size();
    while (begin < end && is_ascii_space(static_cast<unsigned char>(t[begin]))) ++begin;
    while (end > begin && is_ascii_space(static_cast<unsigned char>(t[end - 1]))) --end;
    t = t.substr(begin, end - begin);
    if (t.empty() || (static_cast<unsigned char>(t.front()) < 0x80 &&
                      static_cast<unsigned char>(t.back()) < 0x80)) {
        return t;
    }
    return core::trim(t);
}

inline bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace ombrix::markdown::detail
