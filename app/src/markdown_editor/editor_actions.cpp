// What the editor's keys do: cursor movement over visual rows, deletion,
// Enter with list continuation, Tab and Shift-Tab, line transforms and the
// keys an owner takes over (completion lists, submitting an input).
#include <charconv>
#include <fmt/format.h>

#include "markdown_editor/completion_prefix.hpp"
#include "markdown_editor/list_prefix.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/text_transforms.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// The marker that starts the item after one with marker `prefix`.
std::string next_list_marker(const std::string& prefix) {
    // A ticked item is also followed by an unticked one: "- [x] " gives "- [ ] ".
    if (prefix.size() >= 3 && prefix.starts_with("- [")) return "- [ ] ";
    const size_t dot = prefix.find(". ");
    if (dot != std::string::npos && dot > 0) {
        uint64_t n = 0;
        auto [end, ec] = std::from_chars(prefix.data(), prefix.data() + dot, n);
        // The number must fill everything before the dot, so "9. " gives "10. ". A value that does
        // not parse, or the largest one, which would wrap to 0, falls through and repeats the
        // marker unchanged, as plain bullets do.
        if (ec == std::errc() && end == prefix.data() + dot && n != UINT64_MAX) {
            return fmt::format("{}. ", n + 1);
        }
    }
    return prefix;
}

}  // namespace

// Moves the caret by visual rows while aiming at a remembered x position, so that passing through
// a short row does not lose the column. The remembered x is used only if the caret is still where
// the last vertical move left it and the text revision is the same; otherwise x is measured from
// the current caret.
void MarkdownEditor::move_vertically(int delta, bool extend, EditorContext& cx) {
    const size_t c = cursor();
    std::optional<float> goal;
    if (goal_ && goal_->offset == c && goal_->revision == revision_) {
        goal = goal_->x;
    } else {
        goal = row_x_for_offset(c);
    }
    const size_t p = snap_offset(content_, vertical_target_offset(c, delta, goal));
    if (extend) {
        select_to(p);
    } else {
        collapse_at(p);
    }
    // Stored after the move, with the new offset and revision, because those are what the next
    // call compares. When no x could be had, nothing is remembered.
    goal_.reset();
    if (goal) goal_ = GoalColumn{*goal, p, revision_};
    if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{p});
    cx.notify();
}

void MarkdownEditor::move_up(EditorContext& cx) {
    // Here the key belongs to the owner, which gets an event to step through its list; the caret
    // stays put.
    if (single_line || completion_active) {
        cx.emit(MarkdownEditorEvent::CompletionPrev{});
        return;
    }
    move_vertically(-1, false, cx);
}

void MarkdownEditor::move_down(EditorContext& cx) {
    if (single_line || completion_active) {
        cx.emit(MarkdownEditorEvent::CompletionNext{});
        return;
    }
    move_vertically(1, false, cx);
}

// Extending the selection does not check for an open completion list, unlike the plain moves.
void MarkdownEditor::select_up(EditorContext& cx) {
    move_vertically(-1, true, cx);
}
void MarkdownEditor::select_down(EditorContext& cx) {
    move_vertically(1, true, cx);
}

// The four left and right commands end up here. Any horizontal move drops the remembered column,
// so the next vertical move measures a new one.
void MarkdownEditor::move_horizontally(bool forward, bool extend, EditorContext& cx) {
    goal_.reset();
    size_t p = 0;
    // A plain move with a selection only collapses it to the edge in that direction: with 3 to 7
    // selected, right puts the caret at 7 and left at 3.
    if (!extend && !selected_range.empty()) {
        p = forward ? selected_range.end : selected_range.start;
        collapse_at(p);
    } else {
        const size_t c = cursor();
        p = snap_offset(content_,
                        forward ? next_boundary(content_, c) : previous_boundary(content_, c));
        if (extend) {
            select_to(p);
        } else {
            collapse_at(p);
        }
    }
    if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{cursor()});
    cx.notify();
}

void MarkdownEditor::move_left(EditorContext& cx) {
    move_horizontally(false, false, cx);
}
void MarkdownEditor::move_right(EditorContext& cx) {
    move_horizontally(true, false, cx);
}
void MarkdownEditor::select_left(EditorContext& cx) {
    move_horizontally(false, true, cx);
}
void MarkdownEditor::select_right(EditorContext& cx) {
    move_horizontally(true, true, cx);
}

