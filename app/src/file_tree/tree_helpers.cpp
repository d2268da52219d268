/*
 * Walks the file tree recursively to gather folder paths and to test nodes against a filter, and
 * orders one folder's children for display. With a filter, the matching nodes are collected and
 * then sorted; without one, the given order is trusted and at most reversed within folders and
 * within files. The lists hold pointers to the caller's nodes, which must stay in place while a
 * list is used.
 */
#include "file_tree/tree_helpers.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

void collect_all_folder_paths(const vault::FileTreeNode& node,
                              std::vector<std::filesystem::path>& out) {
    if (!node.is_folder()) return;
    out.push_back(node.path);
    for (const auto& child : node.children) collect_all_folder_paths(child, out);
}

bool tree_node_matches_filter(const vault::FileTreeNode& node, std::string_view filter) {
    if (filter.empty()) return true;
    if (core::to_lower(node.name).find(filter) != std::string::npos) return true;
    // A path's native bytes need not be valid UTF-8, so they are converted before lower-casing.
    if (core::to_lower(core::to_valid_utf8(node.rel_path.native())).find(filter) !=
        std::string::npos) {
        return true;
    }
    if (!node.is_folder()) return false;
    return std::any_of(
        node.children.begin(), node.children.end(),
        [&](const vault::FileTreeNode& child) { return tree_node_matches_filter(child, filter); });
}

namespace {

// Byte order of the names with ASCII letters lower-cased; a prefix first.
int compare_names(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto fold = [](char c) {
            // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
            auto u = static_cast<unsigned char>(c);
            return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
        };
        unsigned char x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

void sort_filtered_tree_nodes(std::vector<const vault::FileTreeNode*>& nodes, bool descending) {
    std::stable_sort(nodes.begin(), nodes.end(),
                     [&](const vault::FileTreeNode* a, const vault::FileTreeNode* b) {
                         // Tested before the direction, so descending order never puts files above
                         // folders.
                         if (a->is_folder() != b->is_folder()) return a->is_folder();
                         int c = compare_names(a->name, b->name);
                         // Equal names give false both ways, so A.md and a.md keep their given
                         // order.
                         return descending ? c > 0 : c < 0;
                     });
}

std::vector<const vault::FileTreeNode*> sorted_filtered_tree_nodes(
    std::span<const vault::FileTreeNode> nodes, std::string_view filter, bool descending) {
    std::vector<const vault::FileTreeNode*> out;
    out.reserve(nodes.size());
    if (!filter.empty()) {
        for (const auto& node : nodes) {
            if (tree_node_matches_filter(node, filter)) out.push_back(&node);
        }
        sort_filtered_tree_nodes(out, descending);
        return out;
    }
    if (!descending) {
        for (const auto& node : nodes) out.push_back(&node);
        return out;
    }
    // Two passes, since one reversed walk would put the files first: A/, B/, a.md, b.md becomes
    // B/, A/, b.md, a.md.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it->is_folder()) out.push_back(&*it);
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->is_folder()) out.push_back(&*it);
    }
    return out;
}

}  // namespace ombrix::app
