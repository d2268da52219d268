#pragma once

// Checks shared by the engines that run outside code.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "ombrix/core/error.hpp"
#include "ombrix/plugins/action.hpp"
#include "ombrix/plugins/engine.hpp"

namespace ombrix::plugins::detail {

// The plugin's code file: `entry_script` joined to the plugin folder. An
// absolute path, a ".." component or a symbolic link that leads out of the
// folder is refused with an error naming the reason.
core::Result<std::filesystem::path> resolve_entry_file(const std::filesystem::path& plugin_folder,
                                                       const std::string& entry_script);

// Fails when an added node names a file that is absolute or leaves the
// vault, or when the answer is bigger than `limits` allow.
std::expected<void, std::string> check_run_output(const PluginActions& actions,
                                                  const PluginEngineOptions& options);

// The answers of a fetch that is not allowed: the manifest does not declare
// "networkFetch", or it does and the user has not approved it (yet).
inline constexpr std::string_view kFetchNotDeclared = "插件未声明 networkFetch 权限";
inline constexpr std::string_view kFetchNotApproved =
    "插件的 networkFetch 权限尚未获得批准 (可在插件市场的本地插件列表中授权)";

// Why a fetch of this plugin is refused; none when the manifest declares
// "networkFetch" and the user approved it.
std::optional<std::string_view> network_refusal(const PluginManifest& manifest,
                                                const PluginHostServices& host);

}  // namespace ombrix::plugins::detail
