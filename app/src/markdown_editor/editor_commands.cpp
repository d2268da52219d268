// Command entry points that run a text transform on the editor.
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/markdown_table.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/text_search.hpp"
#include "markdown_editor/text_transforms.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

// Swaps the text as a single edit, and does nothing if it is identical. The caret is read before
// the edit and put back at the same byte offset, not the same word: if 3 bytes vanish before a
// caret at 20, it stays at 20, beside what used to be at 23. Any selection is collapsed.
void MarkdownEditor::replace_whole_text(std::string new_text, EditorContext& cx) {
    if (new_text == content_) return;
    size_t kept = cursor();
    apply_text_edit(0, content_.size(), new_text, cx);
    set_selection(kept, kept, false);
    cx.notify();
}

// The `return` leaves the method that uses the macro, and `single_line` and `cx` are taken from
// there, so it works only inside editor methods with a `cx` parameter. `call` is evaluated after
// the single-line check, and an empty result changes nothing. The loop makes it one statement that
// needs a semicolon.
#define OMBRIX_LINE_COMMAND(call)                        \
    do {                                                 \
        if (single_line) return;                         \
        if (auto edit = (call)) perform_edit(*edit, cx); \
    } while (false)

void MarkdownEditor::trigger_sort_lines(SortOrder order, EditorContext& cx) {
    OMBRIX_LINE_COMMAND(
        sort_selected_lines_edit(content_, selected_range.start, selected_range.end, order));
}

void MarkdownEditor::trigger_wrap_callout(const CalloutWords& words, EditorContext& cx) {
    OMBRIX_LINE_COMMAND(
        wrap_callout_edit(content_, selected_range.start, selected_range.end, words));
}

void MarkdownEditor::trigger_heading_level(HeadingStep step, EditorContext& cx) {
    OMBRIX_LINE_COMMAND(
        adjust_heading_level_edit(content_, selected_range.start, selected_range.end, step));
}

void MarkdownEditor::trigger_toggle_comment(EditorContext& cx) {
    OMBRIX_LINE_COMMAND(toggle_comment_edit(content_, selected_range.start, selected_range.end));
}

void MarkdownEditor::trigger_toggle_checkbox(EditorContext& cx) {
    OMBRIX_LINE_COMMAND(toggle_checkbox_edit(content_, selected_range.start, selected_range.end));
}

void MarkdownEditor::trigger_wrap_code_block(EditorContext& cx) {
    OMBRIX_LINE_COMMAND(wrap_code_block_edit(content_, selected_range.start, selected_range.end));
}

void MarkdownEditor::trigger_toggle_blockquote(EditorContext& cx) {
    OMBRIX_LINE_COMMAND(toggle_blockquote_edit(content_, selected_range.start, selected_range.end));
}

#undef OMBRIX_LINE_COMMAND

// Works on the whole note, whatever is selected, unlike the line commands above.
void MarkdownEditor::trigger_format_tables(EditorContext& cx) {
    if (single_line) return;
    replace_whole_text(format_markdown_tables(content_), cx);
}

void MarkdownEditor::trigger_collapse_blank_lines(EditorContext& cx) {
    if (single_line) return;
    replace_whole_text(collapse_blank_lines(content_), cx);
}

// Also works in single-line inputs, and needs a selection.
void MarkdownEditor::trigger_case_transform(LetterCase letter_case, EditorContext& cx) {
    size_t lo = std::min(selected_range.start, selected_range.end);
    // The upper end is clamped to the text so that the view and the edit cover the same bytes.
    size_t hi = std::min(std::max(selected_range.start, selected_range.end), content_.size());
    if (lo >= hi) return;
    std::string_view selected = std::string_view(content_).substr(lo, hi - lo);
    std::string converted =
        letter_case == LetterCase::Upper ? core::to_upper(selected) : core::to_lower(selected);
    // The new selection uses the converted length because changing case can change the byte count
    // in UTF-8: "ı" takes two bytes, its capital "I" one.
    size_t length = converted.size();
    apply_text_edit(lo, hi, converted, cx);
    set_selection(lo, lo + length, false);
    cx.notify();
}

// Judged at the start of the selection, which is where pasted text will begin.
bool MarkdownEditor::is_cursor_inside_code_fence() const {
    return is_inside_code_fence(content_, selected_range.start);
}

std::vector<ByteRange> MarkdownEditor::find_occurrences(std::string_view query) const {
    std::vector<ByteRange> out;
    // The full qualification is needed: inside this method the plain name would find the member
    // itself, not the free function. The ranges are offsets into the current text and no longer
    // fit once it is edited.
    for (auto [start, end] : ombrix::app::find_occurrences(content_, query))
        out.push_back({start, end});
    return out;
}

}  // namespace ombrix::app
