// The buffer, its selection and whole-text undo.
#include "markdown_editor/markdown_editor.hpp"

#include <algorithm>
#include <cmath>

#include "markdown_editor/offset_mapping.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/text_transforms.hpp"

namespace ombrix::app {

namespace {

// Joins the lines with nothing between them, so "a\r\nb" becomes "ab"; going byte by byte cannot
// split a character, as UTF-8 has no CR or LF byte inside a longer one.
std::string without_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

// Drops a carriage return only when a line feed follows; a lone one stays in the text.
std::string crlf_to_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Copies whole stretches between carriage returns (most text has none).
    size_t from = 0;
    for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 < text.size() && text[cr + 1] == '\n') {
            out.append(text.substr(from, cr - from));
            // The next stretch begins at the line feed itself: for "a\r\nb" the loop appends "a",
            // and the tail after it adds "\nb".
            from = cr + 1;
        }
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

MarkdownEditor::MarkdownEditor(std::string initial_text) : content_(std::move(initial_text)) {
    selected_range = {content_.size(), content_.size()};
}

size_t MarkdownEditor::cursor() const {
    return snap_offset(content_, selection_reversed ? selected_range.start : selected_range.end);
}

std::string MarkdownEditor::selected_text() const {
    if (selected_range.start >= selected_range.end) return {};
    size_t s = snap_offset(content_, selected_range.start);
    size_t e = snap_offset(content_, selected_range.end);
    if (s >= e) return {};
    return content_.substr(s, e - s);
}

SnapshotSelection MarkdownEditor::current_selection() const {
    return {selected_range.start, selected_range.end, selection_reversed};
}

// Keeps the rule for selected_range: both ends are snapped against the current content_, so a new
// text must be in place before this is called, and an end before the start is moved up to it.
void MarkdownEditor::set_selection(size_t start, size_t end, bool reversed) {
    start = snap_offset(content_, start);
    end = snap_offset(content_, end);
    if (end < start) end = start;
    selected_range = {start, end};
    selection_reversed = reversed;
}

void MarkdownEditor::emit_text_change(EditorContext& cx) {
    cx.emit(MarkdownEditorEvent::Changed{content_});
    if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{cursor()});
}

void MarkdownEditor::set_content(std::string_view text, EditorContext& cx) {
    content_ = single_line ? without_line_breaks(text) : std::string(text);
    // Zero and zero claim no byte as unchanged, so the next layout() syncs the whole text.
    note_change(0, 0);
    selected_range = {content_.size(), content_.size()};
    selection_reversed = false;
    marked_range_.reset();
    history_.clear();
    match_ranges.clear();
    active_match.reset();
    layout_dirty = true;
    cx.notify();
}

void MarkdownEditor::set_content_with_undo(std::string_view text, EditorContext& cx) {
    std::string normalized = single_line ? without_line_breaks(text) : crlf_to_lf(text);
    if (normalized == content_) return;
    push_undo_snapshot();
    // Needs the old text, so it runs before content_ is moved away.
    history_.note_edit(content_, 0, content_.size(), normalized);
    std::string before = std::move(content_);
    content_ = std::move(normalized);
    note_replaced(before);
    set_selection(selected_range.start, selected_range.end, selection_reversed);
    marked_range_.reset();
    layout_dirty = true;
    match_ranges.clear();
    active_match.reset();
    cx.notify();
}

void MarkdownEditor::apply_text_edit(size_t start, size_t end, std::string_view text,
                                     EditorContext& cx) {
    // Declared out here because text may become a view into it and is used until the end.
    std::string filtered;
    if (single_line && text.find_first_of("\r\n") != std::string_view::npos) {
        filtered = without_line_breaks(text);
        text = filtered;
    }
    // The step stores the selection as it is now, before the edit moves the caret.
    push_undo_snapshot();
    start = snap_offset(content_, start);
    end = snap_offset(content_, end);
    if (end < start) end = start;
    history_.note_edit(content_, start, end, text);
    // Measured on the old text: replacing 0 to 5 of "hello world" by "bye" notes prefix 0 and
    // suffix 6, and the caret lands at 3.
    note_change(start, content_.size() - end);
    content_.replace(start, end - start, text);
    size_t caret = start + text.size();
    selected_range = {caret, caret};
    selection_reversed = false;
    marked_range_.reset();
    layout_dirty = true;
    emit_text_change(cx);
    cx.notify();
}

void MarkdownEditor::note_change(size_t prefix, size_t suffix) {
    ++revision_;
    // Changes since the last layout() fold into one: only bytes that each of them left alone still
    // count as unchanged, so (4, 10) followed by (7, 2) gives (4, 2).
    if (pending_change_) {
        pending_change_->prefix = std::min(pending_change_->prefix, prefix);
        pending_change_->suffix = std::min(pending_change_->suffix, suffix);
    } else {
        pending_change_ = PendingChange{prefix, suffix};
    }
}

