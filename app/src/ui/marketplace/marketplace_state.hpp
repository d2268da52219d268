#pragma once

// The plugin marketplace dialog: the feed's entries, the catalogue resolved
// from them and the vault's plugin folder, the list the chosen category
// and search text show, and the install waiting for consent.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "i18n/local_text.hpp"
#include "ombrix/marketplace/snapshot.hpp"
#include "ombrix/net/fetch.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_state.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

// The rows the list shows for one category and search text, with where
// each row starts; kept until either or the catalogue changes.
struct MarketplaceListView {
    // `CatalogueSnapshotCache::builds()` of the catalogue it was made from.
    size_t catalogue_build = std::numeric_limits<size_t>::max();
    marketplace::CatalogueCategory category = marketplace::CatalogueCategory::All;
    std::string query;
    marketplace::CatalogueView rows;
    // Tops of the local rows, then of the cards (see `widgets::row_tops`).
    std::vector<float> tops;
};

// What a refresh asked for at the dialog's refresh control came to: said
// inside the dialog, above its list.
struct MarketplaceRefreshNotice {
    LocalText text;
    bool failed = false;
};

struct MarketplaceState {
    bool marketplace_open = false;
    // The chosen chip's key ("all", "acp", "editor", "tools", "sync",
    // "installed"); kept while the dialog is closed.
    std::string marketplace_category = "all";
    // Search text as last copied from its input.
    std::string marketplace_query;
    std::string marketplace_feed_url;
    // How the feed and plugin downloads are fetched (curl and its
    // environment); tests trust their local server's certificate here.
    net::FetchOptions marketplace_fetch;
    // A fetch of the feed is under way; a second one is refused meanwhile.
    bool marketplace_refreshing = false;
    // The outcome of the last refresh asked for while the dialog is open;
    // cleared when the dialog opens again.
    std::optional<MarketplaceRefreshNotice> refresh_notice;
    EditorInput marketplace_query_input;
    // The entries of the last feed fetched; none before the first fetch
    // succeeds (the catalogue then reads the cached feed).
    marketplace::RemoteEntries marketplace_entries;
    // Changes whenever `marketplace_entries` is replaced.
    uint64_t marketplace_entries_generation = 0;
    // The catalogue of `catalogue_folder` (the vault's plugin folder), made
    // on first use and again when the vault changes.
    std::shared_ptr<marketplace::CatalogueSnapshotCache> catalogue;
    std::filesystem::path catalogue_folder;
    MarketplaceListView list_view;
    ui::ScrollHandle list_scroll;
    // The install waiting for consent (dialogs/plugin_consent/).
    PluginConsentState consent;
};

// Its entry in the overlay table.
Overlay marketplace_overlay();

}  // namespace ombrix::app
