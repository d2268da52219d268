// Loading a vault's state into the window's features.

#include <algorithm>

#include "ombrix/workspace/layout_paths.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/other_file.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/vault_session/vault_paths.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/vault_session/welcome_note.hpp"

namespace ombrix::app {

namespace {

// The error_code overload does not throw on a file system error; a path that cannot be checked
// counts as missing.
bool path_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Follows symbolic links, so a link to a folder counts as a folder; a failed check gives false.
bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

// Expects w.vault to be the new vault already, since the root, the tree and the notes are all read
// from it. The start note is settled before tabs, history and graph focus, which use its path or
// title. Unless `indexing` is Now, the graph is left as it is.
void load_vault_bound_state(AppWindow& w, const PersistedAppState& state, GraphIndexing indexing) {
    const fs::path root = w.vault.root();

    // Link graph. Fill the note cache on all cores first; indexing then
    // reads from it.
    if (indexing == GraphIndexing::Now) {
        w.vault.preload_notes();
        // Starts from an empty graph, so nothing of a vault shown earlier carries over.
        w.graph = graph::GraphTopology();
        w.graph.index_vault(w.vault);
    }

    // Start note.
    DocumentState& d = *w.doc;
    std::optional<fs::path> start;
    // The remembered file counts only if it still exists and is Markdown by its path; a deleted
    // note or an image falls through to the first note in the tree.
    if (state.last_active_file) {
        fs::path candidate = root / fs::path(*state.last_active_file);
        if (path_exists(candidate) &&
            vault::node_type_from_path(candidate) == vault::NodeType::Markdown) {
            start = candidate;
        }
    }
    if (!start) start = find_first_md(w.vault.tree());

    // Cleared before loading because the branches below set only what they have: a locked or
    // unreadable note leaves raw_text empty, and without this the previous note's text would stay
    // in the document.
    d.view_kind = ViewKind::Markdown;
    d.frontmatter = vault::Frontmatter();
    d.frontmatter_block.reset();
    d.raw_text.clear();
    d.note_dirty = false;
    d.note_locked = false;
    d.note_file_removed = false;
    if (start) {
        d.path = *start;
        d.title = file_stem_text(d.path);
        // Asked before the plain read, so an encrypted note goes through the held password or the
        // unlock dialog and never through read_note_full.
        if (w.vault.is_in_encrypted_set(d.path)) {
            // Opened with the password held for it this session; else shown
            // locked, behind the unlock dialog, until a password opens it.
            if (auto unlocked = read_with_held_password(w, d.path)) {
                d.frontmatter = std::move(unlocked->parts.frontmatter);
                d.frontmatter_block = std::move(unlocked->parts.header);
                d.raw_text = std::move(unlocked->parts.body);
            } else {
                d.note_locked = true;
                w.password->password_dialog_open = true;
                w.password->password_dialog_mode = PasswordDialogMode::Unlock;
                w.password->password_dialog_target = d.path;
                // Drops an error left from an earlier attempt, so the dialog opens without it.
                w.password->password_dialog_error.reset();
            }
        } else if (auto parts = w.vault.read_note_full(d.path)) {
            d.frontmatter = std::move(parts->frontmatter);
            d.frontmatter_block = std::move(parts->header);
            d.raw_text = std::move(parts->body);
        } else {
            // A note that cannot be read is shown read-only, never written.
            OtherFilePreview preview = read_other_file_preview(d.path);
            d.view_kind = ViewKind::Other;
            d.other_text = std::move(preview.text);
            d.other_size = preview.size;
            d.other_is_binary = preview.is_binary;
            d.other_truncated = preview.truncated;
        }
    } else {
        // Reached only when the tree holds no Markdown note. The text shown comes from the same
        // source as the text written, so the file is not read back.
        d.path = root / "Welcome.md";
        (void)w.vault.write_note(d.path, welcome_note_text());
        d.title = "Welcome";
        d.raw_text = std::string(welcome_note_text());
    }
    // Parsed once for all the branches above, so d.raw_text and d.path must be final by here; for
    // a locked note this parses empty text.
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);

