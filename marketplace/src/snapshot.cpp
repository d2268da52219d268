/*
 * Computes once what the marketplace page shows and answers filters from it by index. `build`
 * merges the built-in entries with those of the feed or the cache, then works out the class,
 * installed state and search text of each entry in vectors that run parallel to the list, and does
 * the like for plugins found in the folder. `filter` reads nothing but these vectors and touches
 * no file. The cache at the end keeps one snapshot and builds a new one when the feed's generation
 * or the stamp of the folder changes.
 */
#include "ombrix/marketplace/snapshot.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "ombrix/core/unicode.hpp"
#include <unordered_map>
#include <unordered_set>

#include "agent_servers.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/marketplace/network_approval.hpp"
#include "ombrix/plugins/discovery.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

// Both directions of the mapping read this table, so a key written from a category leads back to
// the same category.
constexpr std::array<std::pair<CatalogueCategory, std::string_view>, 6> kKeys = {{
    {CatalogueCategory::All, "all"},
    {CatalogueCategory::Agents, "acp"},
    {CatalogueCategory::Editor, "editor"},
    {CatalogueCategory::Tools, "tools"},
    {CatalogueCategory::Sync, "sync"},
    {CatalogueCategory::Installed, "installed"},
}};

// The fields joined by NUL and lower-cased in one call. NUL is neither
// cased nor ignorable, so no field's case mapping sees its neighbours: the
// result is that of lower-casing each field alone.
std::string search_text(std::initializer_list<std::string_view> fields) {
    std::string joined;
    size_t size = 0;
    for (auto field : fields) size += field.size() + 1;
    joined.reserve(size);
    for (auto field : fields) {
        // The NUL after each field also keeps a search from matching across two fields: name "Git"
        // and description "Sync" give "git", NUL, "sync", NUL, in which "gitsync" is not found.
        joined += field;
        joined += '\0';
    }
    return core::to_lower(joined);
}

// Any difference in this text means the snapshot is out of date. A missing cache file leaves the
// first line empty, so its coming or going changes the stamp. The inode number tells apart a file
// that was swapped for another of the same size and time.
std::string folder_stamp(const fs::path& plugins_dir) {
    std::string stamp;
    struct stat st {};
    const fs::path cache = marketplace_cache_path(plugins_dir);
    if (::stat(cache.c_str(), &st) == 0) {
        stamp += std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
                 std::to_string(st.st_mtim.tv_nsec) + ' ' + std::to_string(st.st_ino);
    }
    stamp += "\n";
    return stamp + plugins::plugin_folder_stamp(plugins_dir);
}

}  // namespace

std::string_view category_key(CatalogueCategory category) {
    for (const auto& [value, key] : kKeys) {
        if (value == category) return key;
    }
    return "all";
}

std::optional<CatalogueCategory> category_from_key(std::string_view key) {
    for (const auto& [value, name] : kKeys) {
        if (name == key) return value;
    }
    return std::nullopt;
}

// The kind is tested first, so an agent is filed under agents whatever its id. An unknown id falls
// to the tools, and `All` and `Installed` are never returned, since they are views over the
// classes and not classes themselves.
CatalogueCategory classify_registry_entry(std::string_view id, std::string_view kind) {
    if (kind == AGENT_KIND) return CatalogueCategory::Agents;
    if (id == "plugin-git-sync" || id == "plugin-webdav-s3") return CatalogueCategory::Sync;
    if (id == "plugin-latex-math" || id == "plugin-export-pro" || id == "plugin-mermaid-uml") {
        return CatalogueCategory::Editor;
    }
    return CatalogueCategory::Tools;
}

size_t CatalogueCounts::of(CatalogueCategory category) const {
    switch (category) {
        case CatalogueCategory::All:
            return all;
        case CatalogueCategory::Agents:
            return agents;
        case CatalogueCategory::Editor:
            return editor;
        case CatalogueCategory::Tools:
            return tools;
        case CatalogueCategory::Sync:
            return sync;
        case CatalogueCategory::Installed:
            return installed;
    }
    return 0;
}

