#pragma once

// The left file-explorer sidebar: folds, sort, filter, selection, context
// menu and bookmarks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"
#include "file_tree/tree_rows.hpp"

namespace ombrix::app {

struct Overlay;
struct LinkRewriteJob;

// The file-tree context menu: the entry it was opened on and where.
struct TreeContextMenuState {
    std::filesystem::path target;
    float x = 0;
    float y = 0;
    // New entries go inside the target (a folder), else beside it.
    bool target_is_folder = false;
    // Opened for the vault root (new-item button, bare tree area): the short menu.
    bool root_menu = false;
    // The window's size when it opened; the menu stays inside it.
    float viewport_width = 0;
    float viewport_height = 0;
    friend bool operator==(const TreeContextMenuState&, const TreeContextMenuState&) = default;
};

struct FileTreeState {
    // Bookmarked files and folders (absolute).
    std::vector<std::filesystem::path> bookmarks;
    std::set<std::filesystem::path> collapsed_folders;
    // Sorted Z to A.
    bool file_tree_sort_desc = false;
    bool show_tree_filter = false;
    std::optional<size_t> selected_tree_row;
    // The file or folder of the selected row: when the rows change under
    // it (a fold, a new file, the filter) the selection stays on it, or
    // goes when it is no longer shown.
    std::optional<std::filesystem::path> selected_tree_path;
    std::optional<std::filesystem::path> tree_context_target;
    std::optional<TreeContextMenuState> tree_context_menu;
    // Number used in the name of the next new note.
    uint64_t new_note_counter = 1;
    EditorInput tree_filter_input;
    ui::ScrollHandle tree_scroll;
    // The flattened rows as last built, by tree generation, filter and sort.
    TreeRowCache tree_rows_cache;
    // The links of a renamed or moved entry being rewritten in the
    // background, until they are written and applied.
    std::shared_ptr<LinkRewriteJob> link_rewrite;
};

// Where the context menu sits: its left and top edges and its maximum
// height (taller content scrolls). It keeps 8-12 px inside the window and
// opens upwards in the lower part of the window or when it would not fit.
struct ContextMenuPlacement {
    float left = 0;
    float top = 0;
    float max_height = 0;
    friend bool operator==(const ContextMenuPlacement&, const ContextMenuPlacement&) = default;
};
ContextMenuPlacement place_context_menu(const TreeContextMenuState& menu);

// The context menu's entry in the overlay table.
Overlay tree_context_menu_overlay();

}  // namespace ombrix::app
