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

// "approvals.json" in the plugin folder: an object from plugin id to record.
// Missing, unreadable or invalid (one bad record spoils all): empty.
std::map<std::string, PluginInstallApproval> load_install_approvals(
    const std::filesystem::path& plugins_dir);

// Puts `approval` under its plugin id (replacing an earlier one) and writes
// the file whole through a temporary file. Failures: "序列化 approvals.json
// 失败: {}", "保存 approvals.json 失败: {}".
core::VoidResult save_install_approval(const std::filesystem::path& plugins_dir,
                                       const PluginInstallApproval& approval);

// Yes when every requested permission is in the plugin's record (order and
// repeats do not matter); an empty request is approved without reading.
bool is_permission_approved(const std::filesystem::path& plugins_dir, std::string_view plugin_id,
                            const std::vector<plugins::PluginPermission>& requested);

// The current time as approvals record it: whole Unix seconds, or "" before
// the epoch.
std::string approval_timestamp_now();

}  // namespace ombrix::marketplace
