// Bringing the window in line with changes made to the vault by other
// programs.

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/core/unicode.hpp"
#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/document/document_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/vault_session/graph_sync.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

void sync_vault_changes(AppWindow& w, WindowCx& cx) {
    // The plugin folder is hidden from the vault's tree and its events: its
    // slash commands are checked on their own.
    refresh_plugin_slash_commands(w);
    // Links moved aside by reads on the pool (caches, plugin files).
    report_moved_kept_links(w, cx);

    // Until the first index lands the events stay queued: they are handled
    // against the graph and note cache they change, as when the index was
    // built before the window.
    if (vault_index_pending(w)) return;
    std::vector<vault::VaultEvent> events = w.vault.poll_events();
    if (events.empty()) return;

    // Link graph: only the files that changed are read again.
    update_graph_for_events(w.graph, w.vault, events);
    // A board whose file another program deleted or moved away writes no
    // more, so it never brings the file back.
    for (const vault::VaultEvent& e : events) {
        if (e.kind == vault::VaultEventKind::Removed) release_removed_board_files(w, e.path);
    }
    sync_graph_board(w);
    w.right_sidebar->sidebar_data_tab.reset();
    w.preview->transclusion_cache.clear();

    // The open note: only the first change of its path counts.
    DocumentState& d = *w.doc;
    auto it = std::find_if(events.begin(), events.end(), [&](const vault::VaultEvent& e) {
        return e.kind != vault::VaultEventKind::Removed && same_path(e.path, d.path);
    });
    if (it != events.end() && d.view_kind == ViewKind::Markdown) {
        if (auto parts = w.vault.read_note_full(d.path); parts && parts->body != d.raw_text) {
            if (d.note_dirty) {
                set_status(w, LocalText{"⚠️ 磁盘已被外部修改 (未保存 *)",
                                        "⚠️ Changed on disk by another program (unsaved *)"});
            } else {
                d.frontmatter_block = std::move(parts->header);
                d.frontmatter = std::move(parts->frontmatter);
                d.raw_text = std::move(parts->body);
                w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                    e.set_content(d.raw_text, ecx);
                });
                d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
                set_status(w, LocalText{"已从磁盘同步更新", "Updated from disk"});
            }
        }
    }

    if (w.search->search_modal_open) refresh_search_results(w, cx);
    // A base shows every file of the vault: its rows follow the change,
    // unless the only change is the base's own file, written by the board.
    if (d.view_kind == ViewKind::Base &&
        std::any_of(events.begin(), events.end(),
                    [&](const vault::VaultEvent& e) { return !same_path(e.path, d.path); })) {
        refresh_base_rows(w, cx);
    }
    cx.notify();
}

std::optional<fs::path> find_path_for_note(const AppWindow& w, std::string_view name) {
    const auto resolver = w.vault.link_resolver();
    if (auto file = resolver->resolve(name)) return resolver->path(*file);
    // The name comes from note text: it may only name a file in the vault.
    auto candidate = w.vault.confine(std::string(name) + ".md");
    if (!candidate) return std::nullopt;
    std::error_code ec;
    if (fs::exists(*candidate, ec)) return *candidate;
    return std::nullopt;
}

}  // namespace ombrix::app
