#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json_fwd.hpp"

namespace ombrix::plugins {

// The five closed vocabularies of plugin manifests. Each is written as one
// exact, case-sensitive string; permissions are lower case ("canvaswrite"),
// capabilities camel case ("canvasWrite"), and neither reader accepts the
// other's spelling.

// Where a plugin is meant to appear.
enum class PluginPlacement : uint8_t { CanvasBar, View, Sidebar, Popup, Modal };
// What a plugin asks the user to grant; the consent vocabulary.
enum class PluginPermission : uint8_t {
    CanvasWrite,
    VaultRead,
    VaultWrite,
    NetworkProxy,
    AgentSpawn
};
// Host functions a run may call.
enum class PluginCapability : uint8_t { CanvasWrite, AssetLibraryImport, NetworkFetch };
// Which engine runs the plugin.
enum class PluginRuntimeKind : uint8_t { Builtin, QuickJs, WasmComponent };
// How a setting's value is edited.
enum class PluginPrefType : uint8_t { Text, Password, Checkbox, Dropdown };

// "canvas-bar", "view", "sidebar", "popup", "modal".
std::string_view to_string(PluginPlacement value);
// "canvaswrite", "vaultread", "vaultwrite", "networkproxy", "agentspawn".
std::string_view to_string(PluginPermission value);
// "canvasWrite", "assetLibraryImport", "networkFetch".
std::string_view to_string(PluginCapability value);
// "builtin", "quickJs", "wasmComponent".
std::string_view to_string(PluginRuntimeKind value);
// "text", "password", "checkbox", "dropdown".
std::string_view to_string(PluginPrefType value);

// Exact-match lookups of the strings above; nothing for any other text.
std::optional<PluginPlacement> parse_plugin_placement(std::string_view text);
std::optional<PluginPermission> parse_plugin_permission(std::string_view text);
std::optional<PluginCapability> parse_plugin_capability(std::string_view text);
std::optional<PluginRuntimeKind> parse_plugin_runtime_kind(std::string_view text);
std::optional<PluginPrefType> parse_plugin_pref_type(std::string_view text);

// A setting a plugin declares.
struct PluginPreference {
    std::string name;
    std::string title;
    std::string description;
    PluginPrefType type = PluginPrefType::Text;
    bool required = false;                     // absent: false
    std::optional<std::string> default_value;  // "defaultValue": a string or null
    std::vector<std::string> options;          // dropdown choices, display order

    friend bool operator==(const PluginPreference&, const PluginPreference&) = default;
};

// An editor slash command a plugin contributes.
struct PluginSlashCommand {
    std::string name;         // matched against the typed query
    std::string label;        // shown in the menu, also matched
    std::string snippet;      // inserted text
    std::string description;  // absent: empty; kept, not shown

    friend bool operator==(const PluginSlashCommand&, const PluginSlashCommand&) = default;
};

// One way to start a coding agent that speaks the Agent Client Protocol.
struct AcpAgentPreset {
    std::string id;
    std::string name;
    std::string command;
    std::string description;  // absent: empty

    friend bool operator==(const AcpAgentPreset&, const AcpAgentPreset&) = default;
};

// What a plugin is, which engine runs it and what it contributes. Lists
// keep file order and duplicates.
struct PluginManifest {
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::string entry_script;  // "entryScript": the code file, relative to the plugin folder
    PluginRuntimeKind runtime = PluginRuntimeKind::Builtin;
    std::vector<PluginCapability> capabilities;
    std::vector<AcpAgentPreset> agent_servers;
    std::vector<PluginSlashCommand> slash_commands;
    std::vector<PluginPlacement> placements;
    std::vector<PluginPermission> permissions;
    std::vector<PluginPreference> preferences;

    // Membership alone counts; order and repeats do not.
    bool has_capability(PluginCapability capability) const;

    friend bool operator==(const PluginManifest&, const PluginManifest&) = default;
};

// Strict readers. The text must be exactly one JSON object with nothing but
// white space after it. Keys may come in any order; unknown keys are
// ignored; a repeated key, a missing required key, a value of the wrong JSON
// type (null included, except for "defaultValue") or a vocabulary string
// outside its list fails the whole document with the JSON reader's message.
core::Result<PluginManifest> read_plugin_manifest(std::string_view text);
core::Result<PluginManifest> plugin_manifest_from_json(const core::Json& value);
core::Result<PluginPreference> plugin_preference_from_json(const core::Json& value);
core::Result<PluginSlashCommand> plugin_slash_command_from_json(const core::Json& value);
core::Result<AcpAgentPreset> acp_agent_preset_from_json(const core::Json& value);

// Writers for the marketplace export and the approvals file. A preference
// always carries all seven keys in the order name, title, description, type,
// required, defaultValue (null when none), options ([] when none).
core::Json plugin_preference_to_json(const PluginPreference& preference);
core::Json plugin_placement_to_json(PluginPlacement placement);
core::Json plugin_permission_to_json(PluginPermission permission);
// All four keys, in the order id, name, command, description.
core::Json acp_agent_preset_to_json(const AcpAgentPreset& preset);

}  // namespace ombrix::plugins
