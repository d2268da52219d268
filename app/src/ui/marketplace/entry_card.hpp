#pragma once

// One catalogue entry in the marketplace list (its name, kind, feature,
// install state, placement and permission badges, description, id and
// buttons), and one plugin found in the vault's plugin folder. Both are of
// fixed height so the list builds only the rows in view.

#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/snapshot.hpp"
#include "ombrix/plugins/manifest.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// Heights in px, borders included; the gap between rows comes on top.
inline constexpr float kEntryCardHeight = 130;
inline constexpr float kEntryCardHeightWithoutBadges = 102;
inline constexpr float kLocalPluginRowHeight = 66;
inline constexpr float kMarketplaceRowGap = 8;

// The card's height: without placements and permissions it has no badge
// line.
float entry_card_height(const marketplace::RegistryPluginEntry& entry);

// The card of `entry` ("registry-item-<id>"), its own texts in Chinese when
// `zh`, else in English; an entry of the vault's feed cache says so
// ("registry-from-cache-<id>"). Its buttons act through marketplace_ops.hpp
// with copies of what they need.
ui::Div render_entry_card(const marketplace::RegistryPluginEntry& entry, bool installed,
                          marketplace::EntryOrigin origin, bool zh, const ThemeRoles& roles,
                          ui::Context<AppWindow>& cx);

// How a local plugin stands with the network.
enum class LocalPluginNetwork {
    None,      // it does not declare "networkFetch"
    Asking,    // it declares it; the user has not approved it
    Approved,  // the user approved it
};

// The row of a plugin in the vault's plugin folder ("registry-local-<id>").
// A plugin asking for the network has one control, the button
// "registry-local-net-<id>" that asks the user for the approval; an approved
// one shows a tag instead.
// Its own texts follow `locale`.
ui::Div render_local_plugin_row(const plugins::PluginManifest& manifest, LocalPluginNetwork network,
                                std::string_view locale, const ThemeRoles& roles,
                                ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
