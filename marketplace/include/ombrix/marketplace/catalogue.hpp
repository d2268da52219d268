#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json_fwd.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::marketplace {

// The `kind` that marks an agent preset, byte for byte.
inline constexpr std::string_view AGENT_KIND = "ACP Agent";

// One catalogue entry: an agent preset or a plugin.
struct RegistryPluginEntry {
    std::string id;           // catalogue key, compared byte for byte
    std::string name;         // display name
    std::string kind;         // free text; AGENT_KIND marks an agent
    std::string description;  // one paragraph
    // An agent's command line, or the plugin's file name inside `.plugins`.
    std::string command_or_script;
    std::optional<std::string> download_url;  // where installing fetches the file
    std::vector<plugins::PluginPlacement> placements;
    std::vector<plugins::PluginPermission> permissions;
    std::vector<plugins::PluginPreference> preferences;
    // SHA-256 of the file at `download_url`, 64 hexadecimal digits.
    std::optional<std::string> sha256;

    bool is_agent() const { return kind == AGENT_KIND; }

    friend bool operator==(const RegistryPluginEntry&, const RegistryPluginEntry&) = default;
};

// The marketplace feed document, also the cache and the export.
struct MarketplaceManifest {
    std::string version;
    std::string updated_at;  // absent: empty
    std::vector<RegistryPluginEntry> plugins;

    friend bool operator==(const MarketplaceManifest&, const MarketplaceManifest&) = default;
};

// Readers. Objects or arrays of the values in key order; unknown keys are
// ignored; a missing required key fails with "missing field `{}`", a wrong
// type or a placement/permission outside its vocabulary fails the whole
// document. The text must be exactly one JSON value (a byte-order mark is
// not white space); repeated keys fail.
core::Result<RegistryPluginEntry> registry_entry_from_json(const core::Json& value);
core::Result<MarketplaceManifest> marketplace_manifest_from_json(const core::Json& value);
core::Result<MarketplaceManifest> read_marketplace_manifest(std::string_view text);

// Writers: keys in the order of the fields; `download_url` and `sha256`
// only when set, the three lists always.
core::Json registry_entry_to_json(const RegistryPluginEntry& entry);
core::Json marketplace_manifest_to_json(const MarketplaceManifest& manifest);

// The 17 built-in entries (6 agents, then 11 plugins), built anew each call.
std::vector<RegistryPluginEntry> builtin_registry_catalog();

// `entry` as an English interface shows it: a built-in entry whose name,
// kind and description are the shipped ones gets them in English (an
// agent keeps its kind); any other entry is returned as it is.
// Its settings are shown as english_preference shows them.
RegistryPluginEntry english_entry(const RegistryPluginEntry& entry);

// A plugin's name and description.
struct PluginTexts {
    std::string name;
    std::string description;
};

// The name and description of plugin `id` as an English interface shows
// them (a toast naming it, a question about it): the English texts of the
// built-in entry with that id when `name`, and `description` unless it is
// empty, are its shipped ones; anything else as given.
PluginTexts english_plugin_texts(std::string_view id, std::string_view name,
                                 std::string_view description = {});

// Setting `pref` of entry `entry_id` as an English interface shows it: a
// built-in setting whose title and description are the shipped ones gets
// them in English; any other is returned as it is.
plugins::PluginPreference english_preference(std::string_view entry_id,
                                             const plugins::PluginPreference& pref);

// How an English interface names a built-in choice of a setting ("每10分钟"
// → "Every 10 minutes"); any other choice as it is. The value saved stays
// the choice itself.
std::string_view english_option_label(std::string_view option);

// The feed cache inside a plugin folder: ".cache/marketplace_cache.json".
std::filesystem::path marketplace_cache_path(const std::filesystem::path& plugins_dir);

// The cached feed; none when missing, unreadable or invalid.
std::optional<MarketplaceManifest> load_cached_marketplace_manifest(
    const std::filesystem::path& plugins_dir);

// Merges `remote` over `base` by id: an entry whose id is already in the
// list replaces the first such entry in place; any other is appended.
void merge_registry_entries(std::vector<RegistryPluginEntry>& base,
                            const std::vector<RegistryPluginEntry>& remote);

// Tells the entries of the vault's feed cache that would pass for a
// built-in entry: their id, or their name, is a built-in's id or name
// (Chinese or English) once white space at the ends is cut and letters are
// lower-cased ("claude ", or "Claude Code (ACP)" under the id "cIaude").
class BuiltinLookAlikes {
public:
    explicit BuiltinLookAlikes(const std::vector<RegistryPluginEntry>& builtins);
    bool passes_for_builtin(const RegistryPluginEntry& cached) const;

private:
    std::unordered_set<std::string> ids_;
    std::unordered_set<std::string> names_;
};

// The built-in entries merged with `remote_entries`, or, when that list is
// empty, with the cached feed's entries (the cache is then read), whose
// entries that pass for a built-in (`BuiltinLookAlikes`) are left out: a
// file of the vault never redefines a built-in entry nor poses as one.
std::vector<RegistryPluginEntry> resolve_registry_catalog(
    const std::filesystem::path& plugins_dir,
    const std::vector<RegistryPluginEntry>& remote_entries);

// The first entry with this id, if any.
const RegistryPluginEntry* find_registry_entry(const std::vector<RegistryPluginEntry>& catalogue,
                                               std::string_view id);

}  // namespace ombrix::marketplace
