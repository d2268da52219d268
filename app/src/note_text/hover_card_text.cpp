/*
 * Produces the hover card's excerpt and word count from a note body; the two are computed
 * separately, so a caller can ask for either alone.
 */
#include "note_text/hover_card_text.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string_view first_chars(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
        // A character is its first byte plus the continuation bytes after it, so "é" (C3 A9)
        // advances i by two but counts once.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

std::string hover_card_excerpt(std::string_view body) {
    return std::string(first_chars(core::trim(body), kHoverExcerptChars));
}

size_t hover_card_word_count(std::string_view body) {
    size_t words = 0;
    core::for_each_white_space_piece(body, [&](std::string_view) { ++words; });
    return words;
}

HoverCardText hover_card_text(std::string_view body) {
    return {.excerpt = hover_card_excerpt(body), .word_count = hover_card_word_count(body)};
}

}  // namespace ombrix::app
