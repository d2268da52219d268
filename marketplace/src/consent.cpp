/*
 * Decides when installing a plugin needs the user's consent, and carries out an install once it is
 * given. approve_and_install looks the shown entry up again in the catalogue, checks that the
 * consent still covers it, saves an approval and only then installs. Each way of stopping has its
 * own message or outcome type, so a caller can tell outdated consent from a failed save or a
 * failed install.
 */
#include "ombrix/marketplace/consent.hpp"

#include <algorithm>
#include <set>

#include "ombrix/core/message_cut.hpp"

namespace ombrix::marketplace {

namespace {

using plugins::PluginPermission;

bool is_sensitive(PluginPermission permission) {
    return permission == PluginPermission::NetworkProxy ||
           permission == PluginPermission::AgentSpawn;
}

// A set drops order and repeats, so [A, B, A] and [B, A] compare equal in consent_covers.
std::set<PluginPermission> permission_set(const RegistryPluginEntry& entry) {
    return {entry.permissions.begin(), entry.permissions.end()};
}

}  // namespace

PluginInstallApproval approval_for_entry(const RegistryPluginEntry& entry,
                                         std::string approved_at) {
    PluginInstallApproval approval{
        .plugin_id = entry.id, .version = "0.1.0", .approved_at = std::move(approved_at)};
    for (auto permission : entry.permissions) {
        // Repeats are dropped and the first-seen order is kept: [A, B, A] is stored as [A, B].
        if (std::ranges::find(approval.permissions, permission) == approval.permissions.end()) {
            approval.permissions.push_back(permission);
        }
    }
    return approval;
}

bool install_needs_consent(const ApprovalStore& approvals, const RegistryPluginEntry& entry) {
    // With no sensitive permission in the entry, the saved approvals are not consulted at all.
    if (std::ranges::none_of(entry.permissions, is_sensitive)) return false;
    return !is_permission_approved(approvals, entry.id, entry.permissions);
}

bool consent_covers(const RegistryPluginEntry& shown, const RegistryPluginEntry& current) {
    return shown.id == current.id && permission_set(shown) == permission_set(current);
}

ConsentOutcome approve_and_install(const std::filesystem::path& plugins_dir,
                                   const RegistryPluginEntry& shown,
                                   const std::vector<RegistryPluginEntry>& catalogue,
                                   const InstallOptions& options) {
    const auto* current = find_registry_entry(catalogue, shown.id);
    if (!current)
        return ConsentInstallFailed{"安装插件失败: 未找到 Registry 条目: " +
                                    core::cut_for_message(shown.id)};
    if (!consent_covers(shown, *current)) return ConsentOutdated{*current};
    const std::string now = options.now ? options.now() : approval_timestamp_now();
    // Saved before the install, so a failed save stops here with nothing installed.
    if (auto saved = save_install_approval(options.approvals, approval_for_entry(*current, now));
        !saved) {
        return ConsentNotSaved{"保存权限审批凭据失败: " + saved.error().message()};
    }
    if (auto installed =
            install_registry_entry_with_catalog(plugins_dir, shown.id, catalogue, options);
        !installed) {
        return ConsentInstallFailed{"安装插件失败: " + installed.error().message()};
    }
    return ConsentInstalled{};
}

}  // namespace ombrix::marketplace
