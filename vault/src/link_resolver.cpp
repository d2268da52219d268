#include "ombrix/vault/link_resolver.hpp"

#include "case_fold.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault {

namespace {

constexpr uint8_t kPathStep = 0;
constexpr uint8_t kNameStep = 1;  // path ends and names: never the same key

bool is_graph_kind(NodeType type) {
    return type == NodeType::Markdown || type == NodeType::Canvas || type == NodeType::Drawing;
}

void collect(const FileTreeNode& node, std::vector<const FileTreeNode*>& out) {
    if (!node.is_folder() && !node.rel_path.empty()) out.push_back(&node);
    for (const FileTreeNode& child : node.children) collect(child, out);
}

// The file name's extension start (the last '.', not a leading one).
size_t extension_at(std::string_view rel) {
    size_t slash = rel.rfind('/');
    size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = rel.rfind('.');
    if (dot == std::string_view::npos || dot <= name_at) return rel.size();
    return dot;
}

}  // namespace

std::string_view link_target_of(std::string_view link_body) {
    if (size_t bar = link_body.find('|'); bar != std::string_view::npos) {
        link_body = link_body.substr(0, bar);
        // "[[Note\\|alias]]" is how a table cell holds a link with an alias:
        // the backslash keeps the cell whole and is no part of the name.
        if (link_body.ends_with('\\')) link_body.remove_suffix(1);
    }
    link_body = link_body.substr(0, link_body.find('#'));
    return core::trim(link_body);
}

LinkResolver LinkResolver::build(const FileTreeNode& root) {
    std::vector<const FileTreeNode*> nodes;
    collect(root, nodes);
    LinkResolver r;
    // Every file first, so the keys' views into the paths stay put.
    r.files_.reserve(nodes.size());
    r.by_path_.reserve(nodes.size());
    for (const FileTreeNode* node : nodes) {
        std::string rel = node->rel_path.generic_string();
        if (!core::is_valid_utf8(rel)) continue;
        r.by_path_.emplace(node->path.native(), static_cast<FileId>(r.files_.size()));
        r.files_.push_back(File{node->path, std::move(rel), node->node_type});
    }
    r.keys_.reserve(r.files_.size() * 6);
    r.chains_.reserve(r.files_.size() * 6);
    for (FileId id = 0; id < r.files_.size(); ++id) r.add_keys(id);
    return r;
}

void LinkResolver::add_key(FileId file, size_t at, size_t size, uint8_t step) {
    const std::string_view spelling = std::string_view(files_[file].rel).substr(at, size);
    std::string buf;
    std::string_view lowered = detail::lower_for_match(spelling, buf);
    if (lowered.data() != spelling.data()) lowered = lowered_.emplace_back(std::move(buf));
    const auto index = static_cast<uint32_t>(keys_.size());
    keys_.push_back(
        Key{file, static_cast<uint32_t>(at), static_cast<uint32_t>(size), kNoKey, step});
    auto [it, inserted] = chains_.try_emplace(lowered, Chain{index, index});
    if (!inserted) {
        keys_[it->second.tail].next = index;
        it->second.tail = index;
    }
}

void LinkResolver::add_keys(FileId file) {
    const std::string_view rel = files_[file].rel;
    const NodeType type = files_[file].type;
    const size_t ext = extension_at(rel);
    const bool markdown = type == NodeType::Markdown;
    // 1. The whole path, and a note's path without ".md".
    add_key(file, 0, rel.size(), kPathStep);
    if (markdown && ext < rel.size()) add_key(file, 0, ext, kPathStep);
    // 2. Ends of the path below its first folder, then the name.
    size_t slash = rel.find('/');
    while (slash != std::string_view::npos) {
        const size_t at = slash + 1;
        slash = rel.find('/', at);
        if (slash == std::string_view::npos) {
            // The name itself.
            add_key(file, at, rel.size() - at, kNameStep);
            if (is_graph_kind(type) && ext < rel.size()) add_key(file, at, ext - at, kNameStep);
        } else {
            add_key(file, at, rel.size() - at, kNameStep);
            if (markdown && ext < rel.size()) add_key(file, at, ext - at, kNameStep);
        }
    }
    // A file in the root is named by its path already; a canvas or drawing
    // there is also named without its extension.
    if (rel.find('/') == std::string_view::npos && !markdown && is_graph_kind(type) &&
        ext < rel.size()) {
        add_key(file, 0, ext, kNameStep);
    }
}

std::optional<LinkResolver::FileId> LinkResolver::resolve(std::string_view target) const {
    target = core::trim(target);
    if (target.starts_with("./"))
        target.remove_prefix(2);
    else if (target.starts_with('/'))
        target.remove_prefix(1);
    if (target.empty()) return std::nullopt;
    std::string buf;
    auto it = chains_.find(detail::lower_for_match(target, buf));
    if (it == chains_.end()) return std::nullopt;
    const Key* best = nullptr;
    bool best_exact = false;
    for (uint32_t k = it->second.head; k != kNoKey; k = keys_[k].next) {
        const Key& key = keys_[k];
        if (best && key.step > best->step) continue;
        const bool exact =
            std::string_view(files_[key.file].rel).substr(key.at, key.size) == target;
        if (!best || key.step < best->step || (exact && !best_exact)) {
            best = &key;
            best_exact = exact;
        }
    }
    return best->file;
}

std::optional<LinkResolver::FileId> LinkResolver::file_at(const std::filesystem::path& path) const {
    auto it = by_path_.find(path.native());
    if (it == by_path_.end()) return std::nullopt;
    return it->second;
}

std::string LinkResolver::shortest_target(FileId file) const {
    const std::string_view rel = files_[file].rel;
    const size_t slash = rel.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
    const size_t ext = extension_at(rel);
    std::vector<std::string_view> tries;
    if (is_graph_kind(files_[file].type) && ext < rel.size()) {
        tries.push_back(name.substr(0, name.size() - (rel.size() - ext)));
    }
    tries.push_back(name);
    if (files_[file].type == NodeType::Markdown && ext < rel.size()) {
        tries.push_back(rel.substr(0, ext));
    }
    for (std::string_view t : tries) {
        if (!t.empty() && resolve(t) == file) return std::string(t);
    }
    return std::string(rel);
}

}  // namespace ombrix::vault
