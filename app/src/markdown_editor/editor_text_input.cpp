// Typed text and input-method compositions.
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/text_transforms.hpp"

namespace ombrix::app {

void MarkdownEditor::replace_text_in_range(std::optional<ByteRange> range, std::string_view text,
                                           EditorContext& cx) {
    // An explicit range takes precedence even while a composition is open.
    if (!range && marked_range_) {
        // Commits the composition; the undo step it records is the text
        // from before the composition began.
        apply_text_edit(marked_range_->start, marked_range_->end, text, cx);
        return;
    }
    ByteRange target = range.value_or(selected_range);
    // Pairing is left out during a composition and in single-line fields. The offsets are snapped
    // first because the pairing code slices the text at them as they are.
    if (!marked_range_ && !single_line) {
        size_t s = snap_offset(content_, target.start);
        size_t e = std::max(s, snap_offset(content_, target.end));
        if (auto edit = compute_auto_pair_edit(content_, s, e, text)) {
            perform_edit(*edit, cx);
            return;
        }
    }
    apply_text_edit(target.start, target.end, text, cx);
}

void MarkdownEditor::replace_and_mark_text_in_range(std::optional<ByteRange> range,
                                                    std::string_view text,
                                                    std::optional<ByteRange> selection_in_text,
                                                    EditorContext& cx) {
    // Each update of a composition replaces the previous one, unless the caller names a range; the
    // first one replaces the selection.
    ByteRange target = range ? *range : marked_range_.value_or(selected_range);
    size_t start = snap_offset(content_, target.start);
    size_t end = std::max(start, snap_offset(content_, target.end));

    // Runs only for the first update and before the text changes, so that the selection handed
    // over is the one from before the composition.
    if (!marked_range_) history_.begin_composition(current_selection());
    history_.note_edit(content_, start, end, text);
    // Both notes describe the old text and so must come before the replace. The second argument is
    // the length of the unchanged tail: replacing 4-6 in 10 bytes passes 4 and 4.
    note_change(start, content_.size() - end);
    content_.replace(start, end - start, text);

    if (text.empty()) {
        marked_range_.reset();
    } else {
        marked_range_ = ByteRange{start, start + text.size()};
    }
    if (selection_in_text) {
        // The given selection counts from the start of `text`: with start 4, a selection of 1-2
        // becomes 5-6.
        size_t a = start + snap_offset(text, selection_in_text->start);
        size_t b = start + snap_offset(text, selection_in_text->end);
        selected_range = {std::min(a, b), std::max(a, b)};
    } else {
        selected_range = {start + text.size(), start + text.size()};
    }
    selection_reversed = false;
    layout_dirty = true;
    // An emptied composition is closed; whatever it changed stays undoable.
    if (!marked_range_) history_.settle_composition();
    cx.emit(MarkdownEditorEvent::Changed{content_});
    cx.notify();
}

// Leaves the composed text in place and only ends its marking and its open undo step.
void MarkdownEditor::unmark_text() {
    marked_range_.reset();
    history_.settle_composition();
}

}  // namespace ombrix::app
