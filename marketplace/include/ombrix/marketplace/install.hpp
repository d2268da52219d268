#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/net/fetch.hpp"

namespace ombrix::marketplace {

struct InstallOptions {
    // How downloads are fetched. Default: curl on PATH, 15 s.
    net::FetchOptions fetch;
    // Locally built packages tried after a failed download, by file name.
    // Default: "<install folder>/share/ombrix/plugins", the install folder
    // being the parent of the running executable's folder; never the
    // current folder.
    std::optional<std::filesystem::path> local_packages_dir;
    // The theme pack's content (the built-in theme presets as pretty JSON);
    // the window supplies it. Unset: an empty file.
    std::function<std::string()> theme_pack_json;
    // The clock of recorded consents. Default: `approval_timestamp_now`.
    std::function<std::string()> now;
    // Where consents are recorded (the user's, never the vault's). Default:
    // nowhere, so an install that records one fails.
    ApprovalStore approvals;
    // Whether a `download_url` may name a local file ("file://…" or a path):
    // only for the entries of a local feed file. Default false: only
    // http:// and https:// addresses are fetched, anything else is refused
    // before it is read.
    bool local_download_urls = false;
};

// Installs the entry `id` of `catalogue` into the plugin folder (created
// when missing). An agent is merged into "agent_servers.json" (its name
// without " (ACP)"); a plugin's file `command_or_script` (one plain file
// name) gets built-in content, a generated stub, or its download, which is
// accepted only with a matching `sha256` (no digest: nothing is fetched).
// A mismatch names the downloaded bytes' digest only for a web download,
// never a local file's.
// Every file goes through a temporary file, so a refused or failed
// download keeps an earlier file as it was. The GTD entry falls back to the
// built-in module and records its consent. Errors are ready-to-show texts
// ("未找到 Registry 条目: {}", "写入插件失败: {}", "下载插件失败: {}", …).
core::VoidResult install_registry_entry_with_catalog(
    const std::filesystem::path& plugins_dir, std::string_view id,
    const std::vector<RegistryPluginEntry>& catalogue, const InstallOptions& options = {});

// Removes an agent's presets from "agent_servers.json" (rewritten only when
// it was valid and listed the agent; an invalid file is left untouched) or a
// plugin's file; a missing file is success. Leaves
// approvals and preferences. Errors: "未找到 Registry 条目: {}",
// "删除插件失败: {}", "写入 agent_servers.json 失败: {}".
core::VoidResult uninstall_registry_entry_with_catalog(
    const std::filesystem::path& plugins_dir, std::string_view id,
    const std::vector<RegistryPluginEntry>& catalogue);

// An agent: listed in a valid "agent_servers.json". A plugin: a file or
// folder named by its plain `command_or_script` exists in the plugin folder.
bool is_registry_entry_installed_with_catalog(const std::filesystem::path& plugins_dir,
                                              std::string_view id,
                                              const std::vector<RegistryPluginEntry>& catalogue);

// The same against the built-in entries merged with the cached feed.
bool is_registry_entry_installed(const std::filesystem::path& plugins_dir, std::string_view id);

}  // namespace ombrix::marketplace
