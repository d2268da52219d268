#pragma once

// The rendered preview: selection, folds, embedded-note cache, its context
// menu and the add-property field of the properties panel.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct PreviewContextMenuState {
    float x = 0;
    float y = 0;
    size_t block_index = 0;
    friend bool operator==(const PreviewContextMenuState&,
                           const PreviewContextMenuState&) = default;
};

struct PreviewState {
    ui::ScrollHandle preview_scroll;
    // First and last selected block.
    std::optional<size_t> preview_selection_start;
    std::optional<size_t> preview_selection_end;
    std::optional<std::string> preview_text_selection;
    bool preview_dragging = false;
    // Folded headings and code blocks per note, by block index.
    std::map<std::filesystem::path, std::set<size_t>> folded_headings;
    std::map<std::filesystem::path, std::set<size_t>> folded_blocks;
    // Embedded-note content by link target.
    std::map<std::string, std::string> transclusion_cache;
    std::optional<PreviewContextMenuState> preview_context_menu;
    bool show_property_input = false;
    EditorInput property_input;
};

// Entries in the overlay table: the preview's context menu, its block
// selection and the add-property field (both drawn by the preview).
Overlay preview_context_menu_overlay();
Overlay preview_selection_overlay();
Overlay property_input_overlay();

}  // namespace ombrix::app
