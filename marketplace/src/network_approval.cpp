/*
 * Answers whether a plugin may use the network, and records the user's approval of it. A plugin
 * found in the folder and a catalogue entry can stand for the same file under different ids, so a
 * check tries the plugin's own id first, then turns that id into a file name and tries the entries
 * that name this file. Both the check and the recording load the approvals from the store when
 * they are called, so the function handed out keeps no list of approvals itself.
 */
#include "ombrix/marketplace/network_approval.hpp"

#include <algorithm>
#include <memory>

#include "ombrix/marketplace/approvals.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

using plugins::PluginPermission;

bool grants_network(const std::map<std::string, PluginInstallApproval>& approvals,
                    const std::string& id) {
    auto it = approvals.find(id);
    return it != approvals.end() &&
           std::ranges::find(it->second.permissions, PluginPermission::NetworkProxy) !=
               it->second.permissions.end();
}

}  // namespace

// The id "js:clock" gives "clock.js" and "wasm:clock" gives "clock.wasm". Another prefix, or
// nothing after the prefix, gives an empty string, which callers must take as "no file".
std::string discovered_plugin_file(std::string_view plugin_id) {
    for (std::string_view prefix : {std::string_view("js:"), std::string_view("wasm:")}) {
        if (plugin_id.starts_with(prefix) && plugin_id.size() > prefix.size()) {
            std::string_view stem = plugin_id.substr(prefix.size());
            return std::string(stem) + "." + std::string(prefix.substr(0, prefix.size() - 1));
        }
    }
    return {};
}

// The pointers lead into `catalogue`, so the result must not outlive it. Agent entries are passed
// over: their field holds a command, not a script file.
std::vector<const RegistryPluginEntry*> catalogue_entries_of_plugin(
    std::string_view plugin_id, const std::vector<RegistryPluginEntry>& catalogue) {
    std::vector<const RegistryPluginEntry*> out;
    const std::string file = discovered_plugin_file(plugin_id);
    if (file.empty()) return out;
    for (const auto& entry : catalogue) {
        if (!entry.is_agent() && entry.command_or_script == file) out.push_back(&entry);
    }
    return out;
}

bool is_plugin_network_approved(const ApprovalStore& store, std::string_view plugin_id,
                                const std::vector<RegistryPluginEntry>& catalogue) {
    const auto approvals = load_install_approvals(store);
    if (grants_network(approvals, std::string(plugin_id))) return true;
    auto entries = catalogue_entries_of_plugin(plugin_id, catalogue);
    return std::ranges::any_of(entries, [&](const RegistryPluginEntry* entry) {
        return grants_network(approvals, entry->id);
    });
}

core::VoidResult approve_plugin_network(const ApprovalStore& store, std::string_view plugin_id,
                                        std::string approved_at) {
    auto approvals = load_install_approvals(store);
    PluginInstallApproval record{.plugin_id = std::string(plugin_id), .version = "0.1.0"};
    // An existing record is the starting point, so its version and other permissions survive;
    // "0.1.0" stays only in a new record.
    if (auto it = approvals.find(record.plugin_id); it != approvals.end()) record = it->second;
    if (std::ranges::find(record.permissions, PluginPermission::NetworkProxy) ==
        record.permissions.end()) {
        record.permissions.push_back(PluginPermission::NetworkProxy);
    }
    record.approved_at = std::move(approved_at);
    return save_install_approval(store, record);
}

plugins::NetworkApprovalFn network_approval_check(ApprovalStore store,
                                                  std::vector<RegistryPluginEntry> catalogue) {
    // Copies of the returned lambda share this one list instead of each copying it.
    auto shared = std::make_shared<const std::vector<RegistryPluginEntry>>(std::move(catalogue));
    return [store = std::move(store), shared](std::string_view plugin_id) {
        return is_plugin_network_approved(store, plugin_id, *shared);
    };
}

}  // namespace ombrix::marketplace
