#include "ombrix/marketplace/snapshot.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "ombrix/core/unicode.hpp"
#include <unordered_map>
#include <unordered_set>

#include "agent_servers.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/plugins/discovery.hpp"

namespace ombrix::marketplace {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::pair<CatalogueCategory, std::string_view>, 6> kKeys = {{
    {CatalogueCategory::All, "all"},
    {CatalogueCategory::Agents, "acp"},
    {CatalogueCategory::Editor, "editor"},
    {CatalogueCategory::Tools, "tools"},
    {CatalogueCategory::Sync, "sync"},
    {CatalogueCategory::Installed, "installed"},
}};

std::string search_text(std::initializer_list<std::string_view> fields) {
    std::string out;
    for (auto field : fields) {
        out += core::to_lower(field);
        out += '\0';
    }
    return out;
}

// One line per file: name, size, change time, inode; "-" when missing.
void append_stamp(std::string& out, const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        out += "-\n";
        return;
    }
    out += std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + ' ' + std::to_string(st.st_ino) + '\n';
}

std::string folder_stamp(const fs::path& plugins_dir) {
    std::string stamp;
    append_stamp(stamp, marketplace_cache_path(plugins_dir));
    append_stamp(stamp, plugins_dir);
    std::error_code ec;
    fs::directory_iterator it(plugins_dir, ec);
    if (ec) return stamp;
    std::vector<std::string> lines;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string line = it->path().filename().string() + ' ';
        append_stamp(line, it->path());
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    for (const auto& line : lines) stamp += line;
    return stamp;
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

CatalogueSnapshot CatalogueSnapshot::build(const fs::path& plugins_dir,
                                           const std::vector<RegistryPluginEntry>& remote_entries) {
    CatalogueSnapshot s;
    s.entries_ = resolve_registry_catalog(plugins_dir, remote_entries);
    s.locals_ = plugins::discover_vault_plugins(plugins_dir);
    size_t n = s.entries_.size();
    std::unordered_set<std::string> agent_ids;
    if (auto presets = read_agent_servers(plugins_dir)) {
        for (const auto& preset : *presets) agent_ids.insert(preset.id);
    }
    std::unordered_set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(plugins_dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    std::unordered_map<std::string_view, size_t> first_of;
    for (size_t i = 0; i < n; ++i) first_of.emplace(s.entries_[i].id, i);
    auto find_first = [&](const std::string& id) { return &s.entries_[first_of.at(id)]; };
    s.classes_.reserve(n);
    s.installed_.reserve(n);
    s.entry_search_.reserve(n);
    s.counts_.all = n;
    for (const auto& entry : s.entries_) {
        auto category = classify_registry_entry(entry.id, entry.kind);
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
            default:
                ++s.counts_.tools;
        }
        // The installed test, answered from one listing of the folder and
        // one reading of the agent list instead of file calls per entry.
        // The first entry of an id decides, as in the catalogue lookup.
        const auto& first = *find_first(entry.id);
        bool installed = first.is_agent() ? agent_ids.contains(entry.id)
                                          : core::is_plain_file_name(first.command_or_script) &&
                                                names.contains(first.command_or_script);
        s.installed_.push_back(installed);
        if (installed) ++s.counts_.installed;
        s.entry_search_.push_back(
            search_text({entry.name, entry.description, entry.kind, entry.id}));
    }
    s.counts_.installed += s.locals_.size();
    s.local_search_.reserve(s.locals_.size());
    for (const auto& manifest : s.locals_) {
        s.local_search_.push_back(search_text({manifest.name, manifest.description, manifest.id}));
    }
    return s;
}

CatalogueView CatalogueSnapshot::filter(CatalogueCategory category, std::string_view query) const {
    std::string needle = core::to_lower(core::trim(query));
    auto matches = [&](const std::string& haystack) {
        return needle.empty() || haystack.find(needle) != std::string::npos;
    };
    CatalogueView view;
    for (size_t i = 0; i < entries_.size(); ++i) {
        bool in_category =
            category == CatalogueCategory::All ||
            (category == CatalogueCategory::Installed ? installed_[i] : classes_[i] == category);
        if (in_category && matches(entry_search_[i])) view.entries.push_back(i);
    }
    if (category == CatalogueCategory::All || category == CatalogueCategory::Installed) {
        for (size_t i = 0; i < locals_.size(); ++i) {
            if (matches(local_search_[i])) view.local_plugins.push_back(i);
        }
    }
    return view;
}

CatalogueSnapshotCache::CatalogueSnapshotCache(fs::path plugins_dir)
    : plugins_dir_(std::move(plugins_dir)) {}

const CatalogueSnapshot& CatalogueSnapshotCache::get(
    const std::vector<RegistryPluginEntry>& remote_entries, uint64_t remote_generation) {
    std::string stamp = folder_stamp(plugins_dir_);
    if (!snapshot_ || remote_generation != remote_generation_ || stamp != stamp_) {
        snapshot_ = std::make_unique<CatalogueSnapshot>(
            CatalogueSnapshot::build(plugins_dir_, remote_entries));
        remote_generation_ = remote_generation;
        stamp_ = std::move(stamp);
        ++builds_;
    }
    return *snapshot_;
}

}  // namespace ombrix::marketplace
