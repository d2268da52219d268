// The marketplace's catalogue and list as the dialog reads them, its
// overlay entry and the controls of its header, search row and chips.

#include "ui/agent/agent_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path_compare.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "shell_state/global_state.hpp"
#include "theme/theme_presets.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/marketplace/entry_card.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/widgets/windowed_column.hpp"
#include "ui/window_parts.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// A key that names no category falls back to All, so a stale or mistyped key shows the whole list
// instead of an empty one.
marketplace::CatalogueCategory chosen_category(const MarketplaceState& m) {
    return marketplace::category_from_key(m.marketplace_category)
        .value_or(marketplace::CatalogueCategory::All);
}

// The feed is a file on this machine: a "file://" address or a path that
// exists (the rule the feed reader follows).
bool is_local_feed(const std::string& url) {
    // The prefix alone decides here, and the file need not exist. Any other text must name
    // something that stat finds, so a web address normally yields false, and so does an empty one.
    if (url.starts_with("file://")) return true;
    // The word `struct` is needed because the function stat hides the type of the same name.
    struct stat st {};
    return !url.empty() && ::stat(url.c_str(), &st) == 0;
}

// Builds one JSON array with an element for each built-in preset, in their order. The install
// options carry this function's address, so the pack is made only when it is called.
std::string builtin_theme_pack_json() {
    core::Json presets = core::Json::array();
    for (const auto& preset : builtin_theme_presets()) presets.push_back(preset.to_json());
    return core::write_json_pretty(presets);
}

}  // namespace

fs::path plugins_folder(const AppWindow& w) {
    return w.vault.root() / ".plugins";
}

void refresh_plugin_slash_commands(AppWindow& w) {
    DocumentState& d = *w.doc;
    fs::path folder = plugins_folder(w);
    // The stamp is taken before the commands are gathered. If a file changes in between, the older
    // stamp is the one stored, and the next call notices the difference and gathers again.
    std::string stamp = plugins::plugin_folder_stamp(folder);
    if (folder == d.plugin_slash_folder && stamp == d.plugin_slash_stamp) return;
    d.plugin_slash_commands = plugins::discover_plugin_slash_commands(folder);
    // The folder is moved only now, since the gathering above still reads it.
    d.plugin_slash_folder = std::move(folder);
    d.plugin_slash_stamp = std::move(stamp);
}

namespace {

// Without a home the result is a default-made store. Both callers go through here, so carried-over
// approvals land in the same store that installs consult.
marketplace::ApprovalStore approval_store_for(const std::optional<fs::path>& home,
                                              const fs::path& vault_root) {
    if (!home) return {};
    return marketplace::approval_store(*home / ".ombrix", vault_root);
}

}  // namespace

marketplace::ApprovalStore approval_store_of(const AppWindow& w) {
    return approval_store_for(w.env.home, w.vault.root());
}

void carry_over_approvals(const std::optional<fs::path>& home, const OmbrixGlobalState& global,
                          const fs::path& vault_root) {
    // True when the vault is the last one opened or among the recent ones, compared as paths and
    // not as plain text. A vault opened for the first time gives false, provided `global` does not
    // list it yet.
    const bool known = (global.last_vault && core::paths_equal(*global.last_vault, vault_root)) ||
                       std::ranges::any_of(global.recent_vaults, [&](const fs::path& v) {
                           return core::paths_equal(v, vault_root);
                       });
    (void)marketplace::carry_over_vault_approvals(approval_store_for(home, vault_root),
                                                  vault_root / ".plugins", known);
}

const marketplace::CatalogueSnapshot& marketplace_catalogue(AppWindow& w) {
    MarketplaceState& m = *w.marketplace;
    fs::path folder = plugins_folder(w);
    // A cache serves one folder, so another vault needs a new one. The list view is reset with it
    // because its remembered build number belongs to the old cache and means nothing against the
    // new one.
    if (!m.catalogue || m.catalogue_folder != folder) {
        m.catalogue =
            std::make_shared<marketplace::CatalogueSnapshotCache>(folder, approval_store_of(w));
        m.catalogue_folder = std::move(folder);
        m.list_view = {};
    }
    // The generation goes up with each successful feed refresh, which tells the cache that the
    // entries were replaced.
    return m.catalogue->get(m.marketplace_entries, m.marketplace_entries_generation);
}

