#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown_editor/byte_range.hpp"
#include "markdown_editor/clipboard.hpp"
#include "markdown_editor/completion_prefix.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/editor_layout.hpp"
#include "markdown_editor/editor_session_state.hpp"
#include "markdown_editor/text_edit.hpp"
#include "markdown_editor/text_transforms.hpp"
#include "markdown_editor/undo_history.hpp"

namespace ombrix::ui {
class AnyElement;
class App;
class FocusHandle;
class Window;
template <typename T>
class Context;
}  // namespace ombrix::ui

namespace ombrix::app {

// The text-editing component's model: one UTF-8 text addressed by byte
// offsets, a directed selection, an input-method composition range and
// whole-text undo and redo. Every change of the text goes through the
// operations below, which report to the owner through an EditorContext.
//
// The text, the composition range and the history are private so that the
// compact history always matches the text; everything else the owner may
// read and set directly.
class MarkdownEditor {
public:
    explicit MarkdownEditor(std::string initial_text = {});

    // ---- owner-visible state ----
    std::optional<ByteRange> active_match;  // the current find match
    std::vector<ByteRange> match_ranges;    // all find matches
    ByteRange selected_range;               // start <= end, on character boundaries
    bool selection_reversed = false;        // true: the cursor is at the start
    size_t visual_row_count = 1;            // written back by the element
    std::optional<EditorBounds> last_bounds;
    float font_size = 14;
    float line_height = 24;
    float gutter_width = 48;
    float padding_x = 16;
    float padding_y = 16;
    bool is_selecting = false;
    bool single_line = false;
    // A multi-line input that submits as a single-line one does: Enter
    // raises `Submitted`, Shift+Enter breaks the line, and it is as tall as
    // its text.
    bool submit_on_enter = false;
    // A password input: each character is drawn as a bullet, and the text
    // never leaves through the clipboard.
    bool masked = false;
    bool completion_active = false;
    bool light_theme = false;
    bool layout_dirty = true;        // text changed since the last highlighting
    bool line_shapes_stale = false;  // font size changed: shaped lines must go
    // Where Cut, Copy and Paste go; the system clipboard when not set.
    std::shared_ptr<Clipboard> clipboard;

    // ---- view (defined with the UI kit) ----
    ui::AnyElement render(ui::Window& window, ui::Context<MarkdownEditor>& cx);
    // The handle that gives this editor the keyboard focus.
    ui::FocusHandle focus_handle(ui::App& app);

    const std::string& content() const { return content_; }
    const std::optional<ByteRange>& marked_range() const { return marked_range_; }
    const UndoHistory& history() const { return history_; }

    // The cursor end of the selection, snapped.
    size_t cursor() const;
    std::string selected_text() const;

    // ---- buffer and history ----
    void set_content(std::string_view text, EditorContext& cx);
    void set_content_with_undo(std::string_view text, EditorContext& cx);
    void apply_text_edit(size_t start, size_t end, std::string_view text, EditorContext& cx);
    void push_undo_snapshot();
    void undo(EditorContext& cx);
    void redo(EditorContext& cx);
    EditorSessionState export_session_state() const;
    void restore_session_state(EditorSessionState state, std::string_view disk_text,
                               EditorContext& cx);
    // `text` becomes the editor's own text, as a rewrite the program made
    // of the note (links after a rename, a ticked task): no undo or redo
    // step crosses it, the selection follows the text it was in. Nothing
    // happens when the text is already this one.
    void take_rewritten_text(std::string_view text, EditorContext& cx);
    void set_font_size(float size, EditorContext& cx);
    void wrap_selection(std::string_view prefix, std::string_view suffix,
                        std::string_view placeholder, EditorContext& cx, bool focus = false);

    // ---- text input (byte offsets; the platform bridge converts UTF-16) ----
    void replace_text_in_range(std::optional<ByteRange> range, std::string_view text,
                               EditorContext& cx);
    // `selection_in_text` is a byte range inside `text`.
    void replace_and_mark_text_in_range(std::optional<ByteRange> range, std::string_view text,
                                        std::optional<ByteRange> selection_in_text,
                                        EditorContext& cx);
    void unmark_text();

    // ---- clipboard ----
    void cut(Clipboard& clipboard, EditorContext& cx);
    void copy(Clipboard& clipboard, EditorContext& cx);
    void paste(Clipboard& clipboard, EditorContext& cx);
    void trigger_cut(Clipboard& clipboard, EditorContext& cx) { cut(clipboard, cx); }
    void trigger_copy(Clipboard& clipboard, EditorContext& cx) { copy(clipboard, cx); }
    void trigger_paste(Clipboard& clipboard, EditorContext& cx) { paste(clipboard, cx); }

    // ---- editing commands ----
    void trigger_sort_lines(SortOrder order, EditorContext& cx);
    // A callout written with `words` (the interface language's).
    void trigger_wrap_callout(const CalloutWords& words, EditorContext& cx);
    void trigger_format_tables(EditorContext& cx);
    void trigger_heading_level(HeadingStep step, EditorContext& cx);
    void trigger_case_transform(LetterCase letter_case, EditorContext& cx);
    void trigger_toggle_comment(EditorContext& cx);
    void trigger_toggle_checkbox(EditorContext& cx);
    void trigger_wrap_code_block(EditorContext& cx);
    void trigger_toggle_blockquote(EditorContext& cx);
    void trigger_collapse_blank_lines(EditorContext& cx);

