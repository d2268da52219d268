#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix::app {

struct TextMetrics {
    uint64_t lines = 0;
    uint64_t words = 0;
    uint64_t chars = 0;    // characters that are not white space
    uint64_t minutes = 0;  // reading time at 200 words a minute, rounded up

    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// The status bar's counter. Each CJK character is a word of its own; a run
// of letters, digits and "_" is one word. Allocates nothing.
TextMetrics compute_text_metrics(std::string_view text);

// Code points counted as one word each: CJK ideographs and extensions,
// compatibility ideographs, full-width forms and CJK punctuation.
bool is_cjk_word_char(char32_t cp);

}  // namespace ombrix::app
