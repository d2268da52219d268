#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault {

// The files of one scan of the tree in walk order (depth-first, each
// folder's children in their sorted order), with each file's name and path
// relative to the root laid out in one text, so a query over every file
// name reads one array instead of visiting every node. The relative path is
// the node's own when it is valid UTF-8, else its valid form (invalid bytes
// replaced). The nodes belong to the tree the list was made from: it is a
// snapshot, made again when the tree's generation changes; its texts stay
// valid for as long as the list lives.
class TreeFileNames {
public:
    struct File {
        const FileTreeNode* node = nullptr;
        uint32_t name_at = 0;  // offset of the name in `text()`
        uint32_t name_size = 0;
        uint32_t rel_size = 0;  // the relative path follows the name and a NUL
        uint32_t path_at = 0;   // offset of the absolute path in the paths' text
        uint32_t path_size = 0;
        NodeType node_type = NodeType::Other;
        bool ascii = true;  // name and relative path are ASCII
    };

    // Every non-folder node under `root`.
    static TreeFileNames build(const FileTreeNode& root);

    const std::vector<File>& files() const { return files_; }
    // "name\0rel\0" for each file in order.
    const std::string& text() const { return text_; }

    std::string_view name(const File& f) const { return {text_.data() + f.name_at, f.name_size}; }
    std::string_view rel(const File& f) const {
        return {text_.data() + f.name_at + f.name_size + 1, f.rel_size};
    }
    // The node's absolute path, as the tree holds it: the list may be read
    // after the tree changed, where the nodes may not.
    std::string_view path(const File& f) const { return {paths_.data() + f.path_at, f.path_size}; }
    // The index of the file whose name or relative path holds the byte at
    // `offset` of `text()`.
    size_t file_at(size_t offset) const;

private:
    std::vector<File> files_;
    std::string text_;
    std::string paths_;  // the absolute paths end to end
};

}  // namespace ombrix::vault
