#pragma once

// The in-note find-and-replace bar.

#include <utility>
#include <vector>

#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct FindState {
    // Byte ranges of the matches in the note editor's text.
    std::vector<std::pair<size_t, size_t>> find_matches;
    size_t find_match_index = 0;
    bool find_bar_open = false;
    EditorInput find_input;
    EditorInput replace_input;
};

// The bar's entry in the overlay table (drawn in the editor area).
Overlay find_bar_overlay();

}  // namespace ombrix::app
