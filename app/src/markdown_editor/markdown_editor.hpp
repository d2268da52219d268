#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown_editor/clipboard.hpp"
#include "markdown_editor/completion_prefix.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/editor_session_state.hpp"
#include "markdown_editor/text_edit.hpp"
#include "markdown_editor/undo_history.hpp"

namespace ombrix::app {

struct ByteRange {
    size_t start = 0;
    size_t end = 0;

    bool empty() const { return start >= end; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Where the element was last painted (window coordinates, pixels).
struct EditorBounds {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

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
    bool completion_active = false;
    bool light_theme = false;
    bool layout_dirty = true;       // text changed since the last highlighting
    bool line_shapes_stale = false; // font size changed: shaped lines must go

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
    void trigger_sort_lines(bool descending, EditorContext& cx);
    void trigger_wrap_callout(EditorContext& cx);
    void trigger_format_tables(EditorContext& cx);
    void trigger_heading_level(bool raise, EditorContext& cx);
    void trigger_case_transform(bool upper, EditorContext& cx);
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
    void complete_slash_command(std::string_view insertion, EditorContext& cx,
                                bool focus = false);

private:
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
};

}  // namespace ombrix::app
