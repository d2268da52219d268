// Copying the open document's link, path or Markdown.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void copy_current_wikilink(AppWindow& w, WindowCx& cx) {
    if (w.doc.path.empty()) return;
    // The stem drops the folders and the last extension alone: "notes/Plan.v2.md" gives
    // "[[Plan.v2]]".
    copy_text_with_toast(w, "[[" + w.doc.path.stem().string() + "]]", "已复制双链",
                         "Wiki-link copied", cx);
}

void copy_current_relative_path(AppWindow& w, WindowCx& cx) {
    if (w.doc.path.empty()) return;
    std::error_code ec;
    fs::path rel = fs::relative(w.doc.path, w.vault.root(), ec);
    // With an error code, `fs::relative` reports a failure instead of throwing, and its result is
    // empty when the two paths share no root. Either way the document's path is copied as it
    // stands.
    if (ec || rel.empty()) rel = w.doc.path;
    copy_text_with_toast(w, rel.generic_string(), "已复制相对路径", "Relative path copied", cx);
}

void copy_current_note_markdown(AppWindow& w, bool with_front_matter, WindowCx& cx) {
    if (w.doc.view_kind != ViewKind::Markdown || w.doc.path.empty()) return;
    // The body as edited, unsaved changes included.
    std::string text = w.editor_text(w.doc.editor, cx.app());
    if (with_front_matter) {
        // The editor holds the body alone, so the header comes from the vault. A note that cannot
        // be read or has no header is copied as its body.
        if (auto parts = w.vault.read_note_full(w.doc.path); parts && parts->header)
            text = *parts->header + text;
    }
    copy_text_with_toast(w, std::move(text), "已复制 Markdown", "Markdown copied", cx);
}

}  // namespace ombrix::app
