#pragma once

// The settings a plugin declares, as the user set them: one file per plugin
// at "preferences/<plugin id>.json" in the plugin folder (an object of
// strings), secret ("password") values in the credential store instead.
// Every call reads its files anew; nothing is kept between calls.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/marketplace/credentials.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::marketplace {

// Preference name to value text.
using PreferenceValues = std::map<std::string, std::string>;

// True when `plugin_id` can name a file in the plugin folder: one plain path
// component — not empty, no "/", "\" or NUL, not starting with "." (so
// neither "." nor ".." nor a hidden name).
bool is_plain_plugin_id(std::string_view plugin_id);

// The names of the "password" preferences the plugin's catalogue entry
// declares (the built-in entries merged with the cached feed); none for an
// id without an entry.
std::vector<std::string> secret_preference_names(const std::filesystem::path& plugins_dir,
                                                 std::string_view plugin_id);

// The plugin's values: the file's (empty when it is missing, unreadable,
// invalid or holds a non-string value), each secret name's stored item
// over it. Empty for an id that is not plain.
PreferenceValues load_plugin_preferences(const std::filesystem::path& plugins_dir,
                                         std::string_view plugin_id, CredentialStore& secrets);

// Stores the secret values in `secrets`, then writes the others as the
// file's whole content through a temporary file (a failed write leaves the
// old file). Errors: "保存偏好设置失败: {}" (id not plain, a secret or the
// file not stored; nothing is written after a failed secret) and
// "序列化偏好设置失败: {}".
core::VoidResult save_plugin_preferences(const std::filesystem::path& plugins_dir,
                                         std::string_view plugin_id, const PreferenceValues& values,
                                         CredentialStore& secrets);

// The coding agents the agent panel offers: the five built-in presets, then
// "agent_servers.json" (skipped when missing or invalid), then each
// discovered manifest's agent servers. A preset whose id is already listed
// replaces that one in place, except a built-in one: files of the vault
// never redefine a built-in preset.
std::vector<plugins::AcpAgentPreset> discover_acp_agent_presets(
    const std::filesystem::path& plugins_dir);

// Whether `id` names one of the five built-in agent presets; every other
// preset came from a file of the vault, and the panel marks it so.
bool is_builtin_agent_preset(std::string_view id);

}  // namespace ombrix::marketplace
