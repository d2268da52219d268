#pragma once

// Which files of a vault's tree the link graph holds, and how it reads
// them: shared by the full index and the file-by-file updates.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/graph/wiki_link.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/link_resolver.hpp"

namespace ombrix::vault {
class Vault;
class CachedNoteEntry;
}  // namespace ombrix::vault

namespace ombrix::graph::graph_files {

namespace fs = std::filesystem;

// A graph file of the tree with the name its node gets without a resolver.
struct GraphFile {
    std::string name;
    const vault::FileTreeNode* node;
};

// True for a folder or file name whose whole subtree stays out of the graph
// (".ssh", "private", ".sensitive_…" and the like, ASCII letters in any
// case). Names that are not UTF-8 never match.
bool is_sensitive_component(std::string_view component);
// True when any component of `path` is such a name.
bool has_sensitive_component(const fs::path& path);

// Whether the tree node is a note, canvas or drawing.
bool is_graph_kind(vault::NodeType type);

// The file's stem, or the tree's name for the file when the stem is missing
// or not UTF-8: its node's name when no resolver names it.
std::string node_name_of(const vault::FileTreeNode& node);

// The graph files at and under `node`, depth-first in the tree's order.
// Files under a private folder are left out; `node` itself is checked by its
// own name unless it is the root (its ancestors are the caller's to check).
void collect(const vault::FileTreeNode& node, bool is_root, std::vector<GraphFile>& out);

// The links of a canvas: wiki-links anywhere in its text, then one link per
// file card (named by its path when `resolver` finds that file, else by the
// file's stem).
std::vector<WikiLink> canvas_links(std::string_view text, const vault::LinkResolver* resolver);

// The note as `Vault::read_cached_note` gives it, from the cache when it
// holds the note.
core::Result<vault::CachedNoteEntry> read_note(vault::Vault& vault, const fs::path& path);

}  // namespace ombrix::graph::graph_files
