/*
 * Turns marketplace feeds into plugin entries and settles which entries the catalogue holds. Text
 * goes to a one-pass reader first and to a JSON tree if that declines; in the tree, a record is an
 * object or an array of values in fixed order. The first problem ends the read with an error, so
 * no partly read manifest comes out. The resolved catalogue starts from the built-in entries:
 * fetched entries may replace them, while cached ones are used when nothing was fetched and are
 * filtered before merging. The writers produce the object form.
 */
#include "ombrix/marketplace/catalogue.hpp"

#include <algorithm>
#include <unordered_map>
#include <string>

#include "feed_reader.hpp"
#include "ombrix/core/file_io.hpp"
#include "store_files.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

// These names appear in error texts and select nothing.
constexpr std::string_view kEntryType = "RegistryPluginEntry";
constexpr std::string_view kManifestType = "MarketplaceManifest";

// Adds the record type to a message, as in "missing field `id` (struct RegistryPluginEntry)". The
// std::unexpected it returns converts to a Result of whatever type the calling reader has.
std::unexpected<core::Error> reader_error(std::string_view type, const std::string& detail) {
    return std::unexpected(core::Error(detail + " (struct " + std::string(type) + ")"));
}

std::unexpected<core::Error> missing(std::string_view type, std::string_view name) {
    return reader_error(type, "missing field `" + std::string(name) + "`");
}

std::unexpected<core::Error> wrong_type(std::string_view type, std::string_view name,
                                        std::string_view expected) {
    return reader_error(type, "invalid type for field `" + std::string(name) + "`, expected " +
                                  std::string(expected));
}

// Checks the shape of a record: an object, or an array of at least
// `required` and at most `total` values.
core::VoidResult check_record(const core::Json& value, std::string_view type, size_t required,
                              size_t total) {
    // An object passes whatever its keys are; absent fields are reported later, by the reader of
    // each field.
    if (value.is_object()) return {};
    if (value.is_array()) {
        // An array has no names, so its length is checked first. An entry of 4 values fails with
        // "invalid length 4, expected 5 to 10 elements".
        if (value.size() < required || value.size() > total) {
            return reader_error(type, "invalid length " + std::to_string(value.size()) +
                                          ", expected " + std::to_string(required) + " to " +
                                          std::to_string(total) + " elements");
        }
        return {};
    }
    return reader_error(type, "invalid type, expected an object");
}

core::Result<std::string> required_string(const core::Json& record, std::string_view type,
                                          std::string_view name, size_t index) {
    // The name finds the field in an object and the index finds it in an array, so both must
    // denote the same field.
    const auto* value = core::record_field(record, name, index);
    if (!value) return missing(type, name);
    if (!value->is_string()) return wrong_type(type, name, "a string");
    return value->get<std::string>();
}

core::Result<std::optional<std::string>> optional_string(const core::Json& record,
                                                         std::string_view type,
                                                         std::string_view name, size_t index) {
    const auto* value = core::record_field(record, name, index);
    // Absent and null mean the same here, whereas required_string rejects null as a wrong type.
    if (!value || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return wrong_type(type, name, "a string or null");
    return std::optional<std::string>(value->get<std::string>());
}

// Reads a list whose elements `read` turns into values; absent: empty.
template <typename T, typename Read>
core::Result<std::vector<T>> optional_list(const core::Json& record, std::string_view name,
                                           size_t index, Read&& read) {
    std::vector<T> out;
    const auto* value = core::record_field(record, name, index);
    // Only an absent list counts as empty. An explicit null goes on to the array check and fails
    // there, unlike in optional_string.
    if (!value) return out;
    if (!value->is_array()) return wrong_type(kEntryType, name, "a sequence");
    for (const auto& element : *value) {
        auto item = read(element);
        // One bad element fails the whole list, and the items read so far are dropped.
        if (!item) return std::unexpected(item.error());
        out.push_back(std::move(*item));
    }
    return out;
}

// Builds an element reader for optional_list from a parse function that returns an empty result
// for unknown words. An unknown word is an error, not skipped, so a feed with a new permission is
// refused instead of losing that permission silently.
template <typename Enum, typename Parse>
auto vocabulary_reader(std::string_view name, Parse&& parse) {
    // Both captures are copies, but name is a view, so its text must outlive the reader; the
    // callers pass literals.
    return [name, parse](const core::Json& element) -> core::Result<Enum> {
        if (!element.is_string()) return wrong_type(kEntryType, name, "a string");
        auto parsed = parse(element.get_ref<const std::string&>());
        if (!parsed) {
            return reader_error(kEntryType, "unknown variant `" + element.get<std::string>() +
                                                "` in field `" + std::string(name) + "`");
        }
        return *parsed;
    };
}

}  // namespace

