#pragma once

// Back-and-forward history, recent files and the wiki-link hover card.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/vault/file_tree.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

using PathList = std::vector<std::pair<std::filesystem::path, vault::NodeType>>;

// The wiki-link hover card.
struct HoverPreviewState {
    std::string title;
    std::filesystem::path path;
    std::string excerpt;
    size_t word_count = 0;
    friend bool operator==(const HoverPreviewState&, const HoverPreviewState&) = default;
};

struct NavigationState {
    // Back-and-forward list and the position in it.
    PathList history;
    size_t history_index = 0;
    // Most recent first, at most 16.
    PathList recent_files;
    std::optional<HoverPreviewState> hover_preview;
};

// The hover card's entry in the overlay table (drawn in the editor area).
Overlay hover_card_overlay();

}  // namespace ombrix::app
