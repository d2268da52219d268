#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/link_resolver.hpp"

namespace ombrix::graph {

// The files a full index of the link graph reads, taken from a vault's tree
// in its walk order: notes, canvases and drawings, each with the name its
// node gets. Files in folders whose names mark them private are left out.
// Names and paths are packed into one text, so taking them from a large
// tree is cheap, and the index can then be built away from the vault (on
// another thread) while the tree changes.
class IndexSources {
public:
    // `resolver` is the tree's (built here when none is given); it names
    // the nodes and, in the index, decides which file each link names.
    static IndexSources of_tree(const vault::FileTreeNode& root,
                                std::shared_ptr<const vault::LinkResolver> resolver = nullptr);

    size_t size() const { return files_.size(); }
    // The node name: the file's shortest link target (its stem unless
    // another file takes that name first), or the tree's name for a file
    // the resolver does not hold (its path is not UTF-8).
    std::string_view name(size_t i) const {
        return std::string_view(text_).substr(files_[i].name_begin, files_[i].name_size);
    }
    // The absolute path, as the tree holds it.
    std::string_view path_text(size_t i) const {
        return std::string_view(text_).substr(files_[i].path_begin, files_[i].path_size);
    }
    vault::NodeType type(size_t i) const { return files_[i].type; }
    // The file in the resolver, or none.
    std::optional<vault::LinkResolver::FileId> file(size_t i) const {
        if (files_[i].file == kNoFile) return std::nullopt;
        return files_[i].file;
    }
    const std::shared_ptr<const vault::LinkResolver>& resolver() const { return resolver_; }

private:
    struct File {
        size_t path_begin = 0;
        size_t path_size = 0;
        size_t name_begin = 0;
        size_t name_size = 0;
        vault::NodeType type = vault::NodeType::Other;
        vault::LinkResolver::FileId file = kNoFile;
    };
    static constexpr vault::LinkResolver::FileId kNoFile = static_cast<uint32_t>(-1);
    std::string text_;
    std::shared_ptr<const vault::LinkResolver> resolver_;
    std::vector<File> files_;
};

}  // namespace ombrix::graph