core::Result<RegistryPluginEntry> registry_entry_from_json(const core::Json& value) {
    // Five leading fields are required and five more may follow, so an array form can stop after
    // any value from the fifth on.
    if (auto ok = check_record(value, kEntryType, 5, 10); !ok) return std::unexpected(ok.error());
    RegistryPluginEntry entry;
    // The two arrays run in parallel, and the loop index is also the field's position in the array
    // form. Reordering one without the other would put texts into the wrong members.
    std::string* required[] = {&entry.id, &entry.name, &entry.kind, &entry.description,
                               &entry.command_or_script};
    const char* names[] = {"id", "name", "kind", "description", "command_or_script"};
    for (size_t i = 0; i < 5; ++i) {
        auto text = required_string(value, kEntryType, names[i], i);
        if (!text) return std::unexpected(text.error());
        *required[i] = std::move(*text);
    }
    // Positions 5 to 9 continue the array form in the order of the reads below; inserting a field
    // in between would shift the meaning of existing arrays.
    auto url = optional_string(value, kEntryType, "download_url", 5);
    if (!url) return std::unexpected(url.error());
    entry.download_url = std::move(*url);

    auto placements = optional_list<plugins::PluginPlacement>(
        value, "placements", 6,
        vocabulary_reader<plugins::PluginPlacement>("placements", plugins::parse_plugin_placement));
    if (!placements) return std::unexpected(placements.error());
    entry.placements = std::move(*placements);

    auto permissions = optional_list<plugins::PluginPermission>(
        value, "permissions", 7,
        vocabulary_reader<plugins::PluginPermission>("permissions",
                                                     plugins::parse_plugin_permission));
    if (!permissions) return std::unexpected(permissions.error());
    entry.permissions = std::move(*permissions);

    auto preferences = optional_list<plugins::PluginPreference>(
        value, "preferences", 8,
        [](const core::Json& element) { return plugins::plugin_preference_from_json(element); });
    if (!preferences) return std::unexpected(preferences.error());
    entry.preferences = std::move(*preferences);

    auto sha = optional_string(value, kEntryType, "sha256", 9);
    if (!sha) return std::unexpected(sha.error());
    entry.sha256 = std::move(*sha);
    return entry;
}

core::Result<MarketplaceManifest> marketplace_manifest_from_json(const core::Json& value) {
    // The array form needs exactly three values, so a missing updated_at has to be written there
    // as null; an object may leave it out.
    if (auto ok = check_record(value, kManifestType, 3, 3); !ok) return std::unexpected(ok.error());
    MarketplaceManifest manifest;
    auto version = required_string(value, kManifestType, "version", 0);
    if (!version) return std::unexpected(version.error());
    manifest.version = std::move(*version);
    // Absent or null leaves the member at its initial value; another type than a string is an
    // error.
    if (const auto* at = core::record_field(value, "updated_at", 1); at && !at->is_null()) {
        if (!at->is_string()) return wrong_type(kManifestType, "updated_at", "a string");
        manifest.updated_at = at->get<std::string>();
    }
    const auto* list = core::record_field(value, "plugins", 2);
    // The list must be present, though it may be empty.
    if (!list) return missing(kManifestType, "plugins");
    if (!list->is_array()) return wrong_type(kManifestType, "plugins", "a sequence");
    manifest.plugins.reserve(list->size());
    for (const auto& element : *list) {
        auto entry = registry_entry_from_json(element);
        // A single malformed entry rejects the whole manifest, so callers do not see a shortened
        // list.
        if (!entry) return std::unexpected(entry.error());
        manifest.plugins.push_back(std::move(*entry));
    }
    return manifest;
}

core::Result<MarketplaceManifest> read_marketplace_manifest(std::string_view text) {
    // The JSON library skips a byte-order mark; a feed must not start with one.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return core::fail(core::ErrorKind::Invalid,
                          "Invalid JSON: expected value at line 1 column 1 (byte-order mark)");
    }
    // The one-pass reader takes the common, well-formed feed; anything it
    // cannot vouch for goes through the tree, which reports the exact error.
    if (auto manifest = read_marketplace_manifest_fast(text)) return std::move(*manifest);
    // The tree starts again from the full text, so nothing from the one-pass attempt carries over.
    auto doc = core::parse_json_strict(text);
    if (!doc) return std::unexpected(doc.error());
    return marketplace_manifest_from_json(*doc);
}

// Writes the keys that registry_entry_from_json reads. Unset optional texts are left out, while
// lists are written even when empty.
core::Json registry_entry_to_json(const RegistryPluginEntry& entry) {
    core::Json out = core::Json::object();
    out["id"] = entry.id;
    out["name"] = entry.name;
    out["kind"] = entry.kind;
    out["description"] = entry.description;
    out["command_or_script"] = entry.command_or_script;
    if (entry.download_url) out["download_url"] = *entry.download_url;
    // The reference points into out. Each list is filled before the next key is added, so no
    // reference is used after an insertion that might move it.
    auto& placements = out["placements"] = core::Json::array();
    for (auto p : entry.placements) placements.push_back(plugins::plugin_placement_to_json(p));
    auto& permissions = out["permissions"] = core::Json::array();
    for (auto p : entry.permissions) permissions.push_back(plugins::plugin_permission_to_json(p));
    auto& preferences = out["preferences"] = core::Json::array();
    for (const auto& p : entry.preferences) {
        preferences.push_back(plugins::plugin_preference_to_json(p));
    }
    if (entry.sha256) out["sha256"] = *entry.sha256;
    return out;
}