// `entries_` points into `builtins_` and into the shared remote list, so neither may be changed
// once the entries are collected. Moving the snapshot is fine for them, because a moved vector
// hands over its buffer and the elements stay where they are.
CatalogueSnapshot CatalogueSnapshot::build(const fs::path& plugins_dir,
                                           RemoteEntries remote_entries,
                                           const ApprovalStore& approvals) {
    CatalogueSnapshot s;
    s.builtins_ = builtin_registry_catalog();
    bool from_cache = false;
    // A feed that is null or empty counts as no feed, and the cache is tried in its place.
    if (remote_entries && !remote_entries->empty()) {
        s.remote_ = std::move(remote_entries);
    } else if (auto cached = load_cached_marketplace_manifest(plugins_dir)) {
        s.remote_ =
            std::make_shared<const std::vector<RegistryPluginEntry>>(std::move(cached->plugins));
        from_cache = true;
    }
    // The merge of `merge_registry_entries`, over pointers: an id already
    // listed has its first place taken by the remote entry, any other is
    // appended; an entry of the cache (a file of the vault) never takes a
    // built-in entry's place nor passes for one. Ids are unique in the
    // result, so each entry is the first of its id.
    size_t remote_count = s.remote_ ? s.remote_->size() : 0;
    s.entries_.reserve(s.builtins_.size() + remote_count);
    s.origins_.reserve(s.builtins_.size() + remote_count);
    // The keys are views of ids inside `builtins_` and the remote list. An entry that loses its
    // place still exists there, so its id stays a valid key.
    std::unordered_map<std::string_view, size_t> first_of;
    first_of.reserve(s.builtins_.size() + remote_count);
    for (const auto& entry : s.builtins_) {
        first_of.try_emplace(entry.id, s.entries_.size());
        s.entries_.push_back(&entry);
        s.origins_.push_back(EntryOrigin::Builtin);
    }
    const EntryOrigin remote_origin = from_cache ? EntryOrigin::Cache : EntryOrigin::Feed;
    if (s.remote_) {
        // Set for the cache only; entries of a feed skip the look-alike test.
        std::optional<BuiltinLookAlikes> look_alikes;
        if (from_cache) look_alikes.emplace(s.builtins_);
        for (const auto& entry : *s.remote_) {
            if (look_alikes && look_alikes->passes_for_builtin(entry)) continue;
            // With 17 built-in entries, a feed's "codex" at index 3 replaces the entry there, and
            // a new id gets index 17. If that id comes again, its later entry takes over index 17.
            // For the cache this last case is allowed, as 17 is not below the built-in count, but
            // index 3 is left alone.
            auto [it, added] = first_of.try_emplace(entry.id, s.entries_.size());
            if (added) {
                s.entries_.push_back(&entry);
                s.origins_.push_back(remote_origin);
            } else if (!from_cache || it->second >= s.builtins_.size()) {
                s.entries_[it->second] = &entry;
                s.origins_[it->second] = remote_origin;
            }
        }
    }

    s.locals_ = plugins::discover_vault_plugins(plugins_dir);
    size_t n = s.entries_.size();
    std::unordered_set<std::string> agent_ids;
    if (auto presets = read_agent_servers(plugins_dir)) {
        for (const auto& preset : *presets) agent_ids.insert(preset.id);
    }
    std::unordered_set<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder raises no error: the names read so far are used, and a script
    // entry whose file was not listed counts as not installed.
    for (fs::directory_iterator it(plugins_dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    s.classes_.reserve(n);
    s.installed_.reserve(n);
    s.search_ends_.reserve(n);
    s.counts_.all = n;
    // Each round adds one element to every per-entry vector, so index i means the same entry in
    // all of them. A `continue` in this loop would break that.
    for (const RegistryPluginEntry* entry : s.entries_) {
        auto category = classify_registry_entry(entry->id, entry->kind);
        s.classes_.push_back(category);
        switch (category) {
            case CatalogueCategory::Agents:
                ++s.counts_.agents;
                break;
            case CatalogueCategory::Editor:
                ++s.counts_.editor;
                break;
            case CatalogueCategory::Sync:
                ++s.counts_.sync;
                break;
            // Tools are the one class left for this branch.
            default:
                ++s.counts_.tools;
        }
        // The installed test, answered from one listing of the folder and
        // one reading of the agent list instead of file calls per entry.
        bool installed = entry->is_agent() ? agent_ids.contains(entry->id)
                                           : core::is_plain_file_name(entry->command_or_script) &&
                                                 names.contains(entry->command_or_script);
        s.installed_.push_back(installed);
        // Installed overlaps with the classes: an installed tool adds to both counts.
        if (installed) ++s.counts_.installed;
        // The texts lie end to end in one string and only their ends are kept. Texts of 10 and 7
        // bytes give the ends 10 and 17, so the second runs from 10 for 7 bytes.
        s.search_text_ += search_text({entry->name, entry->description, entry->kind, entry->id});
        s.search_ends_.push_back(s.search_text_.size());
    }
    // An installed entry's file is shown by the entry's card, not a second
    // time as a plugin found in the folder.
    std::unordered_set<std::string_view> installed_files;
    for (size_t i = 0; i < n; ++i) {
        if (s.installed_[i] && !s.entries_[i]->is_agent()) {
            installed_files.insert(s.entries_[i]->command_or_script);
        }
    }
    // This has to come before the vectors for local plugins are filled, as they share their index
    // with `locals_`. A manifest "js:clock" is dropped when its script is "clock.js" and an
    // installed entry names that file too.
    std::erase_if(s.locals_, [&](const plugins::PluginManifest& manifest) {
        const std::string file = discovered_plugin_file(manifest.id);
        return !file.empty() && manifest.entry_script == file && installed_files.contains(file);
    });
    s.counts_.installed += s.locals_.size();
    s.local_search_.reserve(s.locals_.size());
    std::vector<RegistryPluginEntry> resolved;
    for (const auto& manifest : s.locals_) {
        s.local_search_.push_back(search_text({manifest.name, manifest.description, manifest.id}));
        const bool fetches = manifest.has_capability(plugins::PluginCapability::NetworkFetch);
        // The approval check wants entries by value, so the list is copied, but not before the
        // first plugin that fetches, and then once for all of them.
        if (fetches && resolved.empty()) {
            for (const RegistryPluginEntry* entry : s.entries_) resolved.push_back(*entry);
        }
        s.local_fetches_.push_back(fetches);
        // False also stands for a plugin that does not fetch at all, so this is to be read
        // together with `local_fetches_`.
        s.local_network_approved_.push_back(
            fetches && is_plugin_network_approved(approvals, manifest.id, resolved));
    }
    return s;
}

// The result holds indexes into the entries and local plugins of this snapshot; they mean nothing
// for a later one. A query of blanks matches everything in the category.
CatalogueView CatalogueSnapshot::filter(CatalogueCategory category, std::string_view query) const {
    std::string needle = core::to_lower(core::trim(query));
    auto matches = [&](std::string_view haystack) {
        return needle.empty() || haystack.find(needle) != std::string_view::npos;
    };
    CatalogueView view;
    std::string_view all_text(search_text_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        bool in_category =
            category == CatalogueCategory::All ||
            (category == CatalogueCategory::Installed ? installed_[i] : classes_[i] == category);
        if (!in_category) continue;
        size_t begin = i == 0 ? 0 : search_ends_[i - 1];
        if (matches(all_text.substr(begin, search_ends_[i] - begin))) view.entries.push_back(i);
    }
    if (category == CatalogueCategory::All || category == CatalogueCategory::Installed) {
        for (size_t i = 0; i < locals_.size(); ++i) {
            if (matches(local_search_[i])) view.local_plugins.push_back(i);
        }
    }
    return view;
}

CatalogueSnapshotCache::CatalogueSnapshotCache(fs::path plugins_dir, ApprovalStore approvals)
    : plugins_dir_(std::move(plugins_dir)), approvals_(std::move(approvals)) {}

// The reference is good until a later call builds a new snapshot. The remote entries are not
// compared, so a caller with a changed list must pass a changed generation.
const CatalogueSnapshot& CatalogueSnapshotCache::get(const RemoteEntries& remote_entries,
                                                     uint64_t remote_generation) {
    // The stamp is taken before the build: if the folder changes while the snapshot is being
    // built, the next call sees a different stamp and builds again.
    std::string stamp = folder_stamp(plugins_dir_);
    if (!snapshot_ || remote_generation != remote_generation_ || stamp != stamp_) {
        snapshot_ = std::make_unique<CatalogueSnapshot>(
            CatalogueSnapshot::build(plugins_dir_, remote_entries, approvals_));
        remote_generation_ = remote_generation;
        stamp_ = std::move(stamp);
        ++builds_;
    }
    return *snapshot_;
}

}  // namespace ombrix::marketplace
