/*
 * Loads and saves the settings of plugins and lists the agent presets on offer. A plugin's
 * settings are split between two places: those the catalogue types as passwords go to the
 * credential store, the rest to one JSON file per plugin. Saving and loading both ask the
 * catalogue for the secret names, so they must agree on that split. The presets start from a
 * built-in list, to which the agent list of the folder and the manifests of the plugins found
 * there are merged.
 */
#include "ombrix/marketplace/preferences.hpp"

#include <algorithm>

#include "agent_servers.hpp"
#include "ombrix/core/file_io.hpp"
#include "store_files.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/plugins/discovery.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSaveFailed = "保存偏好设置失败: ";

// The plugin's preference file below the plugin folder.
fs::path preference_file(std::string_view plugin_id) {
    // The id becomes part of a path here, so callers check it with `is_plain_plugin_id` first.
    return fs::path("preferences") / (std::string(plugin_id) + ".json");
}

// The file's values; empty when it is missing, unreadable or not an object
// of strings.
PreferenceValues read_preference_file(const fs::path& plugins_dir, const fs::path& relative) {
    PreferenceValues values;
    auto text = read_store_file(plugins_dir, relative);
    if (!text) return values;
    auto doc = core::parse_json_strict(*text);
    if (!doc || !doc->is_object()) return values;
    for (const auto& [name, value] : doc->items()) {
        // One value that is not a string drops the whole file, including the values already read
        // from it.
        if (!value.is_string()) return {};
        values[name] = value.get<std::string>();
    }
    return values;
}

std::vector<plugins::AcpAgentPreset> builtin_agent_presets() {
    return {
        {.id = "gemini",
         .name = "Gemini",
         .command = "gemini --experimental-acp",
         .description = "Google Gemini CLI (ACP)"},
        {.id = "claude",
         .name = "Claude",
         .command = "claude-code-acp",
         .description = "Claude Code (ACP)"},
        {.id = "codex",
         .name = "Codex",
         .command = "codex-acp",
         .description = "OpenAI Codex (ACP)"},
        {.id = "opencode",
         .name = "OpenCode",
         .command = "opencode acp",
         .description = "OpenCode (ACP)"},
        {.id = "devin", .name = "Devin", .command = "devin acp", .description = "Devin CLI (ACP)"},
    };
}

// A preset from a file of the vault: it may add an agent or redefine one
// the vault added, never a built-in one (its command is what a click runs).
void merge_preset(std::vector<plugins::AcpAgentPreset>& presets, plugins::AcpAgentPreset preset) {
    if (is_builtin_agent_preset(preset.id)) return;
    auto same = std::find_if(presets.begin(), presets.end(),
                             [&](const plugins::AcpAgentPreset& p) { return p.id == preset.id; });
    // A redefined preset keeps its place in the list, so the order follows the first appearance of
    // each id.
    if (same != presets.end()) {
        *same = std::move(preset);
    } else {
        presets.push_back(std::move(preset));
    }
}

}  // namespace

// The comparison is exact: "claude" is built in, "Claude" is not.
bool is_builtin_agent_preset(std::string_view id) {
    return std::ranges::any_of(builtin_agent_presets(),
                               [&](const auto& preset) { return preset.id == id; });
}

// Refusing a leading dot rules out "." and ".." as well as hidden names. The length 3 is spelled
// out because a view made from the bare literal would end at the NUL, which must be refused too.
bool is_plain_plugin_id(std::string_view plugin_id) {
    if (plugin_id.empty() || plugin_id.front() == '.') return false;
    return plugin_id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// No feed entries are passed in, so the names come from the built-in list and the cached one. A
// plugin without an entry has no secret names, and all its values are then kept in the file.
std::vector<std::string> secret_preference_names(const fs::path& plugins_dir,
                                                 std::string_view plugin_id) {
    std::vector<std::string> names;
    const auto catalogue = resolve_registry_catalog(plugins_dir, {});
    const RegistryPluginEntry* entry = find_registry_entry(catalogue, plugin_id);
    if (!entry) return names;
    for (const auto& preference : entry->preferences) {
        if (preference.type == plugins::PluginPrefType::Password) names.push_back(preference.name);
    }
    return names;
}

PreferenceValues load_plugin_preferences(const fs::path& plugins_dir, std::string_view plugin_id,
                                         CredentialStore& secrets) {
    if (!is_plain_plugin_id(plugin_id)) return {};
    PreferenceValues values = read_preference_file(plugins_dir, preference_file(plugin_id));
    for (const auto& name : secret_preference_names(plugins_dir, plugin_id)) {
        // A stored secret wins over a value of the same name in the file; without a stored one the
        // file's value stays.
        if (auto stored = secrets.read(plugin_id, name)) values[name] = std::move(*stored);
    }
    return values;
}

core::VoidResult save_plugin_preferences(const fs::path& plugins_dir, std::string_view plugin_id,
                                         const PreferenceValues& values, CredentialStore& secrets) {
    if (!is_plain_plugin_id(plugin_id)) {
        return core::fail(std::string(kSaveFailed) + "插件 id \"" + std::string(plugin_id) +
                          "\" 不是有效的文件名");
    }
    const auto secret_names = secret_preference_names(plugins_dir, plugin_id);
    auto is_secret = [&](const std::string& name) {
        return std::find(secret_names.begin(), secret_names.end(), name) != secret_names.end();
    };
    core::Json doc = core::Json::object();
    // The secrets go first, so when the credential store fails, the preference file still has its
    // former content. Secrets written before the failing one are not taken back.
    for (const auto& [name, value] : values) {
        if (!is_secret(name)) continue;
        if (auto stored = secrets.write(plugin_id, name, value); !stored) {
            return core::fail(std::string(kSaveFailed) + stored.error().message());
        }
    }
    std::string text;
    // Building the text may throw; this is turned into a failed result before the file is touched.
    try {
        for (const auto& [name, value] : values) {
            if (!is_secret(name)) doc[name] = value;
        }
        text = core::write_json_pretty(doc);
    } catch (const std::exception& e) {
        return core::fail(std::string("序列化偏好设置失败: ") + e.what());
    }
    // The file is replaced as a whole: a plain setting missing from `values` is gone afterwards,
    // while a secret missing from it is left as it was in the credential store.
    if (auto written = write_store_file(plugins_dir, preference_file(plugin_id), text); !written) {
        return core::fail(std::string(kSaveFailed) + written.error().message());
    }
    return {};
}

// The later source wins among presets that are not built in. If the agent list and a plugin
// manifest both define "x", the manifest's preset ends up in the place the agent list's had.
std::vector<plugins::AcpAgentPreset> discover_acp_agent_presets(const fs::path& plugins_dir) {
    std::vector<plugins::AcpAgentPreset> presets = builtin_agent_presets();
    if (auto listed = read_agent_servers(plugins_dir)) {
        for (auto& preset : *listed) merge_preset(presets, std::move(preset));
    }
    for (auto& manifest : plugins::discover_vault_plugins(plugins_dir)) {
        for (auto& preset : manifest.agent_servers) merge_preset(presets, std::move(preset));
    }
    return presets;
}

}  // namespace ombrix::marketplace
