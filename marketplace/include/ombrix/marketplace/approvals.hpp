#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::marketplace {

// One consent: the permissions a user granted a plugin.
struct PluginInstallApproval {
    std::string plugin_id;  // "pluginId"
    std::string version;    // "version"; every writer writes "0.1.0"
    std::vector<plugins::PluginPermission> permissions;
    std::string approved_at;  // "approvedAt": Unix seconds in decimal, or ""

    friend bool operator==(const PluginInstallApproval&, const PluginInstallApproval&) = default;
};

// Where the approvals of one vault are kept: a file in the user's state
// folder, never a file of the vault itself, so a shared or cloned vault
// cannot grant itself consent. An empty path keeps nothing: every check
// finds no approval and every save fails.
struct ApprovalStore {
    std::filesystem::path file;
};

// The one place that decides where approvals live:
// "<user_state_dir>/plugin_approvals/<SHA-256 of the vault's real path>.json";
// an empty store without a state folder.
ApprovalStore approval_store(const std::filesystem::path& user_state_dir,
                             const std::filesystem::path& vault_root);

// The store's file: an object from plugin id to record. Missing,
// unreadable or invalid (one bad record spoils all): empty.
std::map<std::string, PluginInstallApproval> load_install_approvals(const ApprovalStore& store);

// Puts `approval` under its plugin id (replacing an earlier one) and writes
// the file whole through a temporary file. Failures: "序列化 approvals.json
// 失败: {}", "保存 approvals.json 失败: {}".
core::VoidResult save_install_approval(const ApprovalStore& store,
                                       const PluginInstallApproval& approval);

// Yes when every requested permission is in the plugin's record (order and
// repeats do not matter); an empty request is approved without reading.
bool is_permission_approved(const ApprovalStore& store, std::string_view plugin_id,
                            const std::vector<plugins::PluginPermission>& requested);

// Carries over, once, the approvals a vault kept in its own plugin folder
// ("approvals.json", where earlier versions kept them): when `store` has no
// file yet, it is written, with the vault's records when `own_vault` (a
// vault the user had opened before) and empty otherwise, so later opens
// never read the vault's file again. Nothing happens when the file exists.
core::VoidResult carry_over_vault_approvals(const ApprovalStore& store,
                                            const std::filesystem::path& plugins_dir,
                                            bool own_vault);

// The current time as approvals record it: whole Unix seconds, or "" before
// the epoch.
std::string approval_timestamp_now();

}  // namespace ombrix::marketplace
