/*
 * Acts on the rendered preview through the state kept in `w.preview`. Mouse presses store an
 * anchor and a focus block index, from which the selected range is worked out anew each time it is
 * asked for. Folds are sets of block indices per note path; changing them leaves the cached layout
 * alone, and the next `preview_layout` call notices the difference and rebuilds the visible list.
 * Scrolling turns a block index into a position in that list and then into an offset, which is
 * corrected through the scroll anchor as drawn heights replace estimates. The overlay entries at
 * the end tell when parts of this state count as open and how to close them.
 */
#include "ui/preview/preview_ops.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "commands/chord_table.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/context_menus/render_context_menus.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/preview/page_geometry.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

// Returns a reference into the fold map, or to a shared empty set for a note without folds, so
// that reading never adds an entry. The reference dies when the note's entry is erased, which
// happens when its last fold is opened.
const std::set<size_t>& note_folds(const AppWindow& w) {
    static const std::set<size_t> none;
    auto it = w.preview->folded_headings.find(w.doc->path);
    return it == w.preview->folded_headings.end() ? none : it->second;
}

void toggle_in(std::map<std::filesystem::path, std::set<size_t>>& sets,
               const std::filesystem::path& path, size_t index) {
    // `erase` returns how many elements it removed, so 0 means the index was absent and has to be
    // added. A set left empty is taken out of the map, which then holds only notes with something
    // folded.
    auto& set = sets[path];
    if (!set.erase(index)) set.insert(index);
    if (set.empty()) sets.erase(path);
}

}  // namespace

// ---------------------------------------------------------------------------
// Visible blocks
// ---------------------------------------------------------------------------

const PreviewLayoutCache& preview_layout(AppWindow& w) {
    const auto& blocks = w.doc->document.blocks;
    PreviewLayoutCache& c = w.preview->layout_cache;
    const std::set<size_t>& folds = note_folds(w);
    // The folds are compared by value with the copy kept in the cache, so code that changes them
    // has nothing to invalidate. The ids are compared only when there are blocks, since `front`
    // and `back` of an empty list are undefined.
    bool same =
        c.valid && c.block_count == blocks.size() && c.path == w.doc->path &&
        (blocks.empty() || (c.first_id == blocks.front().id && c.last_id == blocks.back().id)) &&
        c.folds == folds;
    if (same) return c;
    bool same_parse =
        c.valid && c.block_count == blocks.size() && c.path == w.doc->path &&
        (blocks.empty() || (c.first_id == blocks.front().id && c.last_id == blocks.back().id));
    // When only the folds changed, this part is skipped: section lengths, drawn heights and kept
    // code lines belong to the parse and stay valid, and just the visible list is rebuilt.
    if (!same_parse) {
        c.section_lengths = heading_section_lengths(blocks);
        // A new parse of the same note with as many blocks (a ticked task,
        // a typed word) keeps the drawn heights as the blocks' sizes until
        // they are drawn again, so the page under the viewport does not
        // move; any other parse starts from estimates.
        const bool same_shape =
            c.valid && c.block_heights && c.block_count == blocks.size() && c.path == w.doc->path;
        // A fresh vector replaces the old one instead of resizing it, so another holder of the old
        // pointer keeps a vector of the old size. 0 marks a block as not drawn yet.
        if (!same_shape)
            c.block_heights = std::make_shared<std::vector<float>>(blocks.size(), 0.0f);
        c.code_blocks.clear();
        if (!c.header_height) c.header_height = std::make_shared<float>(0.0f);
    }
    // Must come after the section lengths were refreshed above, because folded sections are
    // skipped by those lengths.
    c.visible = visible_blocks(blocks, c.section_lengths, folds);
    c.path = w.doc->path;
    c.block_count = blocks.size();
    if (!blocks.empty()) {
        c.first_id = blocks.front().id;
        c.last_id = blocks.back().id;
    }
    c.folds = folds;
    c.valid = true;
    return c;
}

