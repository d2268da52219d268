#pragma once

// The texts of the wiki-link hover card.

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::app {

// At most 420 characters of a note body, trimmed first.
inline constexpr size_t kHoverExcerptChars = 420;

struct HoverCardText {
    std::string excerpt;
    size_t word_count = 0;  // white-space-separated words of the body

    friend bool operator==(const HoverCardText&, const HoverCardText&) = default;
};

// The excerpt and word count of a note body. Reads the body once past the
// excerpt, so a large note costs one pass.
HoverCardText hover_card_text(std::string_view body);

// The card's excerpt alone: the body trimmed, its first 420 characters.
// Reads only the start and the end of the body.
std::string hover_card_excerpt(std::string_view body);

// The card's word count alone: white-space-separated words of the body.
size_t hover_card_word_count(std::string_view body);

// The first `count` characters of UTF-8 text (never splitting one).
std::string_view first_chars(std::string_view text, size_t count);

}  // namespace ombrix::app
