// Saving the open note.

#include <spdlog/spdlog.h>

#include "ombrix/core/file_io.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

bool save_current_note(AppWindow& w, WindowCx& cx) {
    DocumentState& d = w.doc;
    if (d.view_kind != ViewKind::Markdown) {
        // Boards write themselves on every change; other viewers hold nothing to write.
        persist_app_state(w);
        cx.notify();
        return true;
    }
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());
    std::string text = d.frontmatter_block ? *d.frontmatter_block + d.raw_text : d.raw_text;

    auto fail = [&](const std::string& why) {
        spdlog::error("Failed to save note {}: {}", d.path.string(), why);
        show_toast(w, std::string(w.appearance.i18n.t("status.save_failed")), ToastKind::Error, cx);
        persist_app_state(w);
        return false;
    };

    if (w.vault.is_file_encrypted(d.path)) {
        if (!d.note_password) return fail("no password is held for the encrypted note");
        auto payload = vault::crypto::encrypt_payload(text, *d.note_password);
        if (!payload) return fail(payload.error().full_message());
        if (auto written = core::write_file_atomic(d.path, *payload); !written) {
            return fail(written.error().full_message());
        }
        d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
        d.note_dirty = false;
        show_toast(w, std::string(w.appearance.i18n.t("status.encrypted_e2ee")), ToastKind::Success,
                   cx);
        return true;
    }

    if (auto written = w.vault.write_note(d.path, text); !written)
        return fail(written.error().full_message());
    d.note_dirty = false;
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    w.graph.update_markdown_note(d.title, d.path, d.frontmatter.tags, d.raw_text);
    sync_graph_board(w);
    w.preview.transclusion_cache.clear();
    force_refresh_right_sidebar_data(w);
    show_toast(w, std::string(w.appearance.i18n.t("status.saved")), ToastKind::Success, cx);
    persist_app_state(w);
    cx.notify();
    return true;
}

bool save_before_leaving(AppWindow& w, WindowCx& cx) {
    if (!w.doc.note_dirty) return true;
    return save_current_note(w, cx);
}

}  // namespace ombrix::app