std::vector<VisibleBlock> visible_preview_block_indices(AppWindow& w) {
    return preview_layout(w).visible;
}

// ---------------------------------------------------------------------------
// Selection and copying
// ---------------------------------------------------------------------------

std::optional<BlockRange> preview_selected_blocks(const AppWindow& w) {
    return selected_block_range(w.preview->preview_selection_anchor,
                                w.preview->preview_selection_focus, w.doc->document.blocks.size());
}

std::string preview_selected_blocks_plain(const AppWindow& w) {
    std::string joined;
    auto range = preview_selected_blocks(w);
    if (!range) return joined;
    const auto& blocks = w.doc->document.blocks;
    // Both ends are included. The range was clamped to this same block list, so `blocks[i]` stays
    // in bounds even when the stored anchor or focus does not.
    for (size_t i = range->first; i <= range->last; ++i) {
        std::string plain = format_preview_block_plain(blocks[i]);
        if (plain.empty()) continue;
        if (!joined.empty()) joined += "\n\n";
        joined += plain;
    }
    return joined;
}

void clear_preview_selection(AppWindow& w) {
    PreviewState& p = *w.preview;
    p.preview_context_menu.reset();
    p.preview_selection_anchor.reset();
    p.preview_selection_focus.reset();
    p.preview_selected_text.reset();
    p.preview_drag_selecting = false;
}

void select_all_preview(AppWindow& w, ui::Context<AppWindow>& cx) {
    // The snippet goes first because `copy_preview_selection` prefers it to the selected blocks.
    w.preview->preview_selected_text.reset();
    size_t n = w.doc->document.blocks.size();
    if (n > 0) {
        w.preview->preview_selection_anchor = 0;
        w.preview->preview_selection_focus = n - 1;
    }
    const std::string chord = chord_display_text(ChordCommand::CopyPreview);
    set_status(w, LocalText{fmt::format("已全选预览段落（按 {} 复制）", chord),
                            fmt::format("Selected all preview blocks (Press {} to copy)", chord)});
    cx.notify();
}

void copy_preview_selection(AppWindow& w, ui::Context<AppWindow>& cx) {
    // The status line claims a copy only when the clipboard call succeeded; the redraw is asked
    // for either way.
    auto copy = [&](std::string text, std::string_view zh, std::string_view en) {
        if (copy_to_clipboard(w, std::move(text), cx)) {
            set_status(w, LocalText{std::string(zh), std::string(en)});
        }
        cx.notify();
    };
    const PreviewState& p = *w.preview;
    if (p.preview_selected_text && !p.preview_selected_text->empty()) {
        copy(*p.preview_selected_text, "📋 已复制选中预览片段", "📋 Copied selected preview snippet");
        return;
    }
    // A selection whose blocks all give empty text counts as no selection here, so the whole note
    // is copied instead.
    if (std::string joined = preview_selected_blocks_plain(w); !joined.empty()) {
        copy(std::move(joined), "📋 已复制选中预览段落", "📋 Copied selected preview block(s)");
        return;
    }
    // The note's own source text is preferred; Markdown is written back from the parsed blocks
    // only when that text is empty.
    std::string whole = w.doc->raw_text.empty() ? w.doc->document.to_markdown() : w.doc->raw_text;
    if (whole.empty()) return;
    copy(std::move(whole), "📋 已复制当前笔记全文", "📋 Copied entire note content");
}

void preview_block_mouse_down(AppWindow& w, size_t index, const ui::MouseDownEvent& event,
                              ui::Window& window, ui::Context<AppWindow>& cx) {
    PreviewState& p = *w.preview;
    p.preview_context_menu.reset();
    p.preview_selected_text.reset();
    if (event.click_count > 1) {
        p.preview_drag_selecting = false;
        if (index < w.doc->document.blocks.size()) {
            // Copied out of the block, so the string handed to the editor does not depend on the
            // document staying unchanged during the call.
            std::string text = w.doc->document.blocks[index].text;
            edit_at_block_text(w, text, &window, cx);
        }
        cx.notify();
        return;
    }
    // With the anchor at 2, a shift press on 5 selects 2 to 5 and a further one on 0 selects 0 to
    // 2: the anchor stays and only the focus moves.
    if (!event.modifiers.shift || !p.preview_selection_anchor) p.preview_selection_anchor = index;
    p.preview_selection_focus = index;
    p.preview_drag_selecting = true;
    cx.notify();
}