void MarkdownEditor::note_replaced(std::string_view before) {
    std::string_view after = content_;
    size_t limit = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    // Stopping at limit - prefix keeps the two ends from overlapping: "aa" turned into "aaa" has
    // prefix 2 and suffix 0, where a free count would claim the same bytes twice.
    while (suffix < limit - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    note_change(prefix, suffix);
}

// Edits only note what changed; the sync waits until here, so several edits between two calls cost
// one.
EditorLayout& MarkdownEditor::layout() {
    if (!layout_.synced()) {
        layout_.sync(content_, 0, 0);
        pending_change_.reset();
    } else if (pending_change_) {
        layout_.sync(content_, pending_change_->prefix, pending_change_->suffix);
        pending_change_.reset();
    }
    // Set on each call, as pending_change_ says nothing about the composition range.
    layout_.set_marked(marked_range_);
    return layout_;
}

void MarkdownEditor::push_undo_snapshot() {
    history_.push_step(current_selection());
}

void MarkdownEditor::undo(EditorContext& cx) {
    step_history(HistoryDirection::Undo, cx);
}

void MarkdownEditor::redo(EditorContext& cx) {
    step_history(HistoryDirection::Redo, cx);
}

void MarkdownEditor::step_history(HistoryDirection direction, EditorContext& cx) {
    const bool back = direction == HistoryDirection::Undo;
    // Comes before the patch is looked up, so the patch and the step taken below see the same
    // history.
    history_.settle_composition();
    const TextPatch* patch = back ? history_.next_undo_patch() : history_.next_redo_patch();
    if (patch) {
        // The patch fits the text before the step, so it is turned into prefix and suffix now,
        // ahead of undo() or redo() changing content_: 20 bytes with a patch at 5 of length 3 give
        // 5 and 12. The inner min keeps the subtraction from going below zero.
        note_change(patch->start,
                    content_.size() - std::min(content_.size(), patch->start + patch->length));
    }
    auto restored = back ? history_.undo(content_, current_selection())
                         : history_.redo(content_, current_selection());
    if (!restored) {
        // With no step to take, the selection and the marked range stay as they are and no text
        // change is emitted.
        cx.beep();
        return;
    }
    set_selection(restored->start, restored->end, restored->reversed);
    marked_range_.reset();
    layout_dirty = true;
    emit_text_change(cx);
    cx.notify();
}

EditorSessionState MarkdownEditor::export_session_state() const {
    // Holds a copy of the history, so settling it does not end the composition in this editor.
    EditorSessionState state{content_, history_, selected_range.start, selected_range.end,
                             selection_reversed};
    // An open composition counts as typed text in the saved session.
    state.history.settle_composition();
    return state;
}

void MarkdownEditor::restore_session_state(EditorSessionState state, std::string_view disk_text,
                                           EditorContext& cx) {
    std::string disk = single_line ? without_line_breaks(disk_text) : crlf_to_lf(disk_text);
    state.history.settle_composition();
    if (state.content != disk) {
        // The file changed behind the session: the disk wins, and one undo
        // brings the session's text back.
        state.history.push_snapshot_of(
            disk, state.content,
            {state.selection_start, state.selection_end, state.selection_reversed});
        // The selection follows the text it was in, not its old byte offsets.
        state.selection_start =
            map_offset_through_change(state.content, disk, state.selection_start);
        // Both ends are mapped only after the snapshot above took the old offsets, which belong to
        // the session's own text.
        state.selection_end = map_offset_through_change(state.content, disk, state.selection_end);
    }
    content_ = std::move(disk);
    note_change(0, 0);
    history_ = std::move(state.history);
    set_selection(state.selection_start, state.selection_end, state.selection_reversed);
    marked_range_.reset();
    layout_dirty = true;
    match_ranges.clear();
    active_match.reset();
    cx.notify();
}

void EditorSessionState::take_rewritten_text(std::string_view disk_text) {
    std::string disk = crlf_to_lf(disk_text);
    if (disk == content) return;
    selection_start = map_offset_through_change(content, disk, selection_start);
    selection_end = map_offset_through_change(content, disk, selection_end);
    content = std::move(disk);
    // The steps were recorded against the old text and would not fit the new one.
    history.clear();
}

void MarkdownEditor::take_rewritten_text(std::string_view text, EditorContext& cx) {
    std::string normalized = single_line ? without_line_breaks(text) : crlf_to_lf(text);
    if (normalized == content_) return;
    const size_t start = map_offset_through_change(content_, normalized, selected_range.start);
    const size_t end = map_offset_through_change(content_, normalized, selected_range.end);
    std::string before = std::move(content_);
    content_ = std::move(normalized);
    // Compares old and new text, so a small rewrite in a long note leaves most of it marked as
    // unchanged for the layout.
    note_replaced(before);
    history_.clear();
    set_selection(start, end, selection_reversed);
    marked_range_.reset();
    layout_dirty = true;
    match_ranges.clear();
    active_match.reset();
    cx.notify();
}

void MarkdownEditor::set_font_size(float size, EditorContext& cx) {
    size = std::clamp(size, 11.0f, 26.0f);
    // A size of 14 gives 23.8, rounded to 24; at 11 the result is 19 and the floor of 20 applies.
    float height = std::max(20.0f, std::round(1.7f * size));
    if (std::abs(font_size - size) <= 0.1f && std::abs(line_height - height) <= 0.1f) return;
    font_size = size;
    line_height = height;
    line_shapes_stale = true;
    cx.notify();
}

void MarkdownEditor::perform_edit(const TextEdit& edit, EditorContext& cx) {
    if (edit.changes_text()) apply_text_edit(edit.start, edit.end, edit.text, cx);
    // Follows the edit because apply_text_edit() leaves a caret behind the inserted text, which
    // would replace the selection set here.
    set_selection(edit.selection_start, edit.selection_end, false);
    cx.notify();
}

void MarkdownEditor::wrap_selection(std::string_view prefix, std::string_view suffix,
                                    std::string_view placeholder, EditorContext& cx, bool focus) {
    perform_edit(toggle_inline_wrap_edit(content_, selected_range.start, selected_range.end, prefix,
                                         suffix, placeholder),
                 cx);
    if (focus) cx.focus_editor();
}

}  // namespace ombrix::app
