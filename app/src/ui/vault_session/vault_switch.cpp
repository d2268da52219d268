// Switching to another vault and the recent-vault list.

#include <fmt/core.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "i18n/pick_text.hpp"
#include "shell_state/global_state.hpp"
#include "ui/file_tree/link_rewrite_job.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/vault_session/vault_path_guard.hpp"
#include "ui/vault_session/vault_session_state.hpp"
#include "ui/vault_session/vault_session.hpp"

namespace ombrix::app {

// Works in two halves. Every step that can stop the switch (refused folder, failed save, failed
// opening) comes before `w.vault` is replaced, so an early return leaves the window on its old
// vault. After that nothing turns back: the window's parts are reset or reloaded one by one, and
// those that read the vault, the note or the locale must follow the step that sets it.
void switch_vault(AppWindow& w, const fs::path& folder, WindowCx& cx) {
    // Typed, picked and recent paths alike: never the home folder or "/".
    if (auto refused = refused_vault_folder(folder, w.env.home)) {
        set_status(w, std::move(*refused));
        cx.notify();
        return;
    }
    // Leave the old vault with nothing unsaved; a failed save stays put.
    finish_link_rewrite(w, cx);
    if (w.doc->note_dirty) {
        if (!save_current_note(w, cx)) {
            cx.notify();
            return;
        }
    } else {
        persist_app_state(w);
    }
    // Opened into a local while the old vault is still in place; on failure the window goes on
    // with the vault it had.
    auto opened = vault::Vault::open(folder);
    if (!opened) {
        set_status(w, LocalText{fmt::format("打开 Vault 失败: {}", opened.error().full_message()),
                                fmt::format("Could not open the vault: {}",
                                            opened.error().full_message())});
        cx.notify();
        return;
    }
    // Read from the file again, so the entry is added to the list as last saved; the switcher then
    // takes its list from this same object.
    auto gfile = global_state_file(w.env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    carry_over_approvals(w.env.home, global, opened->root());
    global.record_vault(gfile, opened->root());
    w.vault_switcher->recent_vaults = global.recent_vaults;

    // The state file read next may be one this window is still writing.
    flush_app_state(w);
    // A vault without a state that can be loaded starts from the default values.
    PersistedAppState state = load_persisted_state(opened->root()).value_or(PersistedAppState{});
    // A password given in one vault is never used in another.
    switch_vault_passwords(w, w.vault.root(), opened->root());
    // The vault left and its graph are freed on the background pool (a
    // large note cache takes a while to free) and their memory handed back,
    // then the new graph is built there, as at start-up; the window stays
    // live meanwhile.
    auto left = std::make_shared<std::pair<vault::Vault, graph::GraphTopology>>(std::move(w.vault),
                                                                                std::move(w.graph));
    // `opened` is moved from here on, so later steps ask `w.vault` for the root.
    w.vault = std::move(*opened);
    // An empty graph stands in until the background index delivers the new one.
    w.graph = graph::GraphTopology();
    w.graph_view->graph_board.clear();
    // The completion lists hold on to the notes of the vault left.
    w.doc->completion_sources = CompletionSources();
    index_vault_in_background(w, cx, std::move(left));
    scan_encrypted_in_background(w, cx);
    // Deferred because the index was requested just above. This also has to run before the editor
    // is filled further down, which copies the note text held in `w.doc`.
    load_vault_bound_state(w, state, GraphIndexing::Deferred);
    // The boards' files belong to the vault just left.
    release_all_board_files(w);
    w.panes->pane_snapshots.clear();
    // Rows of the vault left never show in this one.
    w.tree->tree_rows_cache.invalidate();
    // A deletion still waiting for confirmation names a file of the vault left.
    w.delete_confirm->delete_target.reset();
    w.vault_switcher->vault_switcher_open = false;
    // Selections and scroll positions belong to the vault they were made in.
    w.tree->selected_tree_row.reset();
    w.tree->selected_tree_path.reset();
    w.tree->tree_scroll.set_offset({});
    w.stats->diagnostics_scroll.set_offset({});
    for (ui::ScrollHandle& tab : w.right_sidebar->tab_scrolls) tab.set_offset({});

    // The editor entity is kept across vaults and only given the new text. Its font is one step
    // below the preview's: a preview size of 16 gives 15 here.
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_content(w.doc->raw_text, ecx);
        e.set_font_size(w.appearance->preview_font_size - 1, ecx);
    });
    sync_editors_theme(w, cx);
    // A locale in the global state wins over the one saved with the vault.
    std::string requested = global.locale ? global.locale->code() : state.locale.code();
    w.appearance->i18n = I18nRegistry::load_with_vault(w.vault.root(), requested, w.env.home);
    // Taken from the pack that became active, not from the requested code, so the locale always
    // names the texts in use.
    w.appearance->locale = w.appearance->i18n.active_pack().code;
    // An empty query run on the new vault replaces the hits of the old one, whose paths no longer
    // apply.
    auto listing = vault::search_vault_results(w.vault, "", std::nullopt, {});
    w.search->search_hits = std::move(listing.hits);
    w.search->search_hits_more = listing.more;
    sync_graph_board(w);

