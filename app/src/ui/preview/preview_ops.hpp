#pragma once

// Operations of the rendered preview: block selection, copying, folds,
// scrolling to a block, and the visible-block list the page draws.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/input.hpp"
#include "ui/preview/preview_model.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// The open note's section lengths and visible blocks under its folds,
// recomputed only when the parse, the note or its folds changed.
const PreviewLayoutCache& preview_layout(AppWindow& w);

// The visible blocks of the open note, in order (block index, section length).
std::vector<VisibleBlock> visible_preview_block_indices(AppWindow& w);

// The selected blocks of the open note, none when nothing is selected.
std::optional<BlockRange> preview_selected_blocks(const AppWindow& w);

// The selected blocks of the open note in document order, each as plain
// text, empty ones left out, joined by blank lines; empty when nothing is
// selected.
std::string preview_selected_blocks_plain(const AppWindow& w);

// Forgets the block selection, the snippet, the drag and the context menu
// (every file opened starts without them).
void clear_preview_selection(AppWindow& w);

// Selects every block of the preview; nothing for an empty note. Clears the
// snippet and says so in the status bar.
void select_all_preview(AppWindow& w, ui::Context<AppWindow>& cx);

// Copies the snippet when there is one, else the selected blocks as plain
// text joined by blank lines, else the whole note; the status bar says
// which. An empty note copies nothing.
void copy_preview_selection(AppWindow& w, ui::Context<AppWindow>& cx);

// Left press on block `index`: a double press goes into the editor at the
// block's text; otherwise it starts (or, with shift and an anchor,
// extends) the selection and a drag.
void preview_block_mouse_down(AppWindow& w, size_t index, const ui::MouseDownEvent& event,
                              ui::Window& window, ui::Context<AppWindow>& cx);
// The pointer moved over block `index`: while dragging the selection follows.
void preview_block_mouse_move(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);
// Right press on block `index`: keeps a selection holding it (else selects
// it alone) and opens the context menu at the event.
void preview_block_right_down(AppWindow& w, size_t index, const ui::MouseDownEvent& event,
                              ui::Context<AppWindow>& cx);

// Folds or unfolds the heading at `index` of the open note.
void toggle_heading_fold(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);
// Unfolds the heading at `index`; nothing when it is not folded.
void unfold_heading(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);
// True while the code block at `index` of the open note is folded.
bool is_code_block_folded(const AppWindow& w, size_t index);
// Folds or unfolds the code block at `index` of the open note.
void toggle_code_block_fold(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);

// Unfolds every folded heading whose section hides block `index`.
void reveal_preview_block(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);

// Scrolls the preview so that block `index` starts at the top of the view
// (as far as the page's end allows); a block hidden under a folded heading
// scrolls to that heading. The page keeps it there while the heights of
// the blocks around it are measured (`follow_preview_scroll_anchor`).
void scroll_preview_to_block(AppWindow& w, size_t index);

struct PageGeometry;
// What the page does before it is built: while a jump's block is anchored,
// the view is scrolled to that block's top by the heights known now. False
// (and the anchor dropped) once the view was scrolled otherwise, another
// note shows or the block is gone.
bool follow_preview_scroll_anchor(AppWindow& w, const PageGeometry& geometry);

// Scrolls to the first definition of footnote `id`, unfolding the headings
// that hide it; nothing when the note has no such definition.
void jump_to_footnote(AppWindow& w, std::string_view id, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
