#pragma once

// Back-and-forward history, recent files and the wiki-link hover card.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::app {

struct Overlay;

using PathList = std::vector<std::pair<std::filesystem::path, vault::NodeType>>;

// The wiki-link hover card.
struct HoverPreviewState {
    std::string title;
    std::filesystem::path path;
    std::string excerpt;
    size_t word_count = 0;
    friend bool operator==(const HoverPreviewState&, const HoverPreviewState&) = default;
};

// A hover card's word count, kept with the version of the note's text it
// was counted in: hovering the same unchanged note again counts nothing.
// A version is where the vault's cache holds the text: its owner and the
// bytes' place. A changed note is read to another place, and the owner's
// places are not reused while it lives; the weak reference keeps the
// owner's identity without keeping its memory.
struct HoverWordCount {
    std::filesystem::path path;
    std::weak_ptr<const void> text_owner;
    const char* text = nullptr;
    size_t text_size = 0;
    size_t words = 0;
};

// Notes whose hover-card word counts are kept.
inline constexpr size_t kHoverWordCountsKept = 8;

struct NavigationState {
    // Back-and-forward list and the position in it.
    PathList history;
    size_t history_index = 0;
    // Most recent first, at most 16.
    PathList recent_files;
    std::optional<HoverPreviewState> hover_preview;
    // Most recently hovered first, at most `kHoverWordCountsKept`.
    std::vector<HoverWordCount> hover_word_counts;
};

// The hover card's entry in the overlay table (drawn in the editor area).
Overlay hover_card_overlay();

}  // namespace ombrix::app
