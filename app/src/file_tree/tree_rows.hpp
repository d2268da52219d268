#pragma once

// The file explorer's flattened rows: the vault tree as the list shows it
// (filter, folds and sort order applied), the cache that keeps them between
// frames, and the keyboard steps over them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::app {

// One row of the tree list. Built once and never changed.
struct VisibleTreeRow {
    std::filesystem::path path;               // absolute
    std::shared_ptr<const std::string> name;  // the node's file name; never null
    uint32_t depth = 0;                       // 0 for entries of the vault root
    size_t child_count = 0;                   // folders: direct children before any filter
    bool collapsed = false;                   // folded; always false while filtering
    bool encrypted = false;                   // files only
    vault::NodeType node_type = vault::NodeType::Other;

    bool is_folder() const { return node_type == vault::NodeType::Folder; }
};

// Rows shared between the list, its row builder and the keyboard steps.
using TreeRows = std::shared_ptr<const std::vector<VisibleTreeRow>>;

struct TreeRowsInput {
    const vault::FileTreeNode& root;
    // Folded folders (absolute); ignored while `filter` is not empty.
    const std::set<std::filesystem::path>& collapsed_folders;
    // Encrypted files (absolute); null when there are none.
    const vault::PathSet* encrypted = nullptr;
    // Already trimmed and lower-cased; empty shows everything.
    std::string_view filter;
    // Sorted Z to A (folders stay first).
    bool descending = false;
};

// The rows of every visible node below the root (the root gets none), in
// display order: a folder's row directly before its visible descendants.
// A filter keeps the nodes whose name or vault-relative path contains it
// and the folders above them, all unfolded.
TreeRows build_visible_tree_rows(const TreeRowsInput& input);

// Appends the rows `build_visible_tree_rows` gives `node` (a node of
// `input.root`, at `depth`) and its visible descendants, ignoring the filter.
void append_visible_subtree_rows(const TreeRowsInput& input, const vault::FileTreeNode& node,
                                 uint32_t depth, std::vector<VisibleTreeRow>& out);

// What the cached rows were built from. Every vault counts its tree
// generations from the same start, so the vault's root is part of the key.
struct TreeRowsKey {
    std::filesystem::path root;
    uint64_t generation = 0;
    std::string filter;
    bool descending = false;
    friend bool operator==(const TreeRowsKey&, const TreeRowsKey&) = default;
};

// One entry of rows and the key they were built for. Single-threaded.
class TreeRowCache {
public:
    // The cached rows when `key` matches, else none.
    TreeRows lookup(const TreeRowsKey& key) const { return rows_ && key_ == key ? rows_ : nullptr; }
    void store(TreeRowsKey key, TreeRows rows) {
        key_ = std::move(key);
        rows_ = std::move(rows);
    }
    // The rows as last built, whatever their key; none when dropped.
    TreeRows last() const { return rows_; }
    // The key of the rows `last` gives.
    const TreeRowsKey& last_key() const { return key_; }
    // Drops the rows; the next request rebuilds them.
    void invalidate() { rows_.reset(); }

private:
    TreeRowsKey key_;
    TreeRows rows_;  // none: nothing cached
};

// ---- keyboard steps ----

// Down: the next row (clamped to the last), or the first when none is
// selected. None when there are no rows.
std::optional<size_t> next_tree_row(size_t count, std::optional<size_t> selected);
// Up: the previous row (clamped to the first), or the first when none is
// selected. None when there are no rows.
std::optional<size_t> prev_tree_row(size_t count, std::optional<size_t> selected);

// What Right or Left does to the selected row.
struct TreeRowStep {
    enum class Kind : uint8_t { Nothing, Unfold, Fold, Select };
    Kind kind = Kind::Nothing;
    // Unfold and Fold: the folder; Select: unused.
    std::filesystem::path folder;
    // Select: the row to select.
    size_t row = 0;
};

// Right: unfolds a folded folder, else moves to an unfolded folder's first
// visible child. Nothing on files, missing selections and empty folders.
TreeRowStep expand_or_descend(const std::vector<VisibleTreeRow>& rows,
                              std::optional<size_t> selected);
// Left: folds an unfolded folder, else moves to the folder row one level up.
// Nothing on top-level rows and missing selections.
TreeRowStep collapse_or_parent(const std::vector<VisibleTreeRow>& rows,
                               std::optional<size_t> selected);

}  // namespace ombrix::app