namespace {

// The wrapped row of a laid-out line that holds `offset`; the last row when
// the offset is at the line's end.
size_t visual_row_at(const LineLayoutInfo& info, size_t offset) {
    // Row bounds are relative to the line start and their ends are exclusive, so an offset at a
    // wrap belongs to the following row: with rows 0 to 10 and 10 to 18, 10 gives row 1. `offset`
    // must not lie before the line and `rows` must not be empty, or the subtractions wrap around.
    const size_t rel = std::min(offset - info.start, info.end - info.start);
    for (size_t i = 0; i < info.rows.size(); ++i) {
        if (info.rows[i].end > rel) return i;
    }
    return info.rows.size() - 1;
}

}  // namespace

void MarkdownEditor::move_home(EditorContext& cx) {
    goal_.reset();
    const size_t c = cursor();
    std::optional<size_t> target;
    EditorLayout& lay = layout();
    if (lay.has_shaper()) {
        LineLayoutInfo info = lay.line_layout(content_, lay.line_at_offset(c));
        const size_t k = visual_row_at(info, c);
        const size_t t = info.start + info.rows[k].start;
        // If the caret is already at the row's start, `target` stays empty and the fallback goes
        // to the start of the whole line. Pressing Home twice on a wrapped row therefore reaches
        // the line start. Without a shaper there are no rows and the line start is used at once.
        if (c > t) target = t;
    }
    collapse_at(target ? *target : line_range_at(content_, c).first);
    if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{cursor()});
    cx.notify();
}

void MarkdownEditor::move_end(EditorContext& cx) {
    goal_.reset();
    const size_t c = cursor();
    std::optional<size_t> target;
    EditorLayout& lay = layout();
    if (lay.has_shaper()) {
        LineLayoutInfo info = lay.line_layout(content_, lay.line_at_offset(c));
        const size_t k = visual_row_at(info, c);
        const VisualLineInfo& row = info.rows[k];
        size_t t = info.start + row.end;
        // The end of a row that wraps would count as the next row, so the caret stops one
        // character earlier: a row of ASCII text from 0 to 10 gives 9. The `max` keeps it from
        // leaving the row backwards. Pressing End again finds `c < t` false and goes to the line's
        // end.
        if (k + 1 < info.rows.size() && row.end > row.start) {
            t = std::max(info.start + row.start, previous_boundary(content_, t));
        }
        if (c < t) target = t;
    }
    collapse_at(target ? *target : line_range_at(content_, c).second);
    if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{cursor()});
    cx.notify();
}

void MarkdownEditor::select_all(EditorContext& cx) {
    selected_range = {0, content_.size()};
    selection_reversed = false;
    cx.notify();
}

void MarkdownEditor::backspace(EditorContext& cx) {
    if (!selected_range.empty()) {
        apply_text_edit(selected_range.start, selected_range.end, "", cx);
        return;
    }
    const size_t c = cursor();
    // A pair around the caret is looked for before the ordinary single-character deletion, and
    // only in multi-line text.
    if (!single_line) {
        if (auto pair = pair_backspace_range(content_, c)) {
            apply_text_edit(pair->first, pair->second, "", cx);
            return;
        }
    }
    const size_t p = previous_boundary(content_, c);
    // An unchanged boundary means there is nothing before the caret to delete.
    if (p == c) {
        cx.beep();
        return;
    }
    apply_text_edit(p, c, "", cx);
}

void MarkdownEditor::delete_forward(EditorContext& cx) {
    if (!selected_range.empty()) {
        apply_text_edit(selected_range.start, selected_range.end, "", cx);
        return;
    }
    const size_t c = cursor();
    const size_t n = next_boundary(content_, c);
    if (n == c) {
        cx.beep();
        return;
    }
    apply_text_edit(c, n, "", cx);
}

// Inserts a bare newline, with none of the list continuation that `enter` does.
void MarkdownEditor::new_line(EditorContext& cx) {
    if (single_line) return;
    apply_text_edit(selected_range.start, selected_range.end, "\n", cx);
}

