#pragma once

// The search dialog: full-text search and the file finder.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ombrix/vault/search.hpp"
#include "ui/editor_input.hpp"
#include "ui/search/search_list_layout.hpp"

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
    // Heights of the result list's items as last drawn: the list builds only
    // the items near its view and stands in for the others with these.
    std::shared_ptr<SearchItemHeights> search_item_heights = std::make_shared<SearchItemHeights>();
    // The search of the notes' text runs a slice on the keystroke and the
    // rest on the background pool, its hits shown as they arrive. Each new
    // query counts one up and stops the search before it, whose hits are
    // then never shown.
    uint64_t search_query_serial = 0;
    std::stop_source search_stop;
    // True while a search's last slices are still to come.
    bool search_running = false;
    // How long a keystroke searches on the interface thread before the rest
    // goes to the pool (a small vault is searched at once); zero sends all
    // of every search there.
    std::chrono::microseconds search_foreground_budget{1000};
};

// Its entry in the overlay table.
Overlay search_overlay();

}  // namespace ombrix::app
