#pragma once

// The rendered preview: block selection, folds, embedded-note caches, its
// context menu, the add-property field of the properties panel, and the
// per-note layout facts the page reuses between frames.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"
#include "ui/preview/embed_cache.hpp"
#include "ui/preview/preview_model.hpp"

namespace ombrix::app {

struct Overlay;
struct KeptCodeBlock;

struct PreviewContextMenuState {
    float x = 0;
    float y = 0;
    size_t block_index = 0;
    friend bool operator==(const PreviewContextMenuState&,
                           const PreviewContextMenuState&) = default;
};

// Section lengths and visible blocks of one parse of one note under one set
// of folds. A new parse gives blocks new ids, so the first and last block
// ids with the count identify the parse.
struct PreviewLayoutCache {
    std::filesystem::path path;
    size_t block_count = 0;
    std::array<uint8_t, 16> first_id{};
    std::array<uint8_t, 16> last_id{};
    std::set<size_t> folds;
    bool valid = false;
    std::vector<size_t> section_lengths;
    std::vector<VisibleBlock> visible;
    // Drawn heights of the blocks by block index (0: not drawn yet) and of
    // the header column, written as the page is laid out; a long note
    // builds only the blocks near the viewport and sizes the rest by these.
    std::shared_ptr<std::vector<float>> block_heights;
    std::shared_ptr<float> header_height;
    // Long code blocks of this parse by block index: their lines and how
    // they were drawn (code_block_lines.hpp), so that the page builds only
    // their lines near the viewport.
    std::map<size_t, std::shared_ptr<KeptCodeBlock>> code_blocks;
};

// The block a jump brought to the top of the view: it stays there while the
// blocks around it are drawn for the first time and their heights replace
// the estimates the jump was placed by.
struct PreviewScrollAnchor {
    std::filesystem::path note;
    size_t block = 0;
    float offset = 0;  // the offset it last set; any other means the view was scrolled
};

struct PreviewState {
    // Item 0 is the header column, item k + 1 the k-th visible block.
    ui::ScrollHandle preview_scroll;
    // Set by a jump; dropped when the view is scrolled or another note shows.
    std::optional<PreviewScrollAnchor> scroll_anchor;
    // Block where the selection started and where it ends (none: the anchor).
    std::optional<size_t> preview_selection_anchor;
    std::optional<size_t> preview_selection_focus;
    // A left-button drag over blocks is in progress.
    bool preview_drag_selecting = false;
    // A snippet chosen inside a block; copied in preference to the blocks.
    std::optional<std::string> preview_selected_text;
    // Folded headings and code blocks per note, by block index; memory only.
    std::map<std::filesystem::path, std::set<size_t>> folded_headings;
    std::map<std::filesystem::path, std::set<size_t>> folded_code_blocks;
    // Embedded notes by embed key ("Plan#Goals"): the texts shown, or none
    // when the note was not found or not readable. Emptied on save, on vault
    // changes and switches, and when the vault's tree generation moves.
    std::map<std::string, std::optional<TransclusionEntry>> transclusion_cache;
    // Image lookups and decoded pictures of embeds.
    EmbedCache embed_cache;
    std::optional<PreviewContextMenuState> preview_context_menu;
    bool show_property_input = false;
    EditorInput property_input;
    // A task clicked once, ticked when no second press follows in time; the
    // number tells a later click's wait from this one's.
    struct PendingTaskTick {
        size_t block_index = 0;
        std::filesystem::path note;
        uint64_t click = 0;
    };
    std::optional<PendingTaskTick> pending_task_tick;
    uint64_t task_clicks = 0;
    PreviewLayoutCache layout_cache;
};

// Entries in the overlay table: the preview's context menu, its block
// selection and the add-property field (both drawn by the preview).
Overlay preview_context_menu_overlay();
Overlay preview_selection_overlay();
Overlay property_input_overlay();

}  // namespace ombrix::app
