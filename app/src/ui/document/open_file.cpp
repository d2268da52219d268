// Opening files into the editor area.

#include "ui/app_window.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

namespace {

ViewKind view_kind_for(vault::NodeType type) {
    switch (type) {
        case vault::NodeType::Markdown:
            return ViewKind::Markdown;
        case vault::NodeType::Canvas:
            return ViewKind::Canvas;
        case vault::NodeType::Drawing:
            return ViewKind::Drawing;
        case vault::NodeType::Base:
            return ViewKind::Base;
        case vault::NodeType::Image:
            return ViewKind::Image;
        case vault::NodeType::Pdf:
            return ViewKind::Pdf;
        default:
            return ViewKind::Other;
    }
}

// Takes a note's parts; an unreadable note opens empty.
void load_note_parts(DocumentState& d, core::Result<vault::NoteParts> parts) {
    if (parts) {
        d.frontmatter = std::move(parts->frontmatter);
        d.frontmatter_block = std::move(parts->header);
        d.raw_text = std::move(parts->body);
    } else {
        d.frontmatter = {};
        d.frontmatter_block.reset();
        d.raw_text.clear();
    }
}

}  // namespace

void open_file_by_path_internal(AppWindow& w, const fs::path& path, vault::NodeType kind,
                                WindowCx& cx) {
    if (kind == vault::NodeType::Other) kind = vault::node_type_from_path(path);
    DocumentState& d = w.doc;
    bool same_note = d.view_kind == ViewKind::Markdown && kind == vault::NodeType::Markdown &&
                     same_path(d.path, path);
    if (!same_note && !save_before_leaving(w, cx)) return;

    if (!same_note) {
        d.view_kind = view_kind_for(kind);
        d.path = path;
        d.title = file_stem_text(path);
        if (d.view_kind == ViewKind::Markdown) {
            load_note_parts(d, w.vault.read_note_full(path));
            d.note_dirty = false;
            d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
            w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                e.set_content(d.raw_text, ecx);
            });
        }
    }
    clear_preview_selection(w);
    w.nav.hover_preview.reset();
    if (auto* pane = w.panes.workspace.active_pane_mut()) {
        pane->open_or_activate(workspace::TabItem::for_path(w.panes.workspace.ids(), path));
    }
    sync_graph_board(w);
    persist_app_state(w);
    cx.notify();
}

void open_note(AppWindow& w, const fs::path& path, WindowCx& cx) {
    open_file_by_path_internal(w, path, vault::NodeType::Markdown, cx);
}

}  // namespace ombrix::app
