/*
 * Finds notes by file name without extension, through a map filled in one walk of the tree,
 * parents before children, so the first note met wins a shared name.
 */
#include "ombrix/vault/note_name_index.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::vault {

namespace {

void add_notes(const FileTreeNode& node, std::unordered_map<std::string, fs::path>& out) {
    if (node.node_type == NodeType::Markdown) {
        // Stems that are not valid UTF-8 are left out and cannot be found.
        std::string stem = node.path.stem().native();
        // The first note of a name stays: emplace keeps an existing entry.
        if (core::is_valid_utf8(stem)) out.emplace(core::ascii_lower(stem), node.path);
    }
    for (const auto& child : node.children) add_notes(child, out);
}

}  // namespace

NoteNameIndex NoteNameIndex::build(const FileTreeNode& root) {
    NoteNameIndex index;
    add_notes(root, index.by_name_);
    return index;
}

std::optional<fs::path> NoteNameIndex::find(std::string_view name) const {
    // Must fold case as add_notes does: "PLAN" finds "Plan.md", but only ASCII letters are folded.
    auto it = by_name_.find(core::ascii_lower(name));
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

}  // namespace ombrix::vault
