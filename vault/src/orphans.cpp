#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "file_ops_internal.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault {

namespace {

// Plain files directly in `assets` with a visible UTF-8 name.
std::vector<fs::path> attachment_candidates(const fs::path& root) {
    std::vector<fs::path> out;
    fs::path assets = root / "assets";
    DIR* dir = ::opendir(assets.c_str());
    if (!dir) return out;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.' || !core::is_valid_utf8(name)) continue;
        fs::path path = assets / std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back(std::move(path));
    }
    ::closedir(dir);
    return out;
}

bool mentions_attachments(NodeType type) {
    return type == NodeType::Markdown || type == NodeType::Canvas || type == NodeType::Drawing ||
           type == NodeType::Base;
}

}  // namespace

OrphanScan Vault::scan_orphan_attachments() const {
    OrphanScan scan;
    std::vector<fs::path> candidates = attachment_candidates(root_);
    if (candidates.empty()) return scan;

    std::string all_text;
    for (const auto& node : collect_files()) {
        if (!mentions_attachments(node.node_type)) continue;
        auto text = core::read_file_utf8(node.path);
        if (!text) {
            scan.unchecked.push_back(node.path);
            continue;
        }
        all_text += core::to_lower(*text);
        all_text.push_back('\n');
    }
    for (auto& candidate : candidates) {
        std::string name = core::to_lower(candidate.filename().string());
        if (all_text.find(name) == std::string::npos) scan.orphans.push_back(std::move(candidate));
    }
    std::sort(scan.orphans.begin(), scan.orphans.end());
    return scan;
}

std::vector<fs::path> Vault::find_orphan_attachments() const {
    return scan_orphan_attachments().orphans;
}

core::Result<OrphanCleanup> Vault::clean_orphan_attachments() {
    OrphanScan scan = scan_orphan_attachments();
    OrphanCleanup result;
    result.found = scan.orphans.size();
    result.unchecked = std::move(scan.unchecked);
    // An attachment may be used by a note we could not read: leave them all.
    if (!result.unchecked.empty()) return result;
    for (const auto& orphan : scan.orphans) {
        if (detail::move_to_trash(root_, orphan)) result.moved += 1;
    }
    if (result.found > 0) refresh_tree();
    return result;
}

}  // namespace ombrix::vault
