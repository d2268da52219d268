#pragma once

// The install consent dialog: the catalogue entry waiting for the user to
// approve the permissions it declares. It lies over the marketplace, whose
// state holds it.

#include <optional>

#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::app {

struct Overlay;

struct PluginConsentState {
    // The entry asking for consent; the dialog is open while it is set.
    std::optional<marketplace::RegistryPluginEntry> pending_plugin_install;
};

// Its entry in the overlay table.
Overlay plugin_consent_overlay();

}  // namespace ombrix::app
