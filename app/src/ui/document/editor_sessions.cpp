#include "ui/document/editor_sessions.hpp"

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/vault_session/vault_paths.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

void save_active_editor_session(AppWindow& w, ui::App& app) {
    DocumentState& d = *w.doc;
    // The agent and terminal views keep the note shown before them; its
    // unsaved edits are kept like any other.
    if ((d.view_kind != ViewKind::Markdown && !d.note_dirty) || d.path.empty()) return;
    EditorSession session{d.editor.entity.read(app).export_session_state(),
                          d.editor_scroll.offset().y, w.preview->preview_scroll.offset().y,
                          d.note_dirty};
    d.editor_sessions.insert_or_assign(d.path, std::move(session));
}

void load_or_restore_editor_session(AppWindow& w, const std::filesystem::path& path,
                                    std::string_view text, ui::App& app) {
    DocumentState& d = *w.doc;
    float offset = 0;
    float preview_offset = 0;
    auto it = d.editor_sessions.find(path);
    if (it != d.editor_sessions.end()) {
        EditorSessionState copy = it->second.state;
        offset = it->second.scroll_y;
        preview_offset = it->second.preview_scroll_y;
        w.update_editor(d.editor, app, [&](MarkdownEditor& e, EditorContext& ecx) {
            e.restore_session_state(std::move(copy), text, ecx);
        });
    } else {
        w.update_editor(d.editor, app,
                        [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
    }
    d.editor_scroll.set_offset({0, offset});
    // The preview starts where this note's session left it, else at the
    // top: never at the offset of the note shown before. A jump queued for
    // the note shown before is dropped with it.
    ui::ScrollHandle& preview = w.preview->preview_scroll;
    preview.set_offset({0, preview_offset});
    preview.state().pending_item.reset();
    preview.state().pending_bottom = false;
}

namespace {

// A pane that is not active draws its note from its snapshot: a clean one
// takes the note's text on disk, so the pane shows what the file now says.
// An encrypted note keeps the text it was shown with.
void show_rewritten_note_in_pane(AppWindow& w, PaneSnapshot& snapshot) {
    auto parts = w.vault.read_note_full(snapshot.path);
    if (!parts || parts->body == snapshot.text || vault::crypto::is_encrypted_payload(parts->body))
        return;
    snapshot.frontmatter = std::move(parts->frontmatter);
    snapshot.frontmatter_block = std::move(parts->header);
    snapshot.text = std::move(parts->body);
    snapshot.document = markdown::DocumentTree::from_markdown(snapshot.text, snapshot.path);
}

}  // namespace

namespace {

// `take_rewritten_notes` for the notes `rewritten(path)` accepts.
template <typename Rewritten>
void take_notes_rewritten(AppWindow& w, Rewritten rewritten) {
    auto take = [&w](const std::filesystem::path& path, EditorSessionState& state) {
        auto parts = w.vault.read_note_full(path);
        if (parts) state.take_rewritten_text(parts->body);
    };
    for (auto& [path, session] : w.doc->editor_sessions) {
        if (!session.unsaved && rewritten(path)) take(path, session.state);
    }
    for (auto& [id, snapshot] : w.panes->pane_snapshots) {
        if (snapshot.view_kind != ViewKind::Markdown || snapshot.note_dirty) continue;
        if (!rewritten(snapshot.path)) continue;
        if (snapshot.editor_session) take(snapshot.path, *snapshot.editor_session);
        show_rewritten_note_in_pane(w, snapshot);
    }
}

}  // namespace

void take_rewritten_notes(AppWindow& w) {
    take_notes_rewritten(w, [](const std::filesystem::path&) { return true; });
}

void take_rewritten_notes(AppWindow& w, std::span<const std::filesystem::path> written) {
    take_notes_rewritten(w, [&](const std::filesystem::path& path) {
        return std::ranges::any_of(
            written, [&](const std::filesystem::path& file) { return same_path(file, path); });
    });
}

}  // namespace ombrix::app
