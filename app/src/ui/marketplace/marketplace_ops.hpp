#pragma once

// The marketplace dialog's operations: its catalogue and list, the feed
// refresh, and what its controls and entry cards do.

#include <filesystem>
#include <optional>
#include <string>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/credentials.hpp"
#include "ombrix/marketplace/install.hpp"
#include "ombrix/marketplace/snapshot.hpp"
#include "ombrix/ui/app.hpp"
#include "ui/marketplace/marketplace_state.hpp"

namespace ombrix::app {

struct OmbrixGlobalState;

class AppWindow;

// ---- what the dialog reads ----

// The vault's plugin folder: ".plugins" in its root.
std::filesystem::path plugins_folder(const AppWindow& w);

// Gathers the slash commands of the vault's plugins into the note editor's
// list when the plugin folder is another one, or any of its files was
// added, removed or written, since they were last gathered (one listing of
// the folder otherwise). Called when the window is made, by the vault sync
// and when the slash menu is filled.
void refresh_plugin_slash_commands(AppWindow& w);

// Where the user's plugin approvals for this window's vault are kept: the
// user's state folder (~/.ombrix), never the vault; nowhere without a home.
marketplace::ApprovalStore approval_store_of(const AppWindow& w);

// Carries the approvals `vault_root` kept in its own plugin folder over to
// the user's state folder, once (see `marketplace::carry_over_vault_approvals`):
// the vault's records count only when `global` (read before this open is
// recorded) shows the user had opened it before.
void carry_over_approvals(const std::optional<std::filesystem::path>& home,
                          const OmbrixGlobalState& global, const std::filesystem::path& vault_root);

// The catalogue as of now: rebuilt only when the feed's entries, the feed
// cache or the plugin folder changed since the last call.
const marketplace::CatalogueSnapshot& marketplace_catalogue(AppWindow& w);

// The list for the chosen category and search text over `catalogue` (what
// `marketplace_catalogue` just gave); filtered again only when one of the
// three changed. A new category or search scrolls the list back to its top.
const MarketplaceListView& marketplace_list_view(AppWindow& w,
                                                 const marketplace::CatalogueSnapshot& catalogue);

// The catalogue as a list (built-in entries merged with the feed's or the
// cached feed's), for installing and uninstalling.
std::vector<marketplace::RegistryPluginEntry> marketplace_catalogue_entries(const AppWindow& w);

// How installs fetch and what they write: the theme pack from the built-in
// themes, and downloads from local files only when the feed itself is a
// local file.
marketplace::InstallOptions marketplace_install_options(const AppWindow& w);

// Where secret plugin preferences are kept: the window's one credential
// store (shared with the agent panel's login keys).
marketplace::CredentialStore& plugin_credentials(AppWindow& w);

// ---- the feed ----

// Fetches the feed on the background pool unless a fetch is under way.
// When it ends: the list shows the new entries, or keeps the old ones on a
// failure. With `force` (the refresh control) the dialog says which, above
// its list ("插件市场已同步至云端最新源" or "同步失败: {}，已使用本地底座"); the
// status line says it when the dialog was closed meanwhile.
void refresh_marketplace_from_remote(AppWindow& w, bool force, ui::Context<AppWindow>& cx);

// ---- the dialog's controls ----

// Copies the query input's text into the state.
void handle_marketplace_query_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                          ui::Context<AppWindow>& cx);

void close_marketplace(AppWindow& w, ui::Context<AppWindow>& cx);
// Empties the search text and its input.
void clear_marketplace_search(AppWindow& w, ui::Context<AppWindow>& cx);
// Shows the chip `key`'s category; the search text stays.
void choose_marketplace_category(AppWindow& w, std::string key, ui::Context<AppWindow>& cx);

// ---- an entry card's buttons ----

// Puts the agent's command into the agent panel's command field and shows
// the panel, closing the marketplace; starts nothing. Saves the vault state.
void connect_marketplace_agent(AppWindow& w, const std::string& command, const std::string& name,
                               ui::Context<AppWindow>& cx);

// Installs `entry`, or first asks for consent when it declares a sensitive
// permission not yet approved. A successful install records the approval,
// takes the plugins' slash commands anew and says so in a toast; a failed
// one says why ("安装插件失败: {}") and changes nothing else.
void install_marketplace_entry(AppWindow& w, const marketplace::RegistryPluginEntry& entry,
                               ui::Context<AppWindow>& cx);

// Removes the installed entry `id` (its approval and preferences stay).
void uninstall_marketplace_entry(AppWindow& w, const std::string& id, const std::string& name,
                                 ui::Context<AppWindow>& cx);

// Opens the preferences dialog of `entry` with its saved values.
void open_marketplace_entry_settings(AppWindow& w, const marketplace::RegistryPluginEntry& entry,
                                     ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
