// The vault's state file: what each feature contributes to it.

#include "ombrix/workspace/layout_paths.hpp"
#include "shell_state/state_gather.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/vault_session/vault_session_state.hpp"

namespace ombrix::app {

// Takes a snapshot by copying from each feature's state and changes nothing in the window.
// load_vault_bound_state reads most of these fields back, so a field added here usually needs its
// counterpart there. Paths inside the vault are stored relative to its root, and the loader joins
// them to the root again.
PersistedAppState gather_persisted_state(const AppWindow& w) {
    PersistedAppState s;
    const fs::path& root = w.vault.root();
    // Appearance.
    s.theme_mode = w.appearance->light_mode ? ThemeMode::Light : ThemeMode::Dark;
    s.theme_id = w.appearance->theme_id;
    // The appearance state holds the locale as a code, while the saved state holds a Locale, hence
    // the conversion.
    s.locale = Locale::from_code(w.appearance->locale);
    s.preview_font_size = w.appearance->preview_font_size;
    s.readable_line_width = w.appearance->readable_line_width;
    // Document.
    s.auto_save = w.doc->auto_save;
    s.last_active_file = vault_relative_text(root, w.doc->path);
    s.is_editing = w.doc->is_editing;
    s.split_preview = w.doc->split_preview;
    // Chrome and sidebars.
    s.left_sidebar_open = w.chrome->left_sidebar_open;
    s.right_sidebar_open = w.chrome->right_sidebar_open;
    s.left_sidebar_width = w.chrome->left_sidebar_width;
    s.right_sidebar_width = w.chrome->right_sidebar_width;
    s.right_panel_tab = w.right_sidebar->right_panel_tab;
    // File tree.
    s.bookmarks = vault_relative_texts(root, w.tree->bookmarks);
    // Sorted, so the same set of folders is saved in the same order however the container happens
    // to iterate.
    s.collapsed_folders = sorted_vault_relative_texts(
        root,
        std::vector<fs::path>(w.tree->collapsed_folders.begin(), w.tree->collapsed_folders.end()));
    s.file_tree_sort_desc = w.tree->file_tree_sort_desc;
    // Vaults.
    for (const auto& v : w.vault_switcher->recent_vaults) s.recent_vaults.push_back(v.string());
    // Panes.
    collect_open_tabs(w.panes->workspace, root, s.open_tabs, s.pinned_tabs);
    // Relative to the vault, so a moved or copied vault keeps its tabs.
    s.pane_layout = workspace::layout_relative_to(w.panes->workspace.export_layout(), root);
    // Agent.
    s.acp_command = w.agent->acp_command;
    return s;
}

// The state is gathered during this call and handed over together with the current root, so call
// it after the change that should be saved, and before the window moves to another vault if the
// old one's state matters.
void persist_app_state(AppWindow& w) {
    w.session->state_writer->schedule(w.vault.root(), gather_persisted_state(w));
}

// Gathers nothing itself: a change made since the last persist_app_state is not part of what is
// flushed.
void flush_app_state(AppWindow& w) {
    w.session->state_writer->flush();
}

}  // namespace ombrix::app
