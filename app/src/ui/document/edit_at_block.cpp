// Double-clicking a preview block: into the source editor, with the block's
// first line selected.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// The first line of `text` that is not blank, trimmed.
std::string_view first_non_blank_line(std::string_view text) {
    std::string_view found;
    core::for_each_line<core::LineEnds::LfOrCrLf>(text, [&](const core::TextLine& line) {
        found = core::trim(line.text);
        return found.empty();
    });
    return found;
}

}  // namespace

void edit_at_block_text(AppWindow& w, std::string_view text, ui::Window* window, WindowCx& cx) {
    DocumentState& d = *w.doc;
    // The double click that leads here edits; its first click ticks nothing.
    w.preview->pending_task_tick.reset();
    if (d.view_kind != ViewKind::Markdown) return;
    std::string needle(first_non_blank_line(text));
    if (!d.is_editing) toggle_edit_mode(w, window, cx);
    if (!needle.empty()) {
        std::optional<size_t> start;
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            auto ranges = e.find_occurrences(needle);
            if (ranges.empty()) return;
            e.selected_range = ranges.front();
            e.selection_reversed = false;
            start = ranges.front().start;
            ecx.notify();
        });
        if (start) scroll_editor_to_byte_offset(w, *start, cx);
    }
    cx.notify();
}

}  // namespace ombrix::app
