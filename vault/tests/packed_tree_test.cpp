/*
 * Checks that a file tree survives being packed and unpacked with its fields unchanged. One tree
 * is scanned from a real folder, one is built by hand with fields that can't be derived from the
 * path, and one is empty.
 */
#include <gtest/gtest.h>

#include "ombrix/vault/packed_tree.hpp"
#include "temp_vault.hpp"

namespace packed_tree_test {

using namespace ombrix::vault;
using ombrix::vault::testing::TempFolder;

namespace {

// Leaves the expanded flag and the children at their defaults; callers set them afterwards.
FileTreeNode leaf(std::string name, std::string path, std::string rel, NodeType type) {
    FileTreeNode node;
    node.name = std::move(name);
    node.path = std::move(path);
    node.rel_path = std::move(rel);
    node.node_type = type;
    return node;
}

}  // namespace

TEST(PackedTreeTest, ScannedTreeComesBackEqual) {
    TempFolder dir;
    dir.write("Welcome.md", "# hi\n");
    dir.write("Projects/Plan.md", "plan");
    dir.write("Projects/deep/er/Board.canvas", "{}");
    dir.write("日记/二月.md", "笔记");
    dir.write("Empty folder/.hidden", "");
    FileTreeNode tree = file_tree::scan(dir.path());
    // Changes one flag from its default, so a pack that dropped it would be noticed.
    tree.children.front().expanded = true;

    const PackedTree packed = PackedTree::pack(tree);
    // The root counts too: 1 root, 5 folders and 4 files make 10. ".hidden" is not in the scanned
    // tree, but its folder is.
    EXPECT_EQ(packed.size(), 10u);
    EXPECT_EQ(packed.unpack(), tree);
}

TEST(PackedTreeTest, FieldsThatAreNotEndsOfThePathAreKept) {
    // A name that is not valid UTF-8 is empty in the tree, and a node built
    // by hand may carry any relative path and name.
    FileTreeNode root = leaf("root", "/v", "", NodeType::Folder);
    root.expanded = true;
    root.children.push_back(leaf("", "/v/bad\xff.md", "bad\xff.md", NodeType::Markdown));
    root.children.push_back(leaf("Shown", "/v/real.md", "other/rel.md", NodeType::Markdown));
    FileTreeNode folder = leaf("sub", "/v/sub", "sub", NodeType::Folder);
    folder.children.push_back(leaf("a.png", "/v/sub/a.png", "sub/a.png", NodeType::Image));
    root.children.push_back(std::move(folder));

    EXPECT_EQ(PackedTree::pack(root).unpack(), root);
}

TEST(PackedTreeTest, EmptyPackGivesAnEmptyNode) {
    EXPECT_EQ(PackedTree().unpack(), FileTreeNode());
    EXPECT_EQ(PackedTree().size(), 0u);
}
}  // namespace packed_tree_test