    // The folder name goes into the status as text, so a name that is empty or not valid UTF-8 is
    // shown as "Vault".
    auto name = w.vault.root().filename().native();
    set_status(w,
               LocalText{fmt::format("已切换仓库: {}",
                                     core::is_valid_utf8(name) && !name.empty() ? name : "Vault"),
                         fmt::format("Switched to vault: {}",
                                     core::is_valid_utf8(name) && !name.empty() ? name : "Vault")});
    // The same call as before the switch, but the window now holds the new vault and its state.
    persist_app_state(w);
    report_moved_kept_links(w, cx);
    cx.notify();
}

// The raw text is trimmed only to test for blanks; expand_typed_vault_path trims it again for the
// path itself.
void submit_vault_switch(AppWindow& w, WindowCx& cx) {
    std::string text = w.editor_text(w.vault_switcher->vault_path_input, cx.app());
    if (core::trim(text).empty()) return;
    fs::path folder = expand_typed_vault_path(text, w.env.home);
    // switch_vault makes this check too, but by then the switcher would be closed; checking here
    // first keeps it open with the typed text.
    if (auto refused = refused_vault_folder(folder, w.env.home)) {
        set_status(w, std::move(*refused));
        cx.notify();
        return;
    }
    // Closed before the switch is tried, so a failed save or opening shows its status with the
    // switcher already gone.
    w.vault_switcher->vault_switcher_open = false;
    switch_vault(w, folder, cx);
}

// Loads the global state before emptying the list, so its other values are written back as they
// were read.
void clear_recent_vaults(AppWindow& w, WindowCx& cx) {
    auto gfile = global_state_file(w.env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    global.recent_vaults.clear();
    global.save(gfile);
    w.vault_switcher->recent_vaults.clear();
    set_status(w,
               LocalText{"已清空最近打开的工作空间历史", "Cleared the list of recent workspaces"});
    cx.notify();
}

// The field starts with the current root fully selected, so typing replaces it at once. Without a
// window the switcher still opens, but the field gets no focus.
void open_vault_switcher(AppWindow& w, ui::Window* window, WindowCx& cx) {
    w.vault_switcher->vault_switcher_open = true;
    std::string root = w.vault.root().string();
    w.update_editor(w.vault_switcher->vault_path_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) {
                        e.set_content(root, ecx);
                        e.select_all(ecx);
                    });
    if (window) w.vault_switcher->vault_path_input.focus.focus(*window);
    cx.notify();
}

