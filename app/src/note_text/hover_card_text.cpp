#include "note_text/hover_card_text.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string_view first_chars(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

HoverCardText hover_card_text(std::string_view body) {
    HoverCardText card;
    card.excerpt = std::string(first_chars(core::trim(body), kHoverExcerptChars));
    core::for_each_white_space_piece(body, [&](std::string_view) { ++card.word_count; });
    return card;
}

}  // namespace ombrix::app
