#include "file_tree/tree_row_patch.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "file_tree/tree_helpers.hpp"

namespace ombrix::app {

namespace tree_row_patch_detail {

namespace fs = std::filesystem;
using Node = vault::FileTreeNode;
using Rows = std::vector<VisibleTreeRow>;

const Node* child_named(const Node& folder, const std::string& name) {
    auto found = std::ranges::find_if(folder.children,
                                      [&](const Node& child) { return child.name == name; });
    return found == folder.children.end() ? nullptr : &*found;
}

// The node named by the first `count` parts; the root for none.
const Node* node_at(const Node& root, const std::vector<std::string>& parts, size_t count) {
    const Node* node = &root;
    for (size_t k = 0; k < count && node; ++k) node = child_named(*node, parts[k]);
    return node;
}

// One past the last row below row `row`.
size_t block_end(const Rows& rows, size_t row) {
    size_t end = row + 1;
    while (end < rows.size() && rows[end].depth > rows[row].depth) ++end;
    return end;
}

// The rows of the first `count` parts, each below the one before, as far
// as the rows show them (a folded folder's row ends the walk).
std::vector<size_t> visible_chain(const Rows& rows, const std::vector<std::string>& parts,
                                  size_t count) {
    std::vector<size_t> chain;
    size_t begin = 0;
    size_t end = rows.size();
    for (size_t depth = 0; depth < count; ++depth) {
        size_t i = begin;
        while (i < end && (rows[i].depth != depth || *rows[i].name != parts[depth])) ++i;
        if (i == end) break;
        chain.push_back(i);
        begin = i + 1;
        end = block_end(rows, i);
    }
    return chain;
}

// Where the moved node's rows go among the rows [begin, end) of its new
// folder, whose children `order` gives in display order: the row of the
// sibling it now comes before, or `end`. The rows of [gone_begin, gone_end)
// are left out, being those it had before. None when the rows of the other
// children are not those of `order`.
std::optional<size_t> insertion_row(const Rows& rows, size_t begin, size_t end, size_t depth,
                                    const std::vector<const Node*>& order, const Node* moved,
                                    size_t gone_begin, size_t gone_end) {
    std::optional<size_t> at;
    size_t next = 0;
    for (size_t i = begin; i < end; ++i) {
        if ((i >= gone_begin && i < gone_end) || rows[i].depth != depth) continue;
        if (next < order.size() && order[next] == moved) {
            at = i;
            ++next;
        }
        if (next == order.size() || *rows[i].name != order[next]->name ||
            rows[i].is_folder() != order[next]->is_folder()) {
            return std::nullopt;
        }
        ++next;
    }
    if (next < order.size() && order[next] == moved) {
        at = end;
        ++next;
    }
    if (next != order.size()) return std::nullopt;
    return at;
}

// Rows [begin, end) give way to `made`.
struct Splice {
    size_t begin = 0;
    size_t end = 0;
    Rows made;
};

struct Recount {
    size_t row = 0;
    size_t child_count = 0;
};

void apply_splice(Rows& rows, Splice& splice) {
    const size_t old_size = splice.end - splice.begin;
    const size_t common = std::min(old_size, splice.made.size());
    auto made = splice.made.begin();
    std::move(made, made + static_cast<ptrdiff_t>(common),
              rows.begin() + static_cast<ptrdiff_t>(splice.begin));
    const auto tail = rows.begin() + static_cast<ptrdiff_t>(splice.begin + common);
    if (splice.made.size() > old_size) {
        rows.insert(tail, std::make_move_iterator(made + static_cast<ptrdiff_t>(common)),
                    std::make_move_iterator(splice.made.end()));
    } else {
        rows.erase(tail, rows.begin() + static_cast<ptrdiff_t>(splice.end));
    }
}

// Applies the splices (sorted, not overlapping) with as few row moves as
// it can: an entry whose rows only change place (same count) is rotated
// there across the rows between.
void apply_splices(Rows& rows, std::vector<Splice>& splices) {
    if (splices.size() == 2) {
        Splice& a = splices[0];
        Splice& b = splices[1];
        const bool a_gone = a.made.empty() && b.begin == b.end && b.made.size() == a.end - a.begin;
        const bool b_gone = b.made.empty() && a.begin == a.end && a.made.size() == b.end - b.begin;
        if (a_gone || b_gone) {
            const auto first = rows.begin();
            const auto at = [&](size_t i) { return first + static_cast<ptrdiff_t>(i); };
            if (a_gone) {
                // [a.begin, a.end) goes to just before b.begin.
                std::move(b.made.begin(), b.made.end(), at(a.begin));
                std::rotate(at(a.begin), at(a.end), at(b.begin));
            } else {
                // [b.begin, b.end) goes to a.begin.
                std::move(a.made.begin(), a.made.end(), at(b.begin));
                std::rotate(at(a.begin), at(b.begin), at(b.end));
            }
            return;
        }
    }
    for (auto it = splices.rbegin(); it != splices.rend(); ++it) apply_splice(rows, *it);
}

}  // namespace tree_row_patch_detail

bool patch_tree_rows_after_move(std::vector<VisibleTreeRow>& rows, const TreeRowsInput& after,
                                const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    using namespace tree_row_patch_detail;
    if (!after.filter.empty()) return false;
    const Node& root = after.root;
    const auto from_parts = vault::file_tree::components_under(root.path, from);
    const auto to_parts = vault::file_tree::components_under(root.path, to);
    if (!from_parts || !to_parts) return false;
    const size_t from_depth = from_parts->size() - 1;
    const size_t to_depth = to_parts->size() - 1;

    std::vector<Splice> splices;
    std::vector<Recount> recounts;

    // Where the entry was: its rows go, unless a folded folder hid them, and
    // its folder counts its children again.
    const std::vector<size_t> from_chain = visible_chain(rows, *from_parts, from_parts->size());
    size_t gone_begin = 0;
    size_t gone_end = 0;
    if (from_chain.size() == from_parts->size()) {
        gone_begin = from_chain.back();
        gone_end = block_end(rows, gone_begin);
    } else if (from_chain.empty() || !rows[from_chain.back()].collapsed) {
        return false;
    }
    if (from_depth > 0 && from_chain.size() >= from_depth) {
        const Node* old_folder = node_at(root, *from_parts, from_depth);
        if (!old_folder) return false;
        recounts.push_back({from_chain[from_depth - 1], old_folder->children.size()});
    }

    // Where it is now. A name that hides it takes it out of the tree.
    const Node* new_folder = node_at(root, *to_parts, to_depth);
    if (!new_folder || !new_folder->is_folder()) return false;
    const Node* moved = child_named(*new_folder, to_parts->back());
    if (!moved && to_parts->back().front() != '.') return false;
    const std::vector<size_t> to_chain = visible_chain(rows, *to_parts, to_depth);
    // The folders above it keep their folds; only the new folder itself may
    // have unfolded.
    for (size_t k = 0; k < to_chain.size(); ++k) {
        const VisibleTreeRow& row = rows[to_chain[k]];
        if (!row.is_folder()) return false;
        const bool folded = after.collapsed_folders.contains(row.path);
        if (row.collapsed != folded && !(k + 1 == to_depth && row.collapsed)) return false;
    }
    if (to_chain.size() < to_depth) {
        // Hidden under a folded folder.
        if (to_chain.empty() || !rows[to_chain.back()].collapsed) return false;
    } else {
        size_t begin = 0;
        size_t end = rows.size();
        bool shown = true;
        if (to_depth > 0) {
            const size_t folder_row = to_chain.back();
            const bool folded = rows[folder_row].collapsed;
            if (folded && !after.collapsed_folders.contains(rows[folder_row].path)) {
                // It unfolded: its rows are made again with everything in it.
                Splice unfolded{folder_row, folder_row + 1, {}};
                append_visible_subtree_rows(after, *new_folder, static_cast<uint32_t>(to_depth - 1),
                                            unfolded.made);
                splices.push_back(std::move(unfolded));
                shown = false;
            } else {
                recounts.push_back({folder_row, new_folder->children.size()});
                shown = !folded;
                begin = folder_row + 1;
                end = block_end(rows, folder_row);
            }
        }
        if (shown && moved) {
            const auto order =
                sorted_filtered_tree_nodes(new_folder->children, {}, after.descending);
            auto at = insertion_row(rows, begin, end, to_depth, order, moved, gone_begin, gone_end);
            if (!at) return false;
            Splice inserted{*at, *at, {}};
            append_visible_subtree_rows(after, *moved, static_cast<uint32_t>(to_depth),
                                        inserted.made);
            splices.push_back(std::move(inserted));
        }
    }
    if (gone_end > gone_begin) splices.push_back({gone_begin, gone_end, {}});

    // Nothing has changed so far; now the rows do.
    for (const Recount& recount : recounts) {
        const bool remade = std::ranges::any_of(splices, [&](const Splice& s) {
            return recount.row >= s.begin && recount.row < s.end && !s.made.empty();
        });
        if (!remade) rows[recount.row].child_count = recount.child_count;
    }
    std::ranges::sort(splices, [](const Splice& a, const Splice& b) {
        return std::pair(a.begin, a.end) < std::pair(b.begin, b.end);
    });
    apply_splices(rows, splices);
    return true;
}

void follow_move_in_tree_rows(TreeRowCache& cache, TreeRowsKey key, const TreeRowsInput& after,
                              const std::filesystem::path& from, const std::filesystem::path& to) {
    TreeRows last = cache.last();
    const TreeRowsKey& built = cache.last_key();
    const bool one_step =
        key.generation >= built.generation && key.generation - built.generation <= 1;
    const bool patchable = last && built.root == key.root && built.filter.empty() &&
                           key.filter.empty() && built.descending == key.descending && one_step;
    cache.invalidate();
    if (!patchable) return;
    // The cache made the rows and gave them out as read-only: while no one
    // else holds them they can change in place.
    std::shared_ptr<std::vector<VisibleTreeRow>> rows;
    if (last.use_count() == 1) {
        rows = std::const_pointer_cast<std::vector<VisibleTreeRow>>(std::move(last));
    } else {
        rows = std::make_shared<std::vector<VisibleTreeRow>>(*last);
    }
    if (!patch_tree_rows_after_move(*rows, after, from, to)) return;
    cache.store(std::move(key), std::move(rows));
}

}  // namespace ombrix::app