void preview_block_mouse_move(AppWindow& w, size_t index, ui::Context<AppWindow>& cx) {
    PreviewState& p = *w.preview;
    // Moves within the block that already has the focus are dropped, so a drag asks for a redraw
    // only when it reaches another block.
    if (!p.preview_drag_selecting || p.preview_selection_focus == index) return;
    p.preview_selection_focus = index;
    cx.notify();
}

void preview_block_right_down(AppWindow& w, size_t index, const ui::MouseDownEvent& event,
                              ui::Context<AppWindow>& cx) {
    PreviewState& p = *w.preview;
    // The file tree's and the editor's context menus are closed first, so that they do not stay
    // open beside this one.
    w.tree->tree_context_menu.reset();
    w.doc->editor_context_menu.reset();
    p.preview_drag_selecting = false;
    auto range = preview_selected_blocks(w);
    if (!range || !range->contains(index)) {
        p.preview_selection_anchor = index;
        p.preview_selection_focus = index;
    }
    p.preview_context_menu =
        PreviewContextMenuState{.x = event.position.x, .y = event.position.y, .block_index = index};
    cx.notify();
}

// ---------------------------------------------------------------------------
// Folds and scrolling
// ---------------------------------------------------------------------------

void toggle_heading_fold(AppWindow& w, size_t index, ui::Context<AppWindow>& cx) {
    toggle_in(w.preview->folded_headings, w.doc->path, index);
    cx.notify();
}

void unfold_heading(AppWindow& w, size_t index, ui::Context<AppWindow>& cx) {
    // Looked up with `find`, since indexing the map would leave an empty entry behind for a note
    // without folds.
    auto it = w.preview->folded_headings.find(w.doc->path);
    if (it != w.preview->folded_headings.end()) {
        it->second.erase(index);
        if (it->second.empty()) w.preview->folded_headings.erase(it);
    }
    cx.notify();
}

bool is_code_block_folded(const AppWindow& w, size_t index) {
    auto it = w.preview->folded_code_blocks.find(w.doc->path);
    return it != w.preview->folded_code_blocks.end() && it->second.contains(index);
}

void toggle_code_block_fold(AppWindow& w, size_t index, ui::Context<AppWindow>& cx) {
    toggle_in(w.preview->folded_code_blocks, w.doc->path, index);
    cx.notify();
}

void reveal_preview_block(AppWindow& w, size_t index, ui::Context<AppWindow>& cx) {
    // Each pass opens the outermost fold hiding the block and then fetches the layout again, as
    // its copy of the folds is out of date by then. The fold set shrinks every time, so the loop
    // ends.
    for (;;) {
        const PreviewLayoutCache& layout = preview_layout(w);
        auto hiding = folded_heading_hiding(w.doc->document.blocks, layout.section_lengths,
                                            layout.folds, index);
        if (!hiding) break;
        unfold_heading(w, *hiding, cx);
    }
}

void scroll_preview_to_block(AppWindow& w, size_t index) {
    const PreviewLayoutCache& layout = preview_layout(w);
    auto position = visible_position(layout.visible, index);
    if (!position) {
        auto heading = folded_heading_hiding(w.doc->document.blocks, layout.section_lengths,
                                             layout.folds, index);
        // The outermost folded heading is itself visible, so it has a position to scroll to when
        // the block has none.
        if (heading) position = visible_position(layout.visible, *heading);
    }
    if (!position) return;
    // The block's top by the page's own arithmetic (only the blocks near the
    // viewport exist on a long page), kept there by the page as it draws
    // the blocks around it (`follow_preview_scroll_anchor`).
    const float top = page_geometry(layout).block_top(*position);
    w.preview->preview_scroll.set_offset({0, top});
    w.preview->scroll_anchor =
        PreviewScrollAnchor{.note = w.doc->path, .block = index, .offset = top};
}

