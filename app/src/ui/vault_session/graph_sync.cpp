#include "ui/vault_session/graph_sync.hpp"

#include <string>
#include <unordered_set>
#include <vector>

namespace ombrix::app {

namespace {

const vault::FileTreeNode* tree_node_at(const vault::FileTreeNode& node,
                                        const std::filesystem::path& path) {
    if (node.path == path) return &node;
    if (!node.is_folder()) return nullptr;
    for (const vault::FileTreeNode& child : node.children) {
        // Only a folder whose path leads to `path` can hold it.
        if (child.path == path) return &child;
        if (child.is_folder() && path.native().starts_with(child.path.native() + "/")) {
            return tree_node_at(child, path);
        }
    }
    return nullptr;
}

bool in_graph(vault::NodeType type) {
    return type == vault::NodeType::Markdown || type == vault::NodeType::Canvas ||
           type == vault::NodeType::Drawing;
}

// The graph files of the tree whose stem is one of `names`.
void collect_named(const vault::FileTreeNode& node, const std::unordered_set<std::string>& names,
                   std::vector<const vault::FileTreeNode*>& out) {
    if (!node.is_folder()) {
        if (!in_graph(node.node_type)) return;
        // The stem, as fs::path::stem cuts it, without making a path.
        std::string_view name = node.path.native();
        name.remove_prefix(name.rfind('/') + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot != 0 && name != "..") name = name.substr(0, dot);
        if (names.contains(std::string(name))) out.push_back(&node);
        return;
    }
    for (const vault::FileTreeNode& child : node.children) collect_named(child, names, out);
}

}  // namespace

void update_graph_for_events(graph::GraphTopology& graph, vault::Vault& vault,
                             std::span<const vault::VaultEvent> events) {
    for (const vault::VaultEvent& e : events) {
        if (e.kind == vault::VaultEventKind::Removed && e.path == vault.root()) {
            graph.index_vault(vault);
            return;
        }
    }
    std::unordered_set<std::string> forgotten;
    for (const vault::VaultEvent& event : events) {
        // The window's own operations may hand paths as the user gave them.
        const vault::VaultEvent e{event.kind, vault.resolve_path(event.path)};
        switch (e.kind) {
            case vault::VaultEventKind::Removed:
                for (std::string& name : graph.forget_files_under(e.path)) {
                    forgotten.insert(std::move(name));
                }
                break;
            case vault::VaultEventKind::Modified:
                if (vault.is_in_encrypted_set(e.path)) break;
                [[fallthrough]];
            case vault::VaultEventKind::Created:
                if (const vault::FileTreeNode* node = tree_node_at(vault.tree(), e.path)) {
                    graph.update_tree_files(vault, *node);
                }
                break;
        }
    }
    if (forgotten.empty()) return;
    // A name another file still bears goes to that file, as a full index
    // would give it.
    std::vector<const vault::FileTreeNode*> survivors;
    collect_named(vault.tree(), forgotten, survivors);
    for (const vault::FileTreeNode* node : survivors) graph.update_tree_files(vault, *node);
}

}  // namespace ombrix::app
