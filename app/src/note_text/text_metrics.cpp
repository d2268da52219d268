/*
 * Counts lines, non-blank characters and words, and derives a reading time from the words. Apart
 * from the line count, everything comes from one pass over the code points, with a flag that
 * remembers whether a word is running.
 */
#include "note_text/text_metrics.hpp"

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

bool is_cjk_word_char(char32_t cp) {
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x20000 && cp <= 0x2A6DF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

namespace {

// Decodes the next code point; a byte that starts no valid sequence counts
// as one character of its own.
char32_t next_char(std::string_view text, size_t& i) {
    if (auto cp = core::decode_utf8(text, i)) return *cp;
    ++i;
    // U+FFFD is neither white space nor a word character, so a broken byte adds to chars and ends
    // a running word.
    return 0xFFFD;
}

}  // namespace

TextMetrics compute_text_metrics(std::string_view text) {
    TextMetrics m;
    if (text.empty()) return m;
    m.lines = core::count_lines(text);
    if (m.lines == 0) m.lines = 1;

    bool in_word = false;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = next_char(text, i);
        if (!core::is_white_space(cp)) ++m.chars;
        if (is_cjk_word_char(cp)) {
            ++m.words;
            // Ending the run makes letters after a CJK character a new word: "ab中c" counts 3.
            in_word = false;
        } else if (cp == U'_' || core::is_alphanumeric(cp)) {
            if (!in_word) ++m.words;
            in_word = true;
        } else {
            in_word = false;
        }
    }
    // Adding 199 rounds up: 200 words give 1 minute, 201 give 2 and none give 0.
    m.minutes = (m.words + 199) / 200;
    return m;
}

}  // namespace ombrix::app
