#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::graph {

// The files a full index of the link graph reads, taken from a vault's tree
// in its walk order: notes, canvases and drawings, each with the name its
// node gets. Files in folders whose names mark them private are left out.
// Names and paths are packed into one text, so taking them from a large
// tree is cheap, and the index can then be built away from the vault (on
// another thread) while the tree changes.
class IndexSources {
public:
    static IndexSources of_tree(const vault::FileTreeNode& root);

    size_t size() const { return files_.size(); }
    // The node name: the file stem, or the tree's name for the file when the
    // stem is missing or not UTF-8.
    std::string_view name(size_t i) const {
        return std::string_view(text_).substr(files_[i].name_begin, files_[i].name_size);
    }
    // The absolute path, as the tree holds it.
    std::string_view path_text(size_t i) const {
        return std::string_view(text_).substr(files_[i].path_begin, files_[i].path_size);
    }
    vault::NodeType type(size_t i) const { return files_[i].type; }

private:
    struct File {
        size_t path_begin = 0;
        size_t path_size = 0;
        size_t name_begin = 0;
        size_t name_size = 0;
        vault::NodeType type = vault::NodeType::Other;
    };
    std::string text_;
    std::vector<File> files_;
};

}  // namespace ombrix::graph
