// What an entry card's buttons do: connect an agent, install (asking for
// consent first where a sensitive permission is not yet approved),
// uninstall and open the plugin's settings. Installs run to the end inside
// the click, downloads included.

#include <fmt/core.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/consent.hpp"
#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"
#include "ui/document/document_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"

namespace ombrix::app {

void connect_marketplace_agent(AppWindow& w, const std::string& command, const std::string& name,
                               ui::Context<AppWindow>& cx) {
    w.agent->acp_command = command;
    w.agent->acp_command_from_vault = false;  // the user chose it
    // The field is filled with the same command that was just stored, so the panel shows what the
    // state holds.
    w.update_editor(w.agent->agent_command_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(command, ecx); });
    w.chrome->right_sidebar_open = true;
    w.right_sidebar->right_panel_tab = RightPanelTab::Ai;
    w.marketplace->marketplace_open = false;
    set_status(w, LocalText{fmt::format("已连接 ACP 智能体「{}」", name),
                            fmt::format("Connected the ACP agent \"{}\"", name)});
    // Saving comes after the command, the panel and the marketplace flag are all set, so what is
    // written reflects the finished change and not a half-made one.
    persist_app_state(w);
    cx.notify();
}

// The order is consent check, install, approval record, slash commands, toast. Both early returns
// leave before the approval is recorded, so a declined or failed install leaves no record of a
// grant.
void install_marketplace_entry(AppWindow& w, const marketplace::RegistryPluginEntry& entry,
                               ui::Context<AppWindow>& cx) {
    const fs::path folder = plugins_folder(w);
    if (marketplace::install_needs_consent(approval_store_of(w), entry)) {
        // The entry waits here while the user is asked. Nothing has been fetched or written at
        // this point, and the redraw lets the question appear.
        w.marketplace->consent.pending_plugin_install = entry;
        cx.notify();
        return;
    }
    const marketplace::InstallOptions options = marketplace_install_options(w);
    // The installer is given the id and the catalogue as resolved now, not `entry` itself. `entry`
    // supplies the consent check above and the approval record and toast below.
    auto installed = marketplace::install_registry_entry_with_catalog(
        folder, entry.id, marketplace_catalogue_entries(w), options);
    if (!installed) {
        show_toast(w,
                   LocalText{fmt::format("安装插件失败: {}", installed.error().message()),
                             fmt::format("Plugin install failed: {}", installed.error().message())},
                   ToastKind::Error, cx);
        cx.notify();
        return;
    }
    // The record of what was granted; an install goes on without it.
    (void)marketplace::save_install_approval(
        approval_store_of(w),
        marketplace::approval_for_entry(entry, marketplace::approval_timestamp_now()));
    // The list is gathered directly, without touching the folder and stamp that
    // refresh_plugin_slash_commands remembers. Its next call therefore still sees the changed
    // folder and gathers once more.
    w.doc->plugin_slash_commands = plugins::discover_plugin_slash_commands(folder);
    forget_acp_agent_presets(w);
    show_toast(w,
               LocalText{fmt::format("已成功安装插件「{}」", entry.name),
                         fmt::format("Installed the plugin \"{}\"",
                                     marketplace::english_entry(entry).name)},
               ToastKind::Success, cx);
    cx.notify();
}

// `id` picks what is removed, while `name` only serves the toast. Both outcomes end in the one
// redraw at the bottom.
void uninstall_marketplace_entry(AppWindow& w, const std::string& id, const std::string& name,
                                 ui::Context<AppWindow>& cx) {
    const fs::path folder = plugins_folder(w);
    auto removed = marketplace::uninstall_registry_entry_with_catalog(
        folder, id, marketplace_catalogue_entries(w));
    if (!removed) {
        show_toast(w,
                   LocalText{fmt::format("卸载失败: {}", removed.error().message()),
                             fmt::format("Uninstall failed: {}", removed.error().message())},
                   ToastKind::Error, cx);
    } else {
        // Without this the removed plugin's slash commands would stay on offer until the next
        // refresh. A failed removal skips it and leaves the list as it was.
        w.doc->plugin_slash_commands = plugins::discover_plugin_slash_commands(folder);
        forget_acp_agent_presets(w);
        show_toast(w,
                   LocalText{fmt::format("已卸载插件「{}」", name),
                             fmt::format("Uninstalled the plugin \"{}\"",
                                         marketplace::english_plugin_texts(id, name).name)},
                   ToastKind::Info, cx);
    }
    cx.notify();
}

void open_marketplace_entry_settings(AppWindow& w, const marketplace::RegistryPluginEntry& entry,
                                     ui::Context<AppWindow>& cx) {
    // The saved values are read before the dialog opens and then handed over to it. The credential
    // store is passed along because secret preferences are kept there and not with the others.
    auto values =
        marketplace::load_plugin_preferences(plugins_folder(w), entry.id, plugin_credentials(w));
    open_plugin_preferences(w, entry, std::move(values), cx);
    cx.notify();
}

}  // namespace ombrix::app
