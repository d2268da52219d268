#pragma once

// The consent dialog: the catalogue entry waiting for the user to approve
// the permissions it declares, or a local plugin asking for network access.
// It lies over the marketplace, whose state holds it.

#include <optional>
#include <string>

#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::app {

struct Overlay;

// A plugin of the vault's folder that declares "networkFetch" and waits
// for the user to let it fetch from the network.
struct PendingNetworkApproval {
    std::string plugin_id;
    std::string name;
    std::string description;
};

struct PluginConsentState {
    // The entry asking for consent; the dialog is open while it is set.
    std::optional<marketplace::RegistryPluginEntry> pending_plugin_install;
    // The plugin asking for network access; the dialog asks about it while
    // it is set (an install waiting for consent is asked about first).
    std::optional<PendingNetworkApproval> pending_network_approval;
};

// Its entry in the overlay table.
Overlay plugin_consent_overlay();

}  // namespace ombrix::app
