#pragma once

// Keeping the file explorer's rows in step with a rename or a move of one
// entry without building them all again: only the rows that change are
// made, and the others stay where they are.

#include <filesystem>
#include <vector>

#include "file_tree/tree_rows.hpp"

namespace ombrix::app {

// After the entry at `from` became `to` (its node, and everything under
// it, moved in `after.root`), patches `rows` so that they equal what
// `build_visible_tree_rows(after)` gives. `rows` must have been built
// without a filter, in the same order, from the tree just before the move
// and with the same folds, except that the entry's folds moved along with
// it and its new folder may have unfolded since. Made anew: the rows of the
// entry and its visible descendants, and of a new folder that unfolded;
// changed: the child counts of its old and new folder.
// False, leaving `rows` unchanged, when `after` has a filter or the rows do
// not match the tree around either end of the move; the caller then builds
// them again.
bool patch_tree_rows_after_move(std::vector<VisibleTreeRow>& rows, const TreeRowsInput& after,
                                const std::filesystem::path& from, const std::filesystem::path& to);

// The cache after such a move, the tree now being the one `key` names: its
// last rows are patched and kept under `key` when they were built without
// a filter, in the same vault and order, from the tree one generation
// before (or from this one, when the move did not change it); otherwise,
// or when they cannot be patched, they are dropped and the next request
// builds them again. Rows that nobody else holds are changed in place,
// without a copy.
void follow_move_in_tree_rows(TreeRowCache& cache, TreeRowsKey key, const TreeRowsInput& after,
                              const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ombrix::app