core::Json marketplace_manifest_to_json(const MarketplaceManifest& manifest) {
    core::Json out = core::Json::object();
    out["version"] = manifest.version;
    out["updated_at"] = manifest.updated_at;
    auto& list = out["plugins"] = core::Json::array();
    for (const auto& entry : manifest.plugins) list.push_back(registry_entry_to_json(entry));
    return out;
}

fs::path marketplace_cache_path(const fs::path& plugins_dir) {
    return plugins_dir / ".cache" / "marketplace_cache.json";
}

// A missing, unreadable or malformed cache gives nullopt alike, and the error is dropped: callers
// then carry on as if there were no cache.
std::optional<MarketplaceManifest> load_cached_marketplace_manifest(const fs::path& plugins_dir) {
    // This path is spelled out again relative to plugins_dir, so it has to change together with
    // marketplace_cache_path.
    auto text = read_store_file(plugins_dir, fs::path(".cache") / "marketplace_cache.json");
    if (!text) return std::nullopt;
    auto manifest = read_marketplace_manifest(*text);
    if (!manifest) return std::nullopt;
    return std::move(*manifest);
}

// Overlays remote on base by exact id. A known id is replaced in its place, so the order holds; a
// new one goes to the end. With base [a, b] and remote [b2, c, c2], where b2 has the id of b and
// c2 that of c, the result is [a, b2, c2].
void merge_registry_entries(std::vector<RegistryPluginEntry>& base,
                            const std::vector<RegistryPluginEntry>& remote) {
    // Where each id first appears; entries appended below count too.
    std::unordered_map<std::string, size_t> first_of;
    first_of.reserve(base.size() + remote.size());
    for (size_t i = 0; i < base.size(); ++i) first_of.try_emplace(base[i].id, i);
    base.reserve(base.size() + remote.size());
    for (const auto& entry : remote) {
        // base.size() is the index the entry will have if it is appended. If the id is known,
        // try_emplace keeps the earlier index and that slot is overwritten.
        auto [it, added] = first_of.try_emplace(entry.id, base.size());
        if (added) {
            base.push_back(entry);
        } else {
            base[it->second] = entry;
        }
    }
}

namespace {

// An id or name as it is compared for looking alike.
std::string alike_key(std::string_view text) {
    return core::to_lower(core::trim(text));
}

}  // namespace

// Collects lowercased, trimmed keys. A built-in entry adds its name in both languages, since an
// entry could copy the one shown to English readers as easily as the shipped one.
BuiltinLookAlikes::BuiltinLookAlikes(const std::vector<RegistryPluginEntry>& builtins) {
    for (const RegistryPluginEntry& builtin : builtins) {
        ids_.insert(alike_key(builtin.id));
        names_.insert(alike_key(builtin.name));
        names_.insert(alike_key(english_entry(builtin).name));
    }
}

// Either match is enough: an entry with a fresh id but the name " CODEX " is caught if a built-in
// one is named "Codex".
bool BuiltinLookAlikes::passes_for_builtin(const RegistryPluginEntry& cached) const {
    return ids_.contains(alike_key(cached.id)) || names_.contains(alike_key(cached.name));
}

// Fetched entries take precedence, and when there are any the cache is not even read. With neither
// source the result is the built-in catalogue alone.
std::vector<RegistryPluginEntry> resolve_registry_catalog(
    const fs::path& plugins_dir, const std::vector<RegistryPluginEntry>& remote_entries) {
    auto catalogue = builtin_registry_catalog();
    if (!remote_entries.empty()) {
        merge_registry_entries(catalogue, remote_entries);
    } else if (auto cached = load_cached_marketplace_manifest(plugins_dir)) {
        // The cache is a file of the vault, which anyone who shares the
        // vault can write: it may add entries, never redefine a built-in
        // one (an agent's command, a plugin's permissions) nor pose as one.
        const BuiltinLookAlikes look_alikes(catalogue);
        // Entries are filtered before the merge because merge_registry_entries replaces on an
        // equal id. What remains shares no id with a built-in entry, so the merge can append or
        // replace earlier cached entries only.
        std::vector<RegistryPluginEntry> added;
        for (const auto& entry : cached->plugins) {
            if (!look_alikes.passes_for_builtin(entry)) added.push_back(entry);
        }
        merge_registry_entries(catalogue, added);
    }
    return catalogue;
}

// Compares ids exactly, case included, and returns null if none matches. The pointer refers into
// catalogue, so it must not be used after that vector is changed or destroyed.
const RegistryPluginEntry* find_registry_entry(const std::vector<RegistryPluginEntry>& catalogue,
                                               std::string_view id) {
    for (const auto& entry : catalogue) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

}  // namespace ombrix::marketplace
