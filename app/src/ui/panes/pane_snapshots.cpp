// Capturing the open document into a pane snapshot and putting one back.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"

namespace ombrix::app {

namespace {

std::string board_json(const BoardSlot& slot) {
    return slot.document ? slot.document->to_json_pretty() : std::string();
}

// The node kind that shows a file in `view`; none for views without a file.
std::optional<vault::NodeType> file_kind_of(ViewKind view) {
    switch (view) {
        case ViewKind::Markdown:
            return vault::NodeType::Markdown;
        case ViewKind::Canvas:
            return vault::NodeType::Canvas;
        case ViewKind::Drawing:
            return vault::NodeType::Drawing;
        case ViewKind::Base:
            return vault::NodeType::Base;
        case ViewKind::Image:
        case ViewKind::Pdf:
        case ViewKind::Other:
            return vault::NodeType::Other;
        case ViewKind::AgentChat:
        case ViewKind::Terminal:
            return std::nullopt;
    }
    return std::nullopt;
}

// The snapshot's note as it was captured, with its unsaved edits: shown
// when they are not on disk yet, or when the file is gone (a save then
// refuses to bring it back).
void show_captured_note(AppWindow& w, PaneSnapshot& s) {
    DocumentState& d = *w.doc;
    park_parse(d.parse_cache, std::move(d.document));
    d.document = std::move(s.document);
    d.frontmatter_block = std::move(s.frontmatter_block);
    d.frontmatter = std::move(s.frontmatter);
    d.view_kind = ViewKind::Markdown;
    d.title = std::move(s.title);
    d.path = std::move(s.path);
    d.raw_text = std::move(s.text);
    d.note_dirty = s.note_dirty;
    d.note_locked = false;
}

}  // namespace

PaneSnapshot capture_active_pane_snapshot(AppWindow& w, ui::App& app, ParseHandover parse) {
    DocumentState& d = *w.doc;
    PaneSnapshot s;
    if (parse == ParseHandover::Move) {
        s.document = std::move(d.document);
        d.document = {};
    } else {
        s.document = d.document;
    }
    s.frontmatter_block = d.frontmatter_block;
    s.frontmatter = d.frontmatter;
    s.view_kind = d.view_kind;
    s.title = d.title;
    s.path = d.path;
    s.is_editing = d.is_editing;
    s.split_preview = d.split_preview;
    s.text = d.view_kind == ViewKind::Markdown && d.is_editing ? w.editor_text(d.editor, app)
                                                               : d.raw_text;
    s.status = w.feedback->status_message;
    s.status_source = w.feedback->status_source;
    s.history = w.nav->history;
    s.history_index = w.nav->history_index;
    s.canvas_json = board_json(w.boards->canvas_board);
    s.drawing_json = board_json(w.boards->drawing_board);
    s.base_json = board_json(w.boards->base_board);
    s.other_text = d.other_text;
    s.other_is_binary = d.other_is_binary;
    s.other_size = d.other_size;
    s.other_truncated = d.other_truncated;
    if (d.view_kind == ViewKind::Markdown)
        s.editor_session = d.editor.entity.read(app).export_session_state();
    s.note_dirty = d.note_dirty;
    return s;
}

void restore_pane_snapshot(AppWindow& w, PaneSnapshot s, PaneCx& cx) {
    save_active_editor_session(w, cx.app());
    DocumentState& d = *w.doc;
    d.note_file_removed = false;

    // A file is shown again as every other route shows it: read from disk
    // now, read-only when it cannot be read, with its own password. Only a
    // note's unsaved edits come from the snapshot.
    const std::optional<vault::NodeType> file_kind = file_kind_of(s.view_kind);
    bool shown = false;
    if (file_kind && !(s.view_kind == ViewKind::Markdown && s.note_dirty)) {
        // The captured parse may serve the reading again.
        park_parse(d.parse_cache, std::move(s.document));
        s.document = {};
        shown = show_file(w, s.path, *file_kind, WhileLocked::ShowLocked, cx) != FileShown::Missing;
    }
    if (!shown) {
        if (s.view_kind == ViewKind::Markdown) {
            show_captured_note(w, s);
            // Its file is gone (deleted from another pane, say): the note
            // is shown as it was, and never saved back.
            d.note_file_removed = file_kind && !s.note_dirty;
            // The captured parse went to the cache above when the file was
            // looked for; it is found there again.
            if (file_kind && !s.note_dirty) {
                park_parse(d.parse_cache, std::move(d.document));
                d.document = parse_note_text(d.parse_cache, d.path, d.raw_text);
            }
        } else {
            // The agent and terminal views: the note behind them comes
            // back as it was, unsaved edits included.
            show_captured_note(w, s);
            d.view_kind = s.view_kind;
            d.other_text = std::move(s.other_text);
            d.other_is_binary = s.other_is_binary;
            d.other_truncated = s.other_truncated;
            d.other_size = s.other_size;
        }
    }
    d.is_editing = s.is_editing;
    d.split_preview = s.split_preview;
    w.feedback->status_message = std::move(s.status);
    w.feedback->status_source = std::move(s.status_source);
    // The language may have changed since the pane was left.
    say_status_again(w);
    w.nav->history = std::move(s.history);
    w.nav->history_index = s.history_index;
    w.find->find_matches.clear();
    d.jump_heading.reset();

    // The note editor comes back with the pane's caret, selection and undo.
    if (d.view_kind == ViewKind::Markdown && !d.note_locked && s.editor_session) {
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.restore_session_state(std::move(*s.editor_session), d.raw_text, ecx);
        });
    } else if (d.view_kind == ViewKind::Markdown && !shown) {
        load_or_restore_editor_session(w, d.path, d.raw_text, cx.app());
    }
    sync_graph_board(w);
}

}  // namespace ombrix::app