// The switcher's list is copied from the global state after the removal, not edited separately, so
// the two agree.
void remove_recent_vault(AppWindow& w, const fs::path& vault, WindowCx& cx) {
    auto gfile = global_state_file(w.env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    global.remove_vault(gfile, vault);
    w.vault_switcher->recent_vaults = global.recent_vaults;
    set_status(w, LocalText{fmt::format("已从历史中移除: {}", vault.string()),
                            fmt::format("Removed from the list: {}", vault.string())});
    cx.notify();
}

namespace {

LocalText import_report(const vault::ImportSummary& imported) {
    LocalText done{fmt::format("已成功将 {} 篇笔记与 {} 个附件导入到当前工作区", imported.notes,
                               imported.attachments),
                   fmt::format("Successfully imported {} notes and {} attachments", imported.notes,
                               imported.attachments)};
    // Default options, used only for the numbers in the messages. import_external_vault sets
    // nothing but the progress callback, so these are the limits the import ran under; a limit set
    // there must be set here as well.
    const vault::ImportOptions limits;
    switch (imported.stopped_at) {
        case vault::ImportLimit::None:
            return done;
        case vault::ImportLimit::Files:
            return LocalText{
                fmt::format("导入已在 {} 个文件的上限处停止: 已导入 {} 篇笔记与 {} 个附件",
                            limits.max_files, imported.notes, imported.attachments),
                fmt::format("Import stopped at the limit of {} files: imported {} notes and {} "
                            "attachments",
                            limits.max_files, imported.notes, imported.attachments)};
        // Shifting right by 20 divides by 1048576, turning bytes into whole megabytes: 52428800
        // bytes read as 50.
        case vault::ImportLimit::Bytes:
            return LocalText{
                fmt::format("导入已在 {} MB 的上限处停止: 已导入 {} 篇笔记与 {} 个附件",
                            limits.max_bytes >> 20, imported.notes, imported.attachments),
                fmt::format("Import stopped at the limit of {} MB: imported {} notes and {} "
                            "attachments",
                            limits.max_bytes >> 20, imported.notes, imported.attachments)};
    }
    // Reached only for a value outside the cases above, which is then reported as a complete
    // import.
    return done;
}

void report_import_failure(AppWindow& w, const core::Error& error) {
    set_status(w, LocalText{fmt::format("导入失败: {}", error.full_message()),
                            fmt::format("Import failed: {}", error.full_message())});
}

}  // namespace

// The copying runs on the pool and reaches the window in two ways: a shared counter that the
// interval reads while files are copied, and the completion callback, which ends the interval and
// reports the result. Only those two callbacks touch the window.
void import_external_vault(AppWindow& w, const fs::path& folder, WindowCx& cx) {
    if (w.session->import_running) {
        set_status(w, LocalText{"另一个导入仍在进行", "Another import is still running"});
        cx.notify();
        return;
    }
    // Checked before the flag is set, so a refused folder does not block the next import.
    if (auto checked = vault::check_import_source(w.vault.root(), folder); !checked) {
        report_import_failure(w, checked.error());
        cx.notify();
        return;
    }
    // Shared ownership, because the worker and the interval both use the counter after this
    // function has returned. It is atomic since they run on different threads; relaxed order is
    // enough, as no other data is read on the strength of the count.
    auto copied = std::make_shared<std::atomic<size_t>>(0);
    w.session->import_running = true;
    set_status(w, LocalText{"正在导入…", "Importing…"});
    w.session->import_progress =
        cx.interval(std::chrono::milliseconds(250), [copied](AppWindow& self, WindowCx& icx) {
            const size_t files = copied->load(std::memory_order_relaxed);
            set_status(self, LocalText{fmt::format("正在导入… 已复制 {} 个文件", files),
                                       fmt::format("Importing… {} files copied", files)});
            icx.notify();
        });
    cx.background(
          [root = w.vault.root(), folder, copied] {
              return vault::import_folder_into(
                  root, folder, {.on_progress = [copied](const vault::ImportSummary& s) {
                      copied->store(s.files(), std::memory_order_relaxed);
                  }});
          },
          [root = w.vault.root()](AppWindow& self, core::Result<vault::ImportSummary> imported,
                                  WindowCx& tcx) {
              // Cleared before success or failure is looked at, so either way another import can
              // start.
              self.session->import_running = false;
              // Stopped before the final status is set; a later tick would write the progress text
              // over the report.
              self.session->import_progress.cancel();
              // What was copied shows in the vault it went to.
              if (self.vault.root() == root) {
                  // Done after a failure too, since files copied before it are in the vault. The
                  // tree is read again first, then the cached rows are dropped and the index
                  // started. If another vault is open by now, its tree and graph are left alone.
                  self.vault.refresh_tree();
                  self.tree->tree_rows_cache.invalidate();
                  index_vault_in_background(self, tcx);
              }
              if (!imported) {
                  report_import_failure(self, imported.error());
              } else {
                  set_status(self, import_report(*imported));
              }
              persist_app_state(self);
              tcx.notify();
          })
        .detach();
    cx.notify();
}

void prompt_import_vault(AppWindow& w, WindowCx& cx) {
    if (!w.env.pick_folder) return;
    std::string prompt(pick_text(w.appearance->locale, "选择外部文件夹导入到当前工作空间",
                                 "Choose an outside folder to import into this workspace"));
    // The window is held weakly while the picker is open, so the pending dialog does not keep it
    // alive. The picker and the prompt are copied in, as the callback has no window to read them
    // from.
    cx.app().defer_modal([self = cx.weak_entity(), pick = w.env.pick_folder,
                          prompt = std::move(prompt)](ui::App& app) {
        auto folder = pick(prompt);
        if (!folder) return;
        // The switcher stays open: the import adds to the open vault.
        self.update(app,
                    [&](AppWindow& w, WindowCx& cx) { import_external_vault(w, *folder, cx); });
    });
}

void prompt_open_vault(AppWindow& w, WindowCx& cx) {
    // Without a folder picker in the environment the command does nothing.
    if (!w.env.pick_folder) return;
    std::string prompt(pick_text(w.appearance->locale, "选择本地文件夹作为工作空间",
                                 "Choose a local folder to open as the workspace"));
    // The picker spins its own event loop; it runs after this update, so the
    // window's timers and frames go on while it is open.
    cx.app().defer_modal([self = cx.weak_entity(), pick = w.env.pick_folder,
                          prompt = std::move(prompt)](ui::App& app) {
        auto folder = pick(prompt);
        if (!folder) return;
        // A switch closes the switcher; a refused folder leaves it open.
        self.update(app, [&](AppWindow& w, WindowCx& cx) { switch_vault(w, *folder, cx); });
    });
}

void open_recent_vault(AppWindow& w, size_t index, WindowCx& cx) {
    // The item's label was made from the list the menu bar was built from;
    // resolving against that list opens the vault the label names.
    if (index >= w.env.menu_recent_vaults.size()) return;
    // A copy, so the path stays valid whatever the switch changes in the window.
    fs::path target = w.env.menu_recent_vaults[index];
    w.vault_switcher->vault_switcher_open = false;
    switch_vault(w, target, cx);
}

}  // namespace ombrix::app
