#pragma once

// The search dialog: full-text search and the file finder.

#include <optional>
#include <string>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ombrix/vault/search.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct SearchState {
    std::vector<vault::SearchHit> search_hits;
    // The search found more than `search_hits` holds (the list is cut).
    bool search_hits_more = false;
    size_t search_selected = 0;
    // Folder the search is limited to.
    std::optional<std::string> search_scope;
    bool search_match_case = false;
    bool search_whole_word = false;
    bool search_file_names_only = false;
    bool search_grouped = true;
    bool search_modal_open = false;
    EditorInput search_input;
    ui::ScrollHandle search_scroll;
};

// Its entry in the overlay table.
Overlay search_overlay();

}  // namespace ombrix::app
