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

// The note as it is on disk now; none when it cannot be read.
std::optional<vault::NoteParts> reread_note(AppWindow& w, const fs::path& path) {
    auto parts = w.vault.is_file_encrypted(path)
                     ? (w.doc->note_password
                            ? w.vault.read_note_full_with_password(path, *w.doc->note_password)
                            : core::Result<vault::NoteParts>(core::fail("locked")))
                     : w.vault.read_note_full(path);
    if (!parts) return std::nullopt;
    return std::move(*parts);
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

    // A clean note is shown as it is on disk now, not as it was captured.
    if (s.view_kind == ViewKind::Markdown && !s.note_dirty) {
        if (auto parts = reread_note(w, s.path)) {
            s.frontmatter_block = std::move(parts->header);
            s.frontmatter = std::move(parts->frontmatter);
            s.text = std::move(parts->body);
            if (!is_parse_of(d.parse_cache, s.document, s.path, s.text)) {
                park_parse(d.parse_cache, std::move(s.document));
                s.document = parse_note_text(d.parse_cache, s.path, s.text);
            }
        }
    }

    park_parse(d.parse_cache, std::move(d.document));
    d.document = std::move(s.document);
    d.frontmatter_block = std::move(s.frontmatter_block);
    d.frontmatter = std::move(s.frontmatter);
    d.view_kind = s.view_kind;
    d.title = std::move(s.title);
    d.path = std::move(s.path);
    d.is_editing = s.is_editing;
    d.split_preview = s.split_preview;
    d.raw_text = std::move(s.text);
    d.note_dirty = s.note_dirty;
    w.feedback->status_message = std::move(s.status);
    w.feedback->status_source = std::move(s.status_source);
    // The language may have changed since the pane was left.
    say_status_again(w);
    w.nav->history = std::move(s.history);
    w.nav->history_index = s.history_index;
    d.other_text = std::move(s.other_text);
    d.other_is_binary = s.other_is_binary;
    d.other_truncated = s.other_truncated;
    d.other_size = s.other_size;
    w.find->find_matches.clear();
    d.jump_heading.reset();

    switch (d.view_kind) {
        case ViewKind::Markdown:
            if (s.editor_session) {
                w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                    e.restore_session_state(std::move(*s.editor_session), d.raw_text, ecx);
                });
            } else {
                load_or_restore_editor_session(w, d.path, d.raw_text, cx.app());
            }
            break;
        case ViewKind::Canvas:
        case ViewKind::Drawing:
        case ViewKind::Base: {
            BoardSlot* slot = w.boards->slot_for(d.view_kind);
            if (!slot || !slot->document) break;
            std::string json = d.view_kind == ViewKind::Canvas    ? std::move(s.canvas_json)
                               : d.view_kind == ViewKind::Drawing ? std::move(s.drawing_json)
                                                                  : std::move(s.base_json);
            // Boards write their file on every change; the file is newest.
            auto on_disk = w.vault.read_raw(d.path);
            if (on_disk) json = std::move(*on_disk);
            (void)slot->document->load_json(json, d.path);
            if (d.view_kind == ViewKind::Base) {
                // A base file that cannot be read stays read-only.
                if (BaseBoard* base = base_board(w); base && !on_disk)
                    base->load_unreadable(on_disk.error().message(), d.path);
                refresh_base_rows(w, cx);
            }
            if (d.view_kind == ViewKind::Drawing) {
                // So does a drawing.
                if (DrawingBoardView* drawing = drawing_board_view(w); drawing && !on_disk)
                    drawing->board.load_unreadable(on_disk.error().message());
            }
            break;
        }
        default:
            break;
    }
    sync_graph_board(w);
}

}  // namespace ombrix::app
