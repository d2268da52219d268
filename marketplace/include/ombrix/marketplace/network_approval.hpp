#pragma once

// The user's approval of network access for the plugins of a vault. Every
// check and every grant goes through these functions, so where approvals
// are kept is decided in one place.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/plugins/engine.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::marketplace {

// The file a plugin found in a folder was made from: "{stem}.js" for the id
// "js:{stem}", "{stem}.wasm" for "wasm:{stem}"; "" for any other id.
std::string discovered_plugin_file(std::string_view plugin_id);

// The catalogue entries (plugins, not agents) whose installed file a plugin
// found in the folder came from: for "js:{stem}" the entries installing
// "{stem}.js", for "wasm:{stem}" those installing "{stem}.wasm"; none for
// any other id.
std::vector<const RegistryPluginEntry*> catalogue_entries_of_plugin(
    std::string_view plugin_id, const std::vector<RegistryPluginEntry>& catalogue);

// Yes when an approval that grants "networkproxy" is recorded under the
// plugin's id, or under the id of a catalogue entry it was installed from
// (approvals given at install time name the catalogue entry), in the
// vault's approval store (the user's, never the vault's own files).
bool is_plugin_network_approved(const ApprovalStore& approvals, std::string_view plugin_id,
                                const std::vector<RegistryPluginEntry>& catalogue);

// Records the user's approval of network access for `plugin_id`: adds
// "networkproxy" to its approval record (made when missing; other granted
// permissions stay). Errors: those of `save_install_approval`.
core::VoidResult approve_plugin_network(const ApprovalStore& approvals, std::string_view plugin_id,
                                        std::string approved_at);

// The check the plugin engines ask before a fetch, over this store and
// catalogue; it reads the approvals at the moment of the fetch, from any
// thread.
plugins::NetworkApprovalFn network_approval_check(ApprovalStore approvals,
                                                  std::vector<RegistryPluginEntry> catalogue);

}  // namespace ombrix::marketplace