    // Tabs and panes.
    workspace::WorkspaceState& ws = w.panes->workspace;
    // `ws` is a reference, so this replaces the window's own workspace and drops its old tabs
    // before new ones are restored.
    ws = workspace::WorkspaceState();
    if (state.pane_layout) {
        // A saved layout takes precedence; the flat lists of open and pinned tabs are used only
        // when there is none.
        ws.restore_layout(workspace::layout_resolved_in(*state.pane_layout, root));
    } else if (auto* pane = ws.active_pane_mut()) {
        for (const auto& rel : state.open_tabs) {
            fs::path tab_path = root / fs::path(rel);
            // Tabs whose file is gone, or whose path is now a folder, are left out.
            if (!path_exists(tab_path) || is_folder(tab_path)) continue;
            auto tab = workspace::TabItem::for_path(ws.ids(), tab_path);
            // Pins are matched by the saved relative text, not the resolved path, so both lists
            // must spell a file alike: with open tabs "a.md" and "b.md" and pinned "b.md", only
            // the second is pinned.
            tab.is_pinned = std::find(state.pinned_tabs.begin(), state.pinned_tabs.end(), rel) !=
                            state.pinned_tabs.end();
            pane->open_or_activate(std::move(tab));
        }
        // Comes after the saved tabs, so the start note is the last one activated.
        pane->open_or_activate(workspace::TabItem::for_path(ws.ids(), d.path));
    }

    // Sizes.
    w.appearance->preview_font_size = clamp_size(state.preview_font_size, 12, 24);
    // Saved widths, like the font size above with its range of 12 to 24, are brought within the
    // limits, so an out-of-range value in the state file does not reach the layout.
    w.chrome->left_sidebar_width =
        clamp_size(state.left_sidebar_width, kLeftSidebarMin, kLeftSidebarMax);
    w.chrome->right_sidebar_width =
        clamp_size(state.right_sidebar_width, kRightSidebarMin, kRightSidebarMax);

    // Copied flags.
    d.is_editing = state.is_editing;
    d.split_preview = state.split_preview;
    d.auto_save = state.auto_save;
    w.chrome->left_sidebar_open = state.left_sidebar_open;
    w.chrome->right_sidebar_open = state.right_sidebar_open;
    w.appearance->readable_line_width = state.readable_line_width;
    w.right_sidebar->right_panel_tab = state.right_panel_tab;
    w.tree->file_tree_sort_desc = state.file_tree_sort_desc;
    // Must be set before theme_id, whose fallback reads it: with no saved theme, Light gives
    // "catppuccin-latte" and Dark "catppuccin-mocha".
    w.appearance->light_mode = state.theme_mode == ThemeMode::Light;
    w.appearance->theme_id =
        state.theme_id.empty()
            ? (w.appearance->light_mode ? "catppuccin-latte" : "catppuccin-mocha")
            : state.theme_id;

    // Bookmarks and collapsed folders that still exist.
    w.tree->bookmarks.clear();
    // A bookmark may be a file or a folder, so existing is enough; collapsed entries below must
    // still be folders.
    for (const auto& rel : state.bookmarks) {
        fs::path p = root / fs::path(rel);
        if (path_exists(p)) w.tree->bookmarks.push_back(p);
    }
    w.tree->collapsed_folders.clear();
    for (const auto& rel : state.collapsed_folders) {
        fs::path p = root / fs::path(rel);
        if (is_folder(p)) w.tree->collapsed_folders.insert(p);
    }

    // History restarts with the start note as its single entry, so index 0 is valid. The type is
    // Markdown in every case: the start note was chosen as Markdown or is Welcome.md, even if it
    // is shown as ViewKind::Other.
    w.nav->history = {{d.path, vault::NodeType::Markdown}};
    w.nav->history_index = 0;
    w.nav->recent_files = {{d.path, vault::NodeType::Markdown}};
    // What the sidebar and preview hold belongs to the notes shown before; resetting the tab makes
    // the sidebar's lists be made again.
    w.right_sidebar->sidebar_data_tab.reset();
    w.right_sidebar->sidebar_data_title.clear();
    w.preview->transclusion_cache.clear();
    w.preview->folded_headings.clear();
    w.preview->folded_code_blocks.clear();
    w.graph_view->graph_focus_title = d.title;
}

}  // namespace ombrix::app
