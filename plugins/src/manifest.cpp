/*
 * Converts plugin manifests and the records inside them between JSON and C++ values.
 * read_plugin_manifest parses the text and hands it to plugin_manifest_from_json, which reads the
 * plain fields itself and passes list elements to the matching record or vocabulary reader.
 * Reading is strict: the first member that fails ends the whole read with its error, and the
 * partly filled record is dropped. Enum values travel as fixed strings from one table per enum,
 * and that table serves parsing, writing and error text alike.
 */
#include "ombrix/plugins/manifest.hpp"

#include <algorithm>
#include <array>

#include "json_fields.hpp"

namespace ombrix::plugins {

namespace {

// Each table is indexed by the numeric value of its enum, so entry 3, "popup", belongs to the
// placement with value 3. Reordering or inserting on one side alone changes the meaning of both
// reading and writing.
constexpr std::array<std::string_view, 5> kPlacements = {"canvas-bar", "view", "sidebar", "popup",
                                                         "modal"};
// These strings are all lower case, while the capabilities below use camel case. Matching is
// exact, so "canvasWrite" is a capability but fails as a permission.
constexpr std::array<std::string_view, 5> kPermissions = {"canvaswrite", "vaultread", "vaultwrite",
                                                          "networkproxy", "agentspawn"};
constexpr std::array<std::string_view, 3> kCapabilities = {"canvasWrite", "assetLibraryImport",
                                                           "networkFetch"};
constexpr std::array<std::string_view, 3> kRuntimes = {"builtin", "quickJs", "wasmComponent"};
constexpr std::array<std::string_view, 4> kPrefTypes = {"text", "password", "checkbox", "dropdown"};

// The position of the match becomes the enum value: "sidebar" in kPlacements stops at i = 2 and
// returns the placement with value 2. A miss gives nullopt, which variant_value turns into an
// error.
template <typename Enum, size_t N>
std::optional<Enum> lookup(const std::array<std::string_view, N>& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// Produces the list of accepted strings for the unknown-variant message, for kRuntimes: `builtin`,
// `quickJs`, `wasmComponent`.
template <size_t N>
std::string name_list(const std::array<std::string_view, N>& names) {
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

// The record readers call this first because find_member needs an object. An array in place of a
// manifest fails with "invalid type: a sequence, expected struct PluginManifest".
core::Result<void> require_object(const core::Json& value, std::string_view type_name) {
    if (value.is_object()) return {};
    return core::fail(detail::invalid_type(value, std::string("struct ") + std::string(type_name)));
}

}  // namespace

// There is no range check, so the value must be a declared enumerator with a table entry. The
// returned view points at a string literal and stays valid for the whole run; the same holds for
// the overloads below.
std::string_view to_string(PluginPlacement value) {
    return kPlacements[static_cast<size_t>(value)];
}
std::string_view to_string(PluginPermission value) {
    return kPermissions[static_cast<size_t>(value)];
}
std::string_view to_string(PluginCapability value) {
    return kCapabilities[static_cast<size_t>(value)];
}
std::string_view to_string(PluginRuntimeKind value) {
    return kRuntimes[static_cast<size_t>(value)];
}
std::string_view to_string(PluginPrefType value) {
    return kPrefTypes[static_cast<size_t>(value)];
}

std::optional<PluginPlacement> parse_plugin_placement(std::string_view text) {
    return lookup<PluginPlacement>(kPlacements, text);
}
std::optional<PluginPermission> parse_plugin_permission(std::string_view text) {
    return lookup<PluginPermission>(kPermissions, text);
}
std::optional<PluginCapability> parse_plugin_capability(std::string_view text) {
    return lookup<PluginCapability>(kCapabilities, text);
}
std::optional<PluginRuntimeKind> parse_plugin_runtime_kind(std::string_view text) {
    return lookup<PluginRuntimeKind>(kRuntimes, text);
}
std::optional<PluginPrefType> parse_plugin_pref_type(std::string_view text) {
    return lookup<PluginPrefType>(kPrefTypes, text);
}

// Looks at the declared capabilities alone; permissions are a separate list and do not count here.
bool PluginManifest::has_capability(PluginCapability capability) const {
    return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end();
}

// ---------------------------------------------------------------------------
// Reading

core::Result<PluginPreference> plugin_preference_from_json(const core::Json& value) {
    // The checks run in the order below, so when several members are wrong the message names the
    // first of them.
    if (auto ok = require_object(value, "PluginPreference"); !ok) return core::fail(ok.error());
    PluginPreference out;
    auto name = detail::required_string(value, "name");
    if (!name) return core::fail(name.error());
    out.name = std::move(*name);
    auto title = detail::required_string(value, "title");
    if (!title) return core::fail(title.error());
    out.title = std::move(*title);
    auto description = detail::required_string(value, "description");
    if (!description) return core::fail(description.error());
    out.description = std::move(*description);

    // Looked up by hand because the value has to go through the variant table. A type of "number"
    // fails with "unknown variant `number`, expected one of `text`, `password`, `checkbox`,
    // `dropdown` at field `type`".
    const core::Json* type = detail::find_member(value, "type");
    if (type == nullptr) return core::fail(detail::missing_field("type"));
    auto parsed_type =
        detail::variant_value<PluginPrefType>(*type, parse_plugin_pref_type, name_list(kPrefTypes));
    if (!parsed_type) return core::fail(detail::at_field(parsed_type.error(), "type"));
    out.type = *parsed_type;

    // When the member is absent, out.required keeps its initial value. A null is present but not a
    // boolean, so it fails.
    if (const core::Json* required = detail::find_member(value, "required")) {
        if (!required->is_boolean()) {
            return core::fail(
                detail::at_field(detail::invalid_type(*required, "a boolean"), "required"));
        }
        out.required = required->get<bool>();
    }
    // Unlike in the other optional members, null is accepted here and leaves default_value as it
    // was. This lets the null that plugin_preference_to_json writes be read back. The default of a
    // checkbox must be text too: "true" is accepted, a bare true is not.
    if (const core::Json* fallback = detail::find_member(value, "defaultValue")) {
        if (!fallback->is_null()) {
            if (!fallback->is_string()) {
                return core::fail(
                    detail::at_field(detail::invalid_type(*fallback, "a string"), "defaultValue"));
            }
            out.default_value = fallback->get<std::string>();
        }
    }
    // An element's error comes back without the key: [1] gives "invalid type: integer `1`,
    // expected a string". A value that is no array is reported with "at field `options`".
    auto options = detail::optional_list<std::string>(value, "options", detail::string_value);
    if (!options) return core::fail(options.error());
    out.options = std::move(*options);
    return out;
}

core::Result<PluginSlashCommand> plugin_slash_command_from_json(const core::Json& value) {
    if (auto ok = require_object(value, "PluginSlashCommand"); !ok) return core::fail(ok.error());
    PluginSlashCommand out;
    auto name = detail::required_string(value, "name");
    if (!name) return core::fail(name.error());
    auto label = detail::required_string(value, "label");
    if (!label) return core::fail(label.error());
    auto snippet = detail::required_string(value, "snippet");
    if (!snippet) return core::fail(snippet.error());
    // The one optional member of this record: absence gives an empty text, while null is a type
    // error.
    auto description = detail::optional_string(value, "description", "");
    if (!description) return core::fail(description.error());
    out.name = std::move(*name);
    out.label = std::move(*label);
    out.snippet = std::move(*snippet);
    out.description = std::move(*description);
    return out;
}

// Serves as the element reader for agentServers. The command is kept as one piece of text and is
// neither split nor checked here.
core::Result<AcpAgentPreset> acp_agent_preset_from_json(const core::Json& value) {
    if (auto ok = require_object(value, "AcpAgentPreset"); !ok) return core::fail(ok.error());
    AcpAgentPreset out;
    auto id = detail::required_string(value, "id");
    if (!id) return core::fail(id.error());
    auto name = detail::required_string(value, "name");
    if (!name) return core::fail(name.error());
    auto command = detail::required_string(value, "command");
    if (!command) return core::fail(command.error());
    auto description = detail::optional_string(value, "description", "");
    if (!description) return core::fail(description.error());
    out.id = std::move(*id);
    out.name = std::move(*name);
    out.command = std::move(*command);
    out.description = std::move(*description);
    return out;
}

// The five text fields are required, though empty strings pass; the other members may be left out.
// Keys that are not looked up here cause no error, so a manifest with extra members still reads.
core::Result<PluginManifest> plugin_manifest_from_json(const core::Json& value) {
    if (auto ok = require_object(value, "PluginManifest"); !ok) return core::fail(ok.error());
    PluginManifest out;
    // Each literal decays to const char*, which gives the pairs one common type, as the braced
    // list needs. The second half points at the field of out to fill.
    for (auto [key, field] :
         {std::pair{"id", &out.id}, std::pair{"name", &out.name},
          std::pair{"version", &out.version}, std::pair{"description", &out.description},
          std::pair{"entryScript", &out.entry_script}}) {
        auto text = detail::required_string(value, key);
        if (!text) return core::fail(text.error());
        *field = std::move(*text);
    }
    // Without this member the runtime keeps the initial value of PluginManifest. The spelling must
    // match the table, so "QuickJs" is refused where "quickJs" is accepted.
    if (const core::Json* runtime = detail::find_member(value, "runtime")) {
        auto parsed = detail::variant_value<PluginRuntimeKind>(*runtime, parse_plugin_runtime_kind,
                                                               name_list(kRuntimes));
        if (!parsed) return core::fail(detail::at_field(parsed.error(), "runtime"));
        out.runtime = *parsed;
    }

    // This and the lists below share their rules: an absent list gives an empty one, order and
    // duplicates are kept, and a single bad element rejects the whole manifest.
    auto capabilities =
        detail::optional_list<PluginCapability>(value, "capabilities", [](const core::Json& v) {
            return detail::variant_value<PluginCapability>(v, parse_plugin_capability,
                                                           name_list(kCapabilities));
        });
    if (!capabilities) return core::fail(capabilities.error());
    out.capabilities = std::move(*capabilities);

    // A record reader already takes one JSON value and returns a result, so it is passed directly,
    // without the lambda that the vocabulary lists need.
    auto agents =
        detail::optional_list<AcpAgentPreset>(value, "agentServers", acp_agent_preset_from_json);
    if (!agents) return core::fail(agents.error());
    out.agent_servers = std::move(*agents);

    auto commands = detail::optional_list<PluginSlashCommand>(value, "slashCommands",
                                                              plugin_slash_command_from_json);
    if (!commands) return core::fail(commands.error());
    out.slash_commands = std::move(*commands);

    auto placements =
        detail::optional_list<PluginPlacement>(value, "placements", [](const core::Json& v) {
            return detail::variant_value<PluginPlacement>(v, parse_plugin_placement,
                                                          name_list(kPlacements));
        });
    if (!placements) return core::fail(placements.error());
    out.placements = std::move(*placements);

    // Permissions are stored as declared; nothing here compares them with the capabilities.
    auto permissions =
        detail::optional_list<PluginPermission>(value, "permissions", [](const core::Json& v) {
            return detail::variant_value<PluginPermission>(v, parse_plugin_permission,
                                                           name_list(kPermissions));
        });
    if (!permissions) return core::fail(permissions.error());
    out.permissions = std::move(*permissions);

    auto preferences =
        detail::optional_list<PluginPreference>(value, "preferences", plugin_preference_from_json);
    if (!preferences) return core::fail(preferences.error());
    out.preferences = std::move(*preferences);
    return out;
}

// Syntax errors and wrong members come back the same way, so the caller gets either a complete
// manifest or an error.
core::Result<PluginManifest> read_plugin_manifest(std::string_view text) {
    auto json = core::parse_json_strict(text);
    if (!json) return core::fail(json.error());
    return plugin_manifest_from_json(*json);
}

// ---------------------------------------------------------------------------
// Writing

core::Json plugin_preference_to_json(const PluginPreference& preference) {
    core::Json out = core::Json::object();
    out["name"] = preference.name;
    out["title"] = preference.title;
    out["description"] = preference.description;
    out["type"] = std::string(to_string(preference.type));
    out["required"] = preference.required;
    // Both arms are wrapped in core::Json because the conditional operator needs one common type.
    // An unset default is written as null, so the key is present either way.
    out["defaultValue"] =
        preference.default_value ? core::Json(*preference.default_value) : core::Json(nullptr);
    // Created before the loop so that a preference without options still writes an empty array.
    out["options"] = core::Json::array();
    for (const auto& option : preference.options) out["options"].push_back(option);
    return out;
}

// Gives the same string that parse_plugin_placement accepts, so a placement can be written and
// read back.
core::Json plugin_placement_to_json(PluginPlacement placement) {
    return std::string(to_string(placement));
}

core::Json plugin_permission_to_json(PluginPermission permission) {
    return std::string(to_string(permission));
}

// These keys are the ones acp_agent_preset_from_json reads, so renaming one means changing both
// functions.
core::Json acp_agent_preset_to_json(const AcpAgentPreset& preset) {
    core::Json out = core::Json::object();
    out["id"] = preset.id;
    out["name"] = preset.name;
    out["command"] = preset.command;
    out["description"] = preset.description;
    return out;
}

}  // namespace ombrix::plugins
