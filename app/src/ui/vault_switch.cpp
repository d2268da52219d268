// Switching to another vault and the recent-vault list.

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

void AppWindow::switch_vault(const fs::path& folder, ui::Context<AppWindow>& cx) {
    // Leave the old vault with nothing unsaved.
    if (note_dirty) {
        save_current_note(cx);
    } else {
        persist_app_state();
    }
    // The new vault is opened into a local first, so a failure returns with the old vault, its
    // editor text and the recent list still in place.
    auto opened = vault::Vault::open(folder);
    if (!opened) {
        status_message = fmt::format("打开 Vault 失败: {}", opened.error().full_message());
        cx.notify();
        return;
    }
    auto gfile = global_state_file(env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    global.record_vault(gfile, opened->root());
    recent_vaults = global.recent_vaults;

    PersistedAppState state = load_persisted_state(opened->root()).value_or(PersistedAppState{});
    // The move empties the local, so opened->root() has to be read before this line. The steps
    // below work on the new vault and rely on this order.
    vault = std::move(*opened);
    load_vault_bound_state(state, cx);
    pane_snapshots.clear();
    delete_target.reset();
    vault_switcher_open = false;

    update_editor(editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_content(raw_text, ecx);
        e.set_font_size(preview_font_size - 1, ecx);
        e.light_theme = light_mode;
    });
    // A locale in the global state wins over the one saved with the vault.
    std::string requested = global.locale ? global.locale->code() : state.locale.code();
    i18n = I18nRegistry::load_with_vault(vault.root(), requested, env.home);
    locale = i18n.active_pack().code;
    search_hits = vault::search_vault_with_options(vault, "", std::nullopt, {});
    sync_graph_board();

    // A root such as "/" has an empty file name, and a name that isn't valid UTF-8 can't be shown;
    // both appear as "Vault".
    auto name = vault.root().filename().native();
    status_message =
        fmt::format("已切换仓库: {}", core::is_valid_utf8(name) && !name.empty() ? name : "Vault");
    persist_app_state();
    cx.notify();
}

void AppWindow::clear_recent_vaults(ui::Context<AppWindow>& cx) {
    auto gfile = global_state_file(env.home);
    OmbrixGlobalState global = OmbrixGlobalState::load(gfile);
    // Only the list is emptied in a freshly loaded state, so saving it back keeps other fields
    // such as the locale.
    global.recent_vaults.clear();
    global.save(gfile);
    recent_vaults.clear();
    status_message = "已清空最近打开的工作空间历史";
    cx.notify();
}

void AppWindow::prompt_open_vault(ui::Context<AppWindow>& cx) {
    // Without a folder picker, or when the picker returns no folder, the current vault stays open.
    if (!env.pick_folder) return;
    if (auto folder = env.pick_folder()) switch_vault(*folder, cx);
}

}  // namespace ombrix::app
