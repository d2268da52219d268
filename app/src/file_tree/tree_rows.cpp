/*
 * Flattens the tree into rows by a depth-first walk, parent before children, and answers keyboard
 * steps from the finished rows. With a filter, one pass first marks the nodes that pass, and the
 * walk then follows only those; without one, the walk stops at folded folders. The keyboard steps
 * have no tree to consult: they find a child or a parent from row order and depth alone, so they
 * rely on the parent-first order.
 */
#include "file_tree/tree_rows.hpp"

#include <deque>
#include <unordered_set>

#include "ombrix/core/unicode.hpp"
#include "file_tree/tree_helpers.hpp"

namespace ombrix::app {

namespace {

using Node = vault::FileTreeNode;
using Passing = std::unordered_set<const Node*>;

bool self_matches(const Node& node, std::string_view filter) {
    if (core::to_lower(node.name).find(filter) != std::string::npos) return true;
    return core::to_lower(core::to_valid_utf8(node.rel_path.native())).find(filter) !=
           std::string::npos;
}

// Marks every node of the subtree that passes the filter, in one pass: a
// node passes by its own name or path, a folder also by any descendant.
bool mark_passing(const Node& node, std::string_view filter, Passing& passing) {
    bool pass = self_matches(node, filter);
    for (const Node& child : node.children) {
        // The call runs even when the folder already passes, because its descendants must still be
        // marked for the walk to show those that match.
        if (mark_passing(child, filter, passing)) pass = pass || node.is_folder();
    }
    if (pass) passing.insert(&node);
    return pass;
}

// The rows' names, kept in one block that every row's name shares, so a
// build of a hundred thousand rows makes no allocation per name.
using NameBlock = std::deque<std::string>;

// A null passing does two jobs: children are taken unfiltered, and folds take effect.
struct Builder {
    const TreeRowsInput& in;
    const Passing* passing;  // null without a filter
    std::vector<VisibleTreeRow>& out;
    std::shared_ptr<NameBlock> names = std::make_shared<NameBlock>();

    std::vector<const Node*> children_in_order(const Node& folder) const {
        if (!passing) {
            return sorted_filtered_tree_nodes(folder.children, {}, in.descending);
        }
        std::vector<const Node*> kept;
        for (const Node& child : folder.children) {
            if (passing->contains(&child)) kept.push_back(&child);
        }
        sort_filtered_tree_nodes(kept, in.descending);
        return kept;
    }

    void collect(const Node& node, uint32_t depth) {
        // Each name pointer shares ownership of the whole block, so the block lives as long as any
        // row that uses it. A deque keeps its elements in place as it grows at the end; in a
        // vector, earlier names could move and leave rows pointing at freed memory.
        VisibleTreeRow row{
            .path = node.path,
            .name = std::shared_ptr<const std::string>(names, &names->emplace_back(node.name)),
            .depth = depth,
            .node_type = node.node_type,
        };
        if (node.is_folder()) {
            row.child_count = node.children.size();
            row.collapsed = !passing && in.collapsed_folders.contains(node.path);
        } else {
            row.encrypted = in.encrypted && in.encrypted->contains(node.path);
        }
        bool descend = node.is_folder() && !row.collapsed;
        out.push_back(std::move(row));
        if (!descend) return;
        for (const Node* child : children_in_order(node)) collect(*child, depth + 1);
    }
};

// Nodes below `node`: the most rows its subtree can give.
size_t count_below(const Node& node) {
    // A folder with two children, one of them holding three files, gives 2 + 3 = 5.
    size_t n = node.children.size();
    for (const Node& child : node.children) n += count_below(child);
    return n;
}

}  // namespace

TreeRows build_visible_tree_rows(const TreeRowsInput& input) {
    auto rows = std::make_shared<std::vector<VisibleTreeRow>>();
    // Room for every node at once: the rows are never moved while built.
    rows->reserve(count_below(input.root));
    Passing passing;
    if (!input.filter.empty()) {
        for (const Node& child : input.root.children) mark_passing(child, input.filter, passing);
    }
    Builder builder{input, input.filter.empty() ? nullptr : &passing, *rows};
    for (const Node* node : builder.children_in_order(input.root)) builder.collect(*node, 0);
    return rows;
}

void append_visible_subtree_rows(const TreeRowsInput& input, const vault::FileTreeNode& node,
                                 uint32_t depth, std::vector<VisibleTreeRow>& out) {
    // This builder starts a name block of its own, so the new rows do not share names with rows
    // already in out.
    Builder builder{input, nullptr, out};
    builder.collect(node, depth);
}

std::optional<size_t> next_tree_row(size_t count, std::optional<size_t> selected) {
    if (count == 0) return std::nullopt;
    if (!selected) return 0;
    // A selection past the end comes back too: 9 among 5 rows gives 4.
    return std::min(*selected + 1, count - 1);
}

std::optional<size_t> prev_tree_row(size_t count, std::optional<size_t> selected) {
    if (count == 0) return std::nullopt;
    if (!selected || *selected == 0) return 0;
    return *selected - 1;
}

TreeRowStep expand_or_descend(const std::vector<VisibleTreeRow>& rows,
                              std::optional<size_t> selected) {
    if (!selected || *selected >= rows.size()) return {};
    const VisibleTreeRow& row = rows[*selected];
    if (!row.is_folder()) return {};
    if (row.collapsed) return {.kind = TreeRowStep::Kind::Unfold, .folder = row.path};
    size_t next = *selected + 1;
    // In parent-first order the first visible child can only be the very next row; a row no deeper
    // means the folder shows none.
    if (next < rows.size() && rows[next].depth > row.depth) {
        return {.kind = TreeRowStep::Kind::Select, .row = next};
    }
    return {};
}

TreeRowStep collapse_or_parent(const std::vector<VisibleTreeRow>& rows,
                               std::optional<size_t> selected) {
    if (!selected || *selected >= rows.size()) return {};
    const VisibleTreeRow& row = rows[*selected];
    if (row.is_folder() && !row.collapsed) {
        return {.kind = TreeRowStep::Kind::Fold, .folder = row.path};
    }
    if (row.depth == 0) return {};
    // Searches upwards, nearest row first: with depths 0, 1, 2, 1, the last row skips depths 2 and
    // 1 and finds row 0. The index is tested before it is lowered, so the loop ends at 0 without
    // wrapping.
    for (size_t i = *selected; i-- > 0;) {
        if (rows[i].is_folder() && rows[i].depth + 1 == row.depth) {
            return {.kind = TreeRowStep::Kind::Select, .row = i};
        }
    }
    return {};
}

}  // namespace ombrix::app
