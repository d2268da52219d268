// Saving the open document, automatic saving and copying with a toast.

#include <cstdio>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

// Canvas, drawing and base: the board's document into the file it holds
// (encrypted again while that file is encrypted). A board that cannot read
// its file, lost it, or is locked writes nothing and says so.
bool save_board(AppWindow& w, WindowCx& cx) {
    BoardSlot* slot = w.boards->slot_for(w.doc->view_kind);
    if (!slot || !slot->document) {
        persist_app_state(w);
        cx.notify();
        return true;
    }
    BoardDocument& board = *slot->document;
    if (board.file_removed || board.loaded_path.empty()) {
        show_toast(w,
                   LocalText{"此文件已被删除或移走，未保存",
                             "This file was deleted or moved away; nothing was saved"},
                   ToastKind::Error, cx);
        cx.notify();
        return false;
    }
    if (board.unreadable_reason()) {
        show_toast(w,
                   LocalText{"此文件无法读取，已只读打开，未保存",
                             "This file cannot be read; it is open read-only and was not saved"},
                   ToastKind::Error, cx);
        cx.notify();
        return false;
    }
    if (auto written = write_board_file(w, board, board.to_json_pretty()); !written) {
        std::fprintf(stderr, "Failed to save board: %s\n", written.error().full_message().c_str());
        board.save_error = written.error().message();
        show_toast(w, PackText{.key = "status.save_failed"}, ToastKind::Error, cx);
        persist_app_state(w);
        return false;
    }
    board.save_error.reset();
    show_toast(w, PackText{.key = "status.saved"}, ToastKind::Success, cx);
    persist_app_state(w);
    cx.notify();
    return true;
}

// The open note's text is on disk: neither a quit nor a later visit needs
// to bring back edits kept for it.
void mark_note_saved(DocumentState& d) {
    d.note_dirty = false;
    d.quit_despite_unsaved = false;
    if (auto it = d.editor_sessions.find(d.path); it != d.editor_sessions.end()) {
        it->second.unsaved = false;
    }
}

bool save_note(AppWindow& w, WindowCx& cx) {
    DocumentState& d = *w.doc;
    // A locked note holds nothing of its own to write; its file stays as it is.
    if (d.note_locked) {
        d.note_dirty = false;
        persist_app_state(w);
        cx.notify();
        return true;
    }
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());
    std::string text = d.frontmatter_block ? *d.frontmatter_block + d.raw_text : d.raw_text;

    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "Failed to save note: %s\n", why.c_str());
        show_toast(w, PackText{.key = "status.save_failed"}, ToastKind::Error, cx);
        persist_app_state(w);
        return false;
    };

    if (w.vault.is_file_encrypted(d.path)) {
        if (!d.note_password) return fail("no password is held for the encrypted note");
        if (auto written = w.vault.save_encrypted_note(d.path, text, *d.note_password); !written) {
            return fail(written.error().full_message());
        }
        d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
        mark_note_saved(d);
        show_toast(w, PackText{.key = "status.encrypted_e2ee"}, ToastKind::Success, cx);
        return true;
    }

    if (auto written = w.vault.write_note(d.path, text); !written)
        return fail(written.error().full_message());
    mark_note_saved(d);
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    w.graph.update_markdown_note(d.title, d.path, d.frontmatter.tags, d.raw_text);
    sync_graph_board(w);
    w.preview->transclusion_cache.clear();
    force_refresh_right_sidebar_data(w);
    show_toast(w, PackText{.key = "status.saved"}, ToastKind::Success, cx);
    persist_app_state(w);
    cx.notify();
    return true;
}

}  // namespace

bool save_current_note(AppWindow& w, WindowCx& cx) {
    switch (w.doc->view_kind) {
        case ViewKind::Markdown:
            return save_note(w, cx);
        case ViewKind::Canvas:
        case ViewKind::Drawing:
        case ViewKind::Base:
            return save_board(w, cx);
        case ViewKind::AgentChat:
        case ViewKind::Terminal:
            // The note shown before these views stays open behind them; its
            // unsaved edits are written like any other.
            if (w.doc->note_dirty) return save_note(w, cx);
            break;
        case ViewKind::Image:
        case ViewKind::Pdf:
        case ViewKind::Other:
            break;
    }
    persist_app_state(w);
    cx.notify();
    return true;
}

bool save_before_leaving(AppWindow& w, WindowCx& cx) {
    if (!w.doc->note_dirty) return true;
    return save_current_note(w, cx);
}

void toggle_auto_save(AppWindow& w, WindowCx& cx) {
    w.doc->auto_save = !w.doc->auto_save;
    if (w.doc->auto_save && w.doc->note_dirty) save_current_note(w, cx);
    persist_app_state(w);
    cx.notify();
}

}  // namespace ombrix::app
