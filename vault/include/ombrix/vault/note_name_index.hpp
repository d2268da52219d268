#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault {

// The Markdown notes of one scan of the file tree by name, for answering
// many "which note is called X" questions without walking the tree each
// time. A name matches a note whose file stem equals it with ASCII letters
// compared without regard to case; when several notes match, the first in
// tree order (each folder before its children, children in their sorted
// order) wins. Stems that are not valid UTF-8 are never matched. The index
// is a snapshot: rebuild it when the tree's generation changes.
class NoteNameIndex {
public:
    NoteNameIndex() = default;

    // Indexes every Markdown file in or under `root`.
    static NoteNameIndex build(const FileTreeNode& root);

    // The note called `name`, or none.
    std::optional<std::filesystem::path> find(std::string_view name) const;

    size_t size() const { return by_name_.size(); }

private:
    // ASCII-lower-cased stem → first note with that stem.
    std::unordered_map<std::string, std::filesystem::path> by_name_;
};

}  // namespace ombrix::vault
