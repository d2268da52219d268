// Saving the open document, automatic saving and copying with a toast.

#include <cstdio>

#include "i18n/locale.hpp"
#include "ui/file_tree/link_rewrite_job.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

// A save refused because the user may not write the file.
LocalText read_only_save_text() {
    return LocalText{"此文件为只读（权限被拒绝），未保存",
                     "This file is read-only (permission denied); nothing was saved"};
}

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
        board.save_error = written.error().full_message();
        if (written.error().kind() == core::ErrorKind::PermissionDenied) {
            show_toast(w, read_only_save_text(), ToastKind::Error, cx);
        } else {
            show_toast(w, PackText{.key = "status.save_failed"}, ToastKind::Error, cx);
        }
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
    // Links being rewritten in the background are written before this save.
    wait_for_link_rewrite(w);
    // A locked note holds nothing of its own to write; its file stays as it is.
    if (d.note_locked) {
        d.note_dirty = false;
        persist_app_state(w);
        cx.notify();
        return true;
    }
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());
    std::string text = d.frontmatter_block ? *d.frontmatter_block + d.raw_text : d.raw_text;

    auto fail = [&](const core::Error& why) {
        std::fprintf(stderr, "Failed to save note: %s\n", why.full_message().c_str());
        if (why.kind() == core::ErrorKind::PermissionDenied) {
            show_toast(w, read_only_save_text(), ToastKind::Error, cx);
        } else {
            show_toast(w, PackText{.key = "status.save_failed"}, ToastKind::Error, cx);
        }
        persist_app_state(w);
        return false;
    };

    // A note deleted or moved away (from another pane, say) is never
    // brought back by a save.
    std::error_code ec;
    if (d.note_file_removed && fs::symlink_status(d.path, ec).type() == fs::file_type::not_found) {
        std::fprintf(stderr, "Not saving %s: the file is gone\n", d.path.c_str());
        show_toast(w,
                   LocalText{"此文件已被删除或移走，未保存",
                             "This file was deleted or moved away; nothing was saved"},
                   ToastKind::Error, cx);
        persist_app_state(w);
        cx.notify();
        return false;
    }

    if (w.vault.is_file_encrypted(d.path)) {
        // The note's own password, never one of another note or pane.
        auto password = held_file_password(w, d.path);
        if (!password) {
            return fail(
                core::Error(core::ErrorKind::Locked, "no password is held for the encrypted note"));
        }
        if (auto written = w.vault.save_encrypted_note(d.path, text, *password); !written) {
            return fail(written.error());
        }
        d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
        mark_note_saved(d);
        show_toast(w, PackText{.key = "status.encrypted_e2ee"}, ToastKind::Success, cx);
        return true;
    }

    if (auto written = w.vault.write_note(d.path, text); !written) return fail(written.error());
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
    // Text typed into a canvas card is kept as leaving its editor keeps it.
    commit_canvas_card_editor(w, cx);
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
