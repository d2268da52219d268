/*
 * Checks filtering, sorting and folder collection on file trees built in memory, without a vault
 * on disk. The node helper derives a node's path and name from one relative path, and names
 * reduces the returned rows to their names so that their order can be compared.
 */
#include <gtest/gtest.h>

#include "file_tree/tree_helpers.hpp"

namespace ombrix::app::tree_helpers_test {
namespace {

using vault::FileTreeNode;
using vault::NodeType;

// The name is the last part of rel and the absolute path is rel behind "/v/"; an empty rel thus
// gives a root with the path "/v/" and no name.
FileTreeNode node(const std::string& rel, NodeType type, std::vector<FileTreeNode> children = {}) {
    FileTreeNode n;
    n.rel_path = rel;
    n.path = "/v/" + rel;
    n.name = std::filesystem::path(rel).filename().string();
    n.node_type = type;
    n.children = std::move(children);
    return n;
}

TEST(TreeHelpers, FilterMatchesNamesPathsAndDescendants) {
    FileTreeNode notes = node("notes", NodeType::Folder, {node("notes/a.md", NodeType::Markdown)});
    FileTreeNode empty = node("empty", NodeType::Folder);
    // The folder's own name and path lack "a.md"; it passes because a child matches, which keeps
    // the way to that child visible.
    EXPECT_TRUE(tree_node_matches_filter(notes, "a.md"));
    // A name holds no slash, so "notes/a" can match through the path alone.
    EXPECT_TRUE(tree_node_matches_filter(notes.children[0], "notes/a"));
    EXPECT_FALSE(tree_node_matches_filter(empty, "a.md"));
    EXPECT_TRUE(tree_node_matches_filter(empty, ""));
    FileTreeNode upper = node("Über.md", NodeType::Markdown);
    EXPECT_TRUE(tree_node_matches_filter(upper, "über"));
    EXPECT_FALSE(tree_node_matches_filter(node("x.md", NodeType::Markdown), "y"));
}

std::vector<std::string> names(const std::vector<const FileTreeNode*>& rows) {
    std::vector<std::string> out;
    for (const auto* r : rows) out.push_back(r->name);
    return out;
}

TEST(TreeHelpers, SortedFilteredRows) {
    std::vector<FileTreeNode> level{node("F1", NodeType::Folder), node("F2", NodeType::Folder),
                                    node("x", NodeType::Markdown), node("y", NodeType::Markdown)};
    // Descending order reverses folders and files within their own groups; folders stay ahead in
    // both directions.
    EXPECT_EQ(names(sorted_filtered_tree_nodes(level, "", true)),
              (std::vector<std::string>{"F2", "F1", "y", "x"}));
    EXPECT_EQ(names(sorted_filtered_tree_nodes(level, "", false)),
              (std::vector<std::string>{"F1", "F2", "x", "y"}));
    // Rows point into the vector passed in rather than at copies, so they are valid only while it
    // lives and is not reallocated.
    EXPECT_EQ(sorted_filtered_tree_nodes(level, "", false)[0], &level[0]);

    std::vector<FileTreeNode> mixed{node("b", NodeType::Markdown), node("A", NodeType::Markdown),
                                    node("c", NodeType::Markdown), node("zdir", NodeType::Folder),
                                    node("ab", NodeType::Markdown)};
    // Every node matches the filter "" only through the path; use a common letter.
    for (auto& n : mixed) n.rel_path = "k/" + n.rel_path.string();
    EXPECT_EQ(names(sorted_filtered_tree_nodes(mixed, "k", true)),
              (std::vector<std::string>{"zdir", "c", "b", "ab", "A"}));
    EXPECT_EQ(names(sorted_filtered_tree_nodes(mixed, "k", false)),
              (std::vector<std::string>{"zdir", "A", "ab", "b", "c"}));
    EXPECT_EQ(names(sorted_filtered_tree_nodes(mixed, "b", false)),
              (std::vector<std::string>{"ab", "b"}));
}

TEST(TreeHelpers, CollectAllFolderPathsInPreOrder) {
    FileTreeNode root =
        node("", NodeType::Folder,
             {node("a", NodeType::Folder,
                   {node("a/b", NodeType::Folder), node("a/f.md", NodeType::Markdown)}),
              node("c", NodeType::Folder)});
    std::vector<std::filesystem::path> out;
    collect_all_folder_paths(root, out);
    // The starting folder itself is listed first, a parent comes before its subfolders, and the
    // file "a/f.md" is left out.
    EXPECT_EQ(out, (std::vector<std::filesystem::path>{"/v/", "/v/a", "/v/a/b", "/v/c"}));
    out.clear();
    collect_all_folder_paths(node("f.md", NodeType::Markdown), out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ombrix::app::tree_helpers_test