// Call marketplace_catalogue first: it creates the cache read here, and its call updates the build
// number that the comparison below relies on.
const MarketplaceListView& marketplace_list_view(AppWindow& w,
                                                 const marketplace::CatalogueSnapshot& catalogue) {
    MarketplaceState& m = *w.marketplace;
    MarketplaceListView& v = m.list_view;
    const auto category = chosen_category(m);
    const size_t build = m.catalogue->builds();
    if (v.catalogue_build == build && v.category == category && v.query == m.marketplace_query) {
        return v;
    }
    // This must run before the new values are stored, or nothing would differ. A rebuild with the
    // same category and search keeps the scroll position, so a feed refresh does not make the list
    // jump.
    if (v.category != category || v.query != m.marketplace_query) {
        m.list_scroll.set_offset({0, 0});
    }
    v.catalogue_build = build;
    v.category = category;
    v.query = m.marketplace_query;
    v.rows = catalogue.filter(category, m.marketplace_query);
    // Heights are listed with local plugins first and catalogue entries after them, and the rows
    // must be drawn in that order to match `tops`. With the gap, a local row takes 66 + 8 = 74, a
    // card with badges 138 and one without 110.
    std::vector<float> heights;
    heights.reserve(v.rows.local_plugins.size() + v.rows.entries.size());
    for (size_t i = 0; i < v.rows.local_plugins.size(); ++i) {
        heights.push_back(kLocalPluginRowHeight + kMarketplaceRowGap);
    }
    for (size_t index : v.rows.entries) {
        heights.push_back(entry_card_height(catalogue.entry(index)) + kMarketplaceRowGap);
    }
    v.tops = widgets::row_tops(heights);
    return v;
}

// The feed's entries are null until a refresh has succeeded, and the static empty list then takes
// their place. Being an object of the same type, it lets the choice below refer to either list
// without copying it.
std::vector<marketplace::RegistryPluginEntry> marketplace_catalogue_entries(const AppWindow& w) {
    static const std::vector<marketplace::RegistryPluginEntry> kNone;
    const auto& remote = w.marketplace->marketplace_entries;
    return marketplace::resolve_registry_catalog(plugins_folder(w), remote ? *remote : kNone);
}

marketplace::InstallOptions marketplace_install_options(const AppWindow& w) {
    marketplace::InstallOptions options;
    options.fetch = w.marketplace->marketplace_fetch;
    options.theme_pack_json = &builtin_theme_pack_json;
    options.local_download_urls = is_local_feed(w.marketplace->marketplace_feed_url);
    options.approvals = approval_store_of(w);
    return options;
}

// The store must already be set on the agent state, as it is dereferenced unchecked.
marketplace::CredentialStore& plugin_credentials(AppWindow& w) {
    return *w.agent->credentials;
}

void handle_marketplace_query_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                          ui::Context<AppWindow>& cx) {
    // Other editor events are ignored. The list itself is filtered later, when
    // marketplace_list_view finds the query changed.
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.marketplace->marketplace_query = changed->text;
        // Only the dialog shows the text: it is drawn again alone.
        redraw_overlay_input(w, w.marketplace->marketplace_query_input, cx.app());
    }
}

// Only the flag changes, so the search, category and catalogue stay for the next opening. A
// refresh under way runs on and, finding the dialog closed, reports in the status line.
void close_marketplace(AppWindow& w, ui::Context<AppWindow>& cx) {
    w.marketplace->marketplace_open = false;
    cx.notify();
}

void clear_marketplace_search(AppWindow& w, ui::Context<AppWindow>& cx) {
    // The state is emptied directly, so the filter does not depend on the input sending a change
    // event.
    w.marketplace->marketplace_query.clear();
    w.update_editor(w.marketplace->marketplace_query_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    cx.notify();
}

// The key is stored unchecked and is interpreted by chosen_category when the list is next built.
void choose_marketplace_category(AppWindow& w, std::string key, ui::Context<AppWindow>& cx) {
    w.marketplace->marketplace_category = std::move(key);
    cx.notify();
}

}  // namespace ombrix::app