bool follow_preview_scroll_anchor(AppWindow& w, const PageGeometry& geometry) {
    std::optional<PreviewScrollAnchor>& anchor = w.preview->scroll_anchor;
    if (!anchor) return false;
    ui::ScrollHandle& scroll = w.preview->preview_scroll;
    // An offset counts as moved only when it is away from both the anchored offset and that offset
    // cut to the page's end. With the anchor at 900 and a maximum of 700, a view at 700 was merely
    // held back, while one at 650 was scrolled.
    const float now = scroll.offset().y;
    // Held back by the end of the page, or scrolled by the reader: the
    // anchor has done its work.
    const bool moved = std::abs(now - anchor->offset) > 0.5f &&
                       std::abs(now - std::min(anchor->offset, scroll.max_offset().y)) > 0.5f;
    // Reads the cache as it stands, so `preview_layout` has to have run for the open note, and
    // `geometry` has to come from that same layout for the position to fit its heights.
    const PreviewLayoutCache& layout = w.preview->layout_cache;
    auto position = visible_position(layout.visible, anchor->block);
    if (moved || anchor->note != w.doc->path || !position) {
        anchor.reset();
        return false;
    }
    // The new top is stored as well as applied, so that the next call compares the view with this
    // offset. If a block above was assumed 32 high and is drawn 80 high, the target's top moves
    // down by 48.
    anchor->offset = geometry.block_top(*position);
    scroll.set_offset({0, anchor->offset});
    return true;
}

void jump_to_footnote(AppWindow& w, std::string_view id, ui::Context<AppWindow>& cx) {
    const auto& blocks = w.doc->document.blocks;
    auto target = find_footnote_definition(blocks, id);
    if (!target) return;
    // Open every folded heading whose section hides the definition.
    for (;;) {
        const PreviewLayoutCache& layout = preview_layout(w);
        auto hiding = folded_heading_hiding(blocks, layout.section_lengths, layout.folds, *target);
        if (!hiding) break;
        unfold_heading(w, *hiding, cx);
    }
    // Scrolls only after the folds are open, because the offset is computed from the visible list.
    // The redraw below is still needed when nothing was folded, as scrolling does not ask for one.
    scroll_preview_to_block(w, *target);
    cx.notify();
}

// ---------------------------------------------------------------------------
// Overlay entries
// ---------------------------------------------------------------------------

Overlay preview_context_menu_overlay() {
    return Overlay{
        .id = "preview-context-menu",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.preview->preview_context_menu.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.preview->preview_context_menu.reset(); },
        .render = render_preview_context_menu,
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

Overlay preview_selection_overlay() {
    return Overlay{
        .id = "preview-selection",
        .is_open =
            [](const AppWindow& w, const ui::App&) {
                // A finished block selection without a snippet does not count as open; only a
                // running drag or a snippet does. Closing still clears the blocks along with both.
                return w.preview->preview_drag_selecting ||
                       w.preview->preview_selected_text.has_value();
            },
        .close =
            [](AppWindow& w, Overlay::Cx&) {
                w.preview->preview_selection_anchor.reset();
                w.preview->preview_selection_focus.reset();
                w.preview->preview_drag_selecting = false;
                w.preview->preview_selected_text.reset();
            },
        .keys = OverlayKeys::Shares,
        .escape_priority = 3,
        .after_escape = AfterEscape::KeepFocus,
    };
}

Overlay property_input_overlay() {
    // Closing only hides the field; the text in `property_input` is left as it is.
    return Overlay{
        .id = "property-input",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.preview->show_property_input; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.preview->show_property_input = false; },
        .keys = OverlayKeys::Shares,
        .escape_priority = 19,
    };
}

}  // namespace ombrix::app
