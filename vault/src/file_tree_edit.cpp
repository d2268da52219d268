// Changes to a scanned tree that follow this program's own file operations,
// so a rename or a move in a large vault need not scan it again.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault::file_tree {

namespace tree_edit_detail {

// The folder holding the last of `parts`, or null.
FileTreeNode* parent_of(FileTreeNode& tree, const std::vector<std::string>& parts) {
    FileTreeNode* node = &tree;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto found = std::ranges::find_if(node->children, [&](const FileTreeNode& child) {
            return child.is_folder() && child.name == parts[i];
        });
        if (found == node->children.end()) return nullptr;
        node = &*found;
    }
    return node;
}

// Points the node and everything under it at `path` (`rel` below the root).
void rebase(FileTreeNode& node, fs::path path, fs::path rel) {
    for (FileTreeNode& child : node.children) {
        rebase(child, path / child.path.filename(), rel / child.path.filename());
    }
    node.path = std::move(path);
    node.rel_path = std::move(rel);
}

}  // namespace tree_edit_detail

std::optional<std::vector<std::string>> components_under(const fs::path& root,
                                                         const fs::path& path) {
    auto rel = core::strip_path_prefix(path, root);
    if (!rel || rel->empty()) return std::nullopt;
    std::vector<std::string> parts;
    for (const fs::path& part : *rel) {
        std::string text = part.string();
        if (text.empty() || text == "." || text == ".." || !core::is_valid_utf8(text)) {
            return std::nullopt;
        }
        parts.push_back(std::move(text));
    }
    return parts;
}

const FileTreeNode* find_node(const FileTreeNode& tree, const fs::path& root,
                              const fs::path& path) {
    auto parts = components_under(root, path);
    if (!parts) return nullptr;
    const FileTreeNode* parent =
        tree_edit_detail::parent_of(const_cast<FileTreeNode&>(tree), *parts);
    if (!parent) return nullptr;
    for (const FileTreeNode& child : parent->children) {
        if (child.name == parts->back()) return &child;
    }
    return nullptr;
}

MovedNode move_node(FileTreeNode& tree, const fs::path& root, const fs::path& from,
                    const fs::path& to) {
    using namespace tree_edit_detail;
    auto from_parts = components_under(root, from);
    auto to_parts = components_under(root, to);
    if (!from_parts || !to_parts) return MovedNode::NeedsScan;
    // Hidden entries are never listed: one coming out of hiding may hold
    // anything.
    for (const std::string& part : *from_parts) {
        if (part.front() == '.') return MovedNode::NeedsScan;
    }
    FileTreeNode* source_parent = parent_of(tree, *from_parts);
    if (!source_parent) return MovedNode::NeedsScan;
    auto source = std::ranges::find_if(source_parent->children, [&](const FileTreeNode& child) {
        return child.name == from_parts->back();
    });
    if (source == source_parent->children.end()) return MovedNode::NeedsScan;
    const bool hidden =
        std::ranges::any_of(*to_parts, [](const std::string& part) { return part.front() == '.'; });
    FileTreeNode* target_parent = hidden ? nullptr : parent_of(tree, *to_parts);
    if (!hidden) {
        if (!target_parent) return MovedNode::NeedsScan;
        // A folder moved into itself, or a name the tree already lists.
        if (core::path_starts_with(target_parent->path, source->path)) {
            return MovedNode::NeedsScan;
        }
        for (const FileTreeNode& child : target_parent->children) {
            if (child.name == to_parts->back() && &child != &*source) return MovedNode::NeedsScan;
        }
    }

    FileTreeNode node = std::move(*source);
    source_parent->children.erase(source);
    if (hidden) return MovedNode::Moved;
    // The parent may have moved in memory with the erase.
    target_parent = parent_of(tree, *to_parts);
    if (!target_parent) return MovedNode::NeedsScan;
    node.name = to_parts->back();
    if (!node.is_folder()) node.node_type = node_type_from_file_name(node.name);
    fs::path rel =
        target_parent->rel_path.empty() ? fs::path(node.name) : target_parent->rel_path / node.name;
    rebase(node, target_parent->path / node.name, std::move(rel));
    // Folders first, then by lower-cased name; a tie goes after its equals,
    // as a later listing would.
    const std::string key = core::to_lower(node.name);
    const bool folder = node.is_folder();
    auto place = std::ranges::find_if(target_parent->children, [&](const FileTreeNode& other) {
        if (folder != other.is_folder()) return folder;
        return key < core::to_lower(other.name);
    });
    target_parent->children.insert(place, std::move(node));
    return MovedNode::Moved;
}

}  // namespace ombrix::vault::file_tree
