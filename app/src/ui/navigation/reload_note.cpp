/*
 * Replaces the open note's state in memory with what the vault reads for its path. The new body is
 * stored first, because both the parsed tree and the editor's content are made from it. Edits not
 * yet saved are lost, so a dirty note must be saved before the call.
 */
#include "ui/navigation/reload_note.hpp"

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"

namespace ombrix::app {

void reload_open_note_from_disk(AppWindow& w, ui::Context<AppWindow>& cx, ReloadUndo undo) {
    DocumentState& d = *w.doc;
    auto parts = w.vault.read_note_full(d.path);
    if (!parts) return;
    d.frontmatter = std::move(parts->frontmatter);
    d.frontmatter_block = std::move(parts->header);
    d.raw_text = std::move(parts->body);
    d.note_dirty = false;
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        if (undo == ReloadUndo::Keep) {
            e.set_content_with_undo(d.raw_text, ecx);
        } else {
            e.set_content(d.raw_text, ecx);
        }
    });
}

}  // namespace ombrix::app
