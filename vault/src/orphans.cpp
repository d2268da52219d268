#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>

#include "byte_finder.hpp"
#include "case_fold.hpp"
#include "file_ops_internal.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/percent_encoding.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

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

// One attachment while the scan looks for its name.
struct Candidate {
    fs::path path;
    std::string lowered;  // the lower-cased file name
    detail::ByteFinder anchor;
    bool used = false;
};

// Marks the candidates whose name the lower-cased `text` holds. The text is
// lower-cased (once) only when a candidate's anchor hits it.
void mark_used(std::string_view text, std::vector<Candidate*>& pending, std::string& buf) {
    std::optional<std::string_view> lowered;
    std::erase_if(pending, [&](Candidate* c) {
        if (!c->anchor.empty() && !c->anchor.contains(text)) return false;
        if (!lowered) lowered = detail::lower_for_match(text, buf);
        c->used = lowered->find(c->lowered) != std::string_view::npos;
        return c->used;
    });
}

// Marks the candidates that `text` names, as written or percent-encoded
// ("my%20photo.png").
void mark_used_by(std::string_view text, std::vector<Candidate*>& pending, std::string& buf) {
    if (pending.empty()) return;
    mark_used(text, pending, buf);
    if (pending.empty() || text.find('%') == std::string_view::npos) return;
    const std::string decoded = core::to_valid_utf8(core::percent_decode(text));
    mark_used(decoded, pending, buf);
}

}  // namespace

OrphanScan Vault::scan_orphan_attachments() const {
    OrphanScan scan;
    std::vector<fs::path> paths = attachment_candidates(root_);
    if (paths.empty()) return scan;

    std::vector<Candidate> candidates;
    candidates.reserve(paths.size());
    for (auto& path : paths) {
        std::string lowered = core::to_lower(path.filename().string());
        detail::ByteFinder anchor = detail::anchor_for_lowered(lowered);
        candidates.push_back({std::move(path), std::move(lowered), std::move(anchor)});
    }
    std::vector<Candidate*> pending;
    for (auto& c : candidates) pending.push_back(&c);

    // Notes come from the cache (in walk order, no lookup by path); other
    // files, and notes not cached, are read. Every file is still checked
    // for being readable once all names are found.
    const auto notes = cached_notes_in_tree_order();
    size_t next_note = 0;
    std::string buf;
    detail::for_each_file(tree_, [&](const FileTreeNode& node) {
        if (!mentions_attachments(node.node_type)) return true;
        if (node.node_type == NodeType::Markdown) {
            const TreeNoteEntry* cached = nullptr;
            for (size_t i = next_note; i < notes->size(); ++i) {
                if ((*notes)[i].node != &node) continue;
                next_note = i + 1;
                if ((*notes)[i].entry) cached = &(*notes)[i];
                break;
            }
            if (cached) {
                mark_used_by(cached->entry->raw(), pending, buf);
                return true;
            }
        }
        auto text = core::read_file_utf8(node.path);
        if (!text) {
            scan.unchecked.push_back(node.path);
            return true;
        }
        mark_used_by(*text, pending, buf);
        return true;
    });
    for (auto& c : candidates) {
        // Only what lies in the vault is moved: an "assets" folder linked in
        // from elsewhere keeps its files.
        if (c.used || !confine(c.path, PathOrigin::Outside, PathUse::Entry)) continue;
        scan.orphans.push_back(std::move(c.path));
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
