#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::marketplace {

// The dialog's categories, in chip order.
enum class CatalogueCategory {
    All,        // "all"
    Agents,     // "acp": kind "ACP Agent"
    Editor,     // "editor": format rendering
    Tools,      // "tools"
    Sync,       // "sync"
    Installed,  // "installed"
};

// The category key ("all", "acp", …) and back; none for unknown keys.
std::string_view category_key(CatalogueCategory category);
std::optional<CatalogueCategory> category_from_key(std::string_view key);

// The class of an entry: Agents when the kind is "ACP Agent"; Sync for the
// git and cloud sync plugins; Editor for the formula, export and Mermaid
// plugins; Tools for anything else.
CatalogueCategory classify_registry_entry(std::string_view id, std::string_view kind);

// Chip counts, over the whole catalogue whatever the filter.
struct CatalogueCounts {
    size_t all = 0;
    size_t agents = 0;
    size_t editor = 0;
    size_t tools = 0;
    size_t sync = 0;
    size_t installed = 0;  // installed entries plus the local plugins listed

    size_t of(CatalogueCategory category) const;
    friend bool operator==(const CatalogueCounts&, const CatalogueCounts&) = default;
};

// What the dialog shows for one category and search text: indexes into
// `entries()` and `local_plugins()`, in their order.
struct CatalogueView {
    std::vector<size_t> entries;
    std::vector<size_t> local_plugins;  // only under All and Installed
};

// Where a catalogue entry comes from: shipped with the program, the feed
// fetched this session, or the feed cache kept in the vault's plugin folder
// (a file anyone who shares the vault can write).
enum class EntryOrigin : uint8_t { Builtin, Feed, Cache };

// The feed's entries as the caller holds them. Snapshots share the list
// instead of copying it; null stands for an empty list.
using RemoteEntries = std::shared_ptr<const std::vector<RegistryPluginEntry>>;

// Everything the marketplace dialog draws, computed once: the resolved
// catalogue, which entries are installed, the vault's discovered plugins,
// the counts and lower-cased search texts. Filtering reads only this.
// Movable, not copyable (the resolved list points into the entries it
// holds).
class CatalogueSnapshot {
public:
    // Resolves the catalogue for the plugin folder (the remote entries, or
    // the cached feed when there are none; merged over the built-in entries
    // as `resolve_registry_catalog` does, so a cached entry that passes for
    // a built-in one is left out), tests each entry's installed
    // state and discovers the folder's plugins, whose network approvals are
    // read from `approvals`. Reads files; never fails.
    static CatalogueSnapshot build(const std::filesystem::path& plugins_dir,
                                   RemoteEntries remote_entries,
                                   const ApprovalStore& approvals = {});

    CatalogueSnapshot(CatalogueSnapshot&&) noexcept = default;
    CatalogueSnapshot& operator=(CatalogueSnapshot&&) noexcept = default;
    CatalogueSnapshot(const CatalogueSnapshot&) = delete;
    CatalogueSnapshot& operator=(const CatalogueSnapshot&) = delete;

    // The resolved catalogue, in order: `entry(i)` for i < `entry_count()`.
    size_t entry_count() const { return entries_.size(); }
    const RegistryPluginEntry& entry(size_t entry_index) const { return *entries_[entry_index]; }
    // The folder's plugins, less the files of installed catalogue entries
    // (those show as their entry's card).
    const std::vector<plugins::PluginManifest>& local_plugins() const { return locals_; }
    // Whether local plugin i declares "networkFetch", and whether the user
    // approved its network access.
    bool local_fetches(size_t local_index) const { return local_fetches_[local_index]; }
    bool local_network_approved(size_t local_index) const {
        return local_network_approved_[local_index];
    }
    bool is_installed(size_t entry_index) const { return installed_[entry_index]; }
    EntryOrigin origin(size_t entry_index) const { return origins_[entry_index]; }
    CatalogueCategory category_of(size_t entry_index) const { return classes_[entry_index]; }
    const CatalogueCounts& counts() const { return counts_; }

    // The entries in `category` whose lower-cased name, description, kind
    // or id contains the query (trimmed and lower-cased; empty matches
    // all), and the local plugins whose name, description or id does.
    // No file is read.
    CatalogueView filter(CatalogueCategory category, std::string_view query) const;

private:
    CatalogueSnapshot() = default;

    std::vector<RegistryPluginEntry> builtins_;
    RemoteEntries remote_;                             // the feed's entries (or the cached feed's)
    std::vector<const RegistryPluginEntry*> entries_;  // into builtins_ and *remote_
    std::vector<EntryOrigin> origins_;                 // one per entry
    std::vector<CatalogueCategory> classes_;
    std::vector<bool> installed_;
    // Every entry's lower-cased fields, each followed by NUL, one entry
    // after the other; entry i's part ends at search_ends_[i].
    std::string search_text_;
    std::vector<size_t> search_ends_;
    std::vector<plugins::PluginManifest> locals_;
    std::vector<std::string> local_search_;
    std::vector<bool> local_fetches_;
    std::vector<bool> local_network_approved_;
    CatalogueCounts counts_;
};

// Keeps one snapshot and rebuilds it only when its inputs change: the
// remote entry list (the caller's generation number), the feed cache file
// or the plugin folder (its entries' names, sizes and times).
class CatalogueSnapshotCache {
public:
    explicit CatalogueSnapshotCache(std::filesystem::path plugins_dir,
                                    ApprovalStore approvals = {});

    // The current snapshot. Compares cheap file stamps (no file is read or
    // parsed unless something changed). `remote_generation` changes
    // whenever the caller replaces `remote_entries`.
    const CatalogueSnapshot& get(const RemoteEntries& remote_entries, uint64_t remote_generation);

    // How many times a snapshot was built (for tests).
    size_t builds() const { return builds_; }

private:
    std::filesystem::path plugins_dir_;
    ApprovalStore approvals_;
    std::unique_ptr<CatalogueSnapshot> snapshot_;
    uint64_t remote_generation_ = 0;
    std::string stamp_;
    size_t builds_ = 0;
};

}  // namespace ombrix::marketplace
