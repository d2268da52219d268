#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault {

// A copy of a file tree packed into one text and one array of fixed-size
// records: taking it from a tree of a hundred thousand files costs a few
// megabytes and no allocation per node, where a copy of the tree itself
// allocates several times per node. `unpack` gives the same tree back (equal
// by `operator==`), so work on the tree can move to another thread while
// the tree itself goes on changing. Holds no reference to the tree it came
// from.
class PackedTree {
public:
    PackedTree() = default;

    static PackedTree pack(const FileTreeNode& root);

    // The tree as it was packed; a default-constructed one gives an empty
    // node.
    FileTreeNode unpack() const;

    // Nodes packed, the root included.
    size_t size() const { return nodes_.size(); }

private:
    // A node in depth-first order, its children following it. Its path is
    // the next `path_size` bytes of the text; its relative path and name are
    // the ends of the path where they are, else they follow in the text.
    struct Node {
        uint32_t path_size = 0;
        uint32_t rel_size = 0;
        uint32_t name_size = 0;
        uint32_t child_count = 0;
        NodeType node_type = NodeType::Other;
        bool expanded = false;
        bool rel_in_path = true;
        bool name_in_path = true;
    };

    FileTreeNode unpack_at(size_t& node, size_t& text_at) const;

    std::string text_;
    std::vector<Node> nodes_;
};

}  // namespace ombrix::vault
