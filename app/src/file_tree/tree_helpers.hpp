#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::app {

// Appends the absolute path of every folder of the subtree, the node first,
// in pre-order; files add nothing.
void collect_all_folder_paths(const vault::FileTreeNode& node,
                              std::vector<std::filesystem::path>& out);

// Whether the node matches a filter that is already trimmed and
// lower-cased: by name or relative path, or (folders) by any descendant.
bool tree_node_matches_filter(const vault::FileTreeNode& node, std::string_view filter);

// The rows of one folder level. With a filter: matching nodes, folders
// first, by ASCII-lower-cased name (reversed when `descending`). Without:
// the given order, or for `descending` the folders reversed then the files
// reversed. Refers to the given nodes.
std::vector<const vault::FileTreeNode*> sorted_filtered_tree_nodes(
    std::span<const vault::FileTreeNode> nodes, std::string_view filter, bool descending);

// The order of filtered rows: folders first, then by ASCII-lower-cased name
// (reversed when `descending`); stable.
void sort_filtered_tree_nodes(std::vector<const vault::FileTreeNode*>& nodes, bool descending);

}  // namespace ombrix::app
