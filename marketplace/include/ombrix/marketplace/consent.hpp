#pragma once

// Install consent: which installs must ask the user first, the record a
// consent stores, and installing once the user approved.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/install.hpp"

namespace ombrix::marketplace {

// The consent record for `entry`: version "0.1.0" and exactly the
// permissions the entry declares, each once, in declared order.
PluginInstallApproval approval_for_entry(const RegistryPluginEntry& entry, std::string approved_at);

// Yes when installing `entry` must ask first: it declares networkproxy or
// agentspawn and no stored approval of its id covers every permission it
// declares (a permission added since the consent asks again).
bool install_needs_consent(const ApprovalStore& approvals, const RegistryPluginEntry& entry);

// Yes when a consent given to `shown` stands for `current`: the same id and
// the same set of declared permissions.
bool consent_covers(const RegistryPluginEntry& shown, const RegistryPluginEntry& current);

// The outcomes of approving an install.
struct ConsentInstalled {};
struct ConsentOutdated {
    RegistryPluginEntry current;  // the entry to ask about again
};
struct ConsentNotSaved {
    std::string message;  // "保存权限审批凭据失败: {}"; nothing was installed
};
struct ConsentInstallFailed {
    std::string message;  // "安装插件失败: {}"; the approval stays stored
};
using ConsentOutcome =
    std::variant<ConsentInstalled, ConsentOutdated, ConsentNotSaved, ConsentInstallFailed>;

// The user approved `shown`. Looks the id up in `catalogue`; when the entry
// there now declares other permissions, nothing is written and the outcome
// is ConsentOutdated. Otherwise stores the approval of the catalogue's entry
// in `options.approvals` (`options.now` or the current time), and installs it only when that was
// stored.
ConsentOutcome approve_and_install(const std::filesystem::path& plugins_dir,
                                   const RegistryPluginEntry& shown,
                                   const std::vector<RegistryPluginEntry>& catalogue,
                                   const InstallOptions& options = {});

}  // namespace ombrix::marketplace
