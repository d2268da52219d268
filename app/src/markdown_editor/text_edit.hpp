#pragma once

#include <cstddef>
#include <string>

namespace ombrix::app {

// One edit produced by a pure text transform: `text` replaces the byte range
// [start, end) of the current text, after which [selection_start,
// selection_end) is selected in the new text (equal ends: a cursor).
struct TextEdit {
    std::string text;
    size_t start = 0;
    size_t end = 0;
    size_t selection_start = 0;
    size_t selection_end = 0;

    // True when performing the edit changes the text at all.
    bool changes_text() const { return start != end || !text.empty(); }

    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

}  // namespace ombrix::app
