#pragma once

// Inline tags of a note's body: words that begin with '#', after white
// space, trimmed to letters, digits, '_' and '-'. Shared by the tag queries
// and the terms a cached note keeps.

#include <cstddef>
#include <string_view>

#include "byte_finder.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault::detail {

inline bool is_tag_char(char32_t cp) {
    return cp == '_' || cp == '-' || core::is_alphanumeric(cp);
}

// True when `pos` starts the text or follows white space.
inline bool is_space_before(std::string_view text, size_t pos) {
    if (pos == 0) return true;
    auto c = static_cast<unsigned char>(text[pos - 1]);
    if (c < 0x80) return core::is_white_space(c);
    size_t p = pos;
    auto cp = core::decode_utf8_before(text, p);
    return cp && core::is_white_space(*cp);
}

// End of the white-space-free word that starts at `pos`.
inline size_t word_end(std::string_view text, size_t pos) {
    size_t i = pos;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (core::is_white_space(c)) return i;
            ++i;
            continue;
        }
        size_t next = i;
        auto cp = core::decode_utf8(text, next);
        if (!cp) {
            ++i;
            continue;
        }
        if (core::is_white_space(*cp)) return i;
        i = next;
    }
    return i;
}

// Characters other than letters, digits, '_' and '-' trimmed from both ends.
inline std::string_view trim_to_tag(std::string_view word) {
    size_t start = 0;
    while (start < word.size()) {
        size_t next = start;
        auto cp = core::decode_utf8(word, next);
        if (cp && is_tag_char(*cp)) break;
        start = cp ? next : start + 1;
    }
    size_t end = word.size();
    while (end > start) {
        size_t prev = end;
        auto cp = core::decode_utf8_before(word, prev);
        if (cp && is_tag_char(*cp)) break;
        end = cp ? prev : end - 1;
    }
    return word.substr(start, end - start);
}

// The tag without its leading '#' characters.
inline std::string_view strip_hashes(std::string_view tag) {
    size_t i = tag.find_first_not_of('#');
    return i == std::string_view::npos ? std::string_view() : tag.substr(i);
}

// Calls `fn(tag)` for each inline tag of `body` in order; each tag is a
// view into `body`.
template <typename Fn>
void for_each_inline_tag(std::string_view body, Fn&& fn) {
    size_t pos = 0;
    while (pos < body.size()) {
        // Candidates only: a '#' after white space (or a non-ASCII byte,
        // decoded here) and before something other than white space.
        size_t at = find_tag_hash(body, pos);
        if (at == std::string_view::npos) return;
        if (!is_space_before(body, at)) {
            pos = at + 1;
            continue;
        }
        size_t end = word_end(body, at + 1);
        std::string_view tag = trim_to_tag(body.substr(at + 1, end - at - 1));
        if (!tag.empty()) fn(tag);
        pos = end;
    }
}

}  // namespace ombrix::vault::detail