// The cases are tried in order: submit for the owner, replace a selection, insert a plain newline
// outside a list, end the list on an empty item, and otherwise continue it.
void MarkdownEditor::enter(EditorContext& cx) {
    if (single_line || submit_on_enter) {
        cx.emit(MarkdownEditorEvent::Submitted{});
        return;
    }
    if (!selected_range.empty()) {
        apply_text_edit(selected_range.start, selected_range.end, "\n", cx);
        return;
    }
    const size_t c = cursor();
    const auto [ls, le] = line_range_at(content_, c);
    // The scan stops at the caret, so a marker to the right of it is not seen and Enter there
    // inserts a plain newline.
    size_t body = ls;
    while (body < c && (content_[body] == ' ' || content_[body] == '\t')) ++body;
    const std::string indent = content_.substr(ls, body - ls);
    auto prefix = detect_list_prefix(std::string_view(content_).substr(body, c - body));
    if (!prefix) {
        apply_text_edit(c, c, "\n", cx);
        return;
    }
    std::string_view item = std::string_view(content_).substr(body, le - body);
    // The comparison takes the line up to its end, not just to the caret, so an item with text
    // after the caret is not taken for empty. For an empty item, indentation and marker are
    // removed and no newline is added, which ends the list.
    if (core::trim_end(item) == core::trim_end(*prefix)) {
        apply_text_edit(ls, c, "", cx);
        return;
    }
    // With "  3. milk" and marker "3. ", the inserted text is a newline followed by "  4. ". Text
    // after the caret moves into the new item.
    apply_text_edit(c, c, fmt::format("\n{}{}", indent, next_list_marker(*prefix)), cx);
}

void MarkdownEditor::tab(EditorContext& cx) {
    if (single_line || completion_active) {
        cx.emit(MarkdownEditorEvent::CompletionAccept{});
        return;
    }
    // A selection is replaced by the two spaces, not indented.
    if (!selected_range.empty()) {
        apply_text_edit(selected_range.start, selected_range.end, "  ", cx);
        return;
    }
    const size_t c = cursor();
    auto edit = list_indent_edit(content_, c, IndentStep::Indent);
    if (!edit) {
        apply_text_edit(c, c, "  ", cx);
        return;
    }
    apply_text_edit(edit->start, edit->end, edit->text, cx);
    // The offset refers to the text after the edit, so the caret is placed only once that has been
    // applied.
    collapse_at(std::min(edit->selection_start, content_.size()));
    cx.emit(MarkdownEditorEvent::CursorMoved{cursor()});
    cx.notify();
}

void MarkdownEditor::outdent(EditorContext& cx) {
    if (single_line) return;
    auto edit = list_indent_edit(content_, cursor(), IndentStep::Outdent);
    if (!edit) return;
    // An edit may only move the caret; then the text is left alone.
    if (edit->changes_text()) apply_text_edit(edit->start, edit->end, edit->text, cx);
    collapse_at(std::min(edit->selection_start, content_.size()));
    cx.notify();
}

// Shared last step of deleting, moving and duplicating lines. The transform gives its selection as
// offsets into the resulting text, so they are snapped against `content_` after the edit. No edit
// leaves text and selection as they were.
void MarkdownEditor::run_line_transform(std::optional<TextEdit> edit, EditorContext& cx) {
    if (!edit) return;
    if (edit->changes_text()) apply_text_edit(edit->start, edit->end, edit->text, cx);
    size_t a = snap_offset(content_, edit->selection_start);
    size_t b = snap_offset(content_, edit->selection_end);
    selected_range = {std::min(a, b), std::max(a, b)};
    selection_reversed = false;
    cx.notify();
}

void MarkdownEditor::delete_lines(EditorContext& cx) {
    if (single_line) return;
    run_line_transform(delete_lines_edit(content_, selected_range.start, selected_range.end), cx);
}

void MarkdownEditor::move_lines(LineDirection direction, EditorContext& cx) {
    if (single_line) return;
    run_line_transform(
        move_lines_edit(content_, selected_range.start, selected_range.end, direction), cx);
}

void MarkdownEditor::duplicate_lines(LineDirection direction, EditorContext& cx) {
    if (single_line) return;
    run_line_transform(
        duplicate_lines_edit(content_, selected_range.start, selected_range.end, direction), cx);
}

void MarkdownEditor::follow_wikilink(EditorContext& cx) {
    if (single_line) return;
    if (auto target = extract_wikilink_at_offset(content_, cursor())) {
        cx.emit(MarkdownEditorEvent::FollowWikiLink{std::move(*target)});
    }
}

// Only announces the request; the writing is left to whoever receives the event.
void MarkdownEditor::request_save(EditorContext& cx) {
    cx.emit(MarkdownEditorEvent::SaveRequested{});
}

void MarkdownEditor::request_toggle_preview(EditorContext& cx) {
    cx.emit(MarkdownEditorEvent::TogglePreview{});
}

}  // namespace ombrix::app
