#pragma once

// Checks shared by the engines that run outside code.

#include <expected>
#include <filesystem>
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

// The answer of a fetch that is not allowed: plugins without "networkFetch"
// or without the user's approval get this text.
inline constexpr std::string_view kFetchNotDeclared = "插件未声明 networkFetch 权限";

// True when the manifest declares "networkFetch" and the user approved it.
bool network_allowed(const PluginManifest& manifest, const PluginHostServices& host);

}  // namespace ombrix::plugins::detail