    bool is_cursor_inside_code_fence() const;
    std::vector<ByteRange> find_occurrences(std::string_view query) const;

    // ---- completion ----
    std::optional<CompletionPrefix> active_wikilink_prefix() const;
    std::optional<CompletionPrefix> active_tag_prefix() const;
    void complete_wikilink(std::string_view name, EditorContext& cx, bool focus = false);
    void complete_tag(std::string_view tag, EditorContext& cx, bool focus = false);
    void complete_slash_command(std::string_view insertion, EditorContext& cx, bool focus = false);

    // ---- layout and positions (window coordinates) ----
    // The line index and line layout, brought up to date with the text.
    EditorLayout& layout();
    // Counts changes of the text.
    uint64_t content_revision() const { return revision_; }
    // The byte offset under a point; 0 above the text, the text length
    // below it or before the first paint.
    size_t index_for_mouse_position(float x, float y);
    // The offset one visual row up (delta < 0) or `delta` rows down, at the
    // horizontal position `goal_x` (the offset's own when none).
    size_t vertical_target_offset(size_t offset, int delta,
                                  std::optional<float> goal_x = std::nullopt);
    // Distance from the top of the element to the visual row of `offset`.
    float y_offset_for_byte_offset(size_t offset);
    // x of `offset` within its visual row; none before the first paint.
    std::optional<float> row_x_for_offset(size_t offset);
    // The rectangle of the range's part on the first visual row it touches,
    // inside an element placed at `element`.
    std::optional<EditorBounds> bounds_for_byte_range(size_t start, size_t end,
                                                      const EditorBounds& element);
    // The word (letters and digits of any script, "_") around `offset`.
    ByteRange word_range_at(size_t offset) const;

    // ---- mouse ----
    void on_mouse_down(float x, float y, int click_count, bool shift, EditorContext& cx);
    void on_mouse_move(float x, float y, EditorContext& cx);
    // False when the editor does not take the event (single-line inputs).
    bool on_right_mouse_down(float x, float y, EditorContext& cx);

    // ---- action handlers ----
    void move_up(EditorContext& cx);
    void move_down(EditorContext& cx);
    void move_left(EditorContext& cx);
    void move_right(EditorContext& cx);
    void select_up(EditorContext& cx);
    void select_down(EditorContext& cx);
    void select_left(EditorContext& cx);
    void select_right(EditorContext& cx);
    void move_home(EditorContext& cx);
    void move_end(EditorContext& cx);
    void select_all(EditorContext& cx);
    void backspace(EditorContext& cx);
    void delete_forward(EditorContext& cx);
    void enter(EditorContext& cx);
    // Shift+Enter: a plain line break (no list continuation); nothing in a
    // single-line input.
    void new_line(EditorContext& cx);
    void tab(EditorContext& cx);
    void outdent(EditorContext& cx);
    void delete_lines(EditorContext& cx);
    void move_lines(LineDirection direction, EditorContext& cx);
    void duplicate_lines(LineDirection direction, EditorContext& cx);
    void follow_wikilink(EditorContext& cx);
    void request_save(EditorContext& cx);
    void request_toggle_preview(EditorContext& cx);

private:
    enum class HistoryDirection { Undo, Redo };
    void step_history(HistoryDirection direction, EditorContext& cx);

    struct PendingChange {
        size_t prefix = 0;  // unchanged bytes at the start
        size_t suffix = 0;  // unchanged bytes at the end
    };
    struct GoalColumn {
        float x = 0;
        size_t offset = 0;
        uint64_t revision = 0;
    };

    // Records that the text changed except for its first `prefix` and last
    // `suffix` bytes (counted before and after the change alike).
    void note_change(size_t prefix, size_t suffix);
    void note_replaced(std::string_view before);
    void collapse_at(size_t offset);
    void select_to(size_t offset);
    void move_vertically(int delta, bool extend, EditorContext& cx);
    void move_horizontally(bool forward, bool extend, EditorContext& cx);
    void run_line_transform(std::optional<TextEdit> edit, EditorContext& cx);

    SnapshotSelection current_selection() const;
    void set_selection(size_t start, size_t end, bool reversed);
    // Performs a transform's edit (when it changes anything) and selects
    // what it says.
    void perform_edit(const TextEdit& edit, EditorContext& cx);
    // Replaces the whole text through one undoable edit, keeping the
    // cursor's byte offset.
    void replace_whole_text(std::string new_text, EditorContext& cx);
    void emit_text_change(EditorContext& cx);

    std::string content_;
    std::optional<ByteRange> marked_range_;
    UndoHistory history_;
    EditorLayout layout_;
    std::optional<PendingChange> pending_change_;
    uint64_t revision_ = 0;
    std::optional<GoalColumn> goal_;
    uint64_t focus_id_ = 0;
};

}  // namespace ombrix::app
