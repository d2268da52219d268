/*
 * Turns the vault tree into the rows the explorer shows and applies folding, filtering, selection,
 * bookmarks and desktop commands to the window's shared tree state. Rows come from a cache keyed
 * by vault root, tree generation, filter and sort order. The folds are not in that key, so code
 * that changes them must invalidate the cache before rows are looked up again. The selection is
 * held as an index plus a path, and the path wins when rows shift. Keyboard commands therefore
 * fetch the current rows first, which realigns the selection, and only then work out and apply
 * their step.
 */
#include "ui/file_tree/file_tree_ops.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/platform_app/desktop.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/vault_paths.hpp"
#include "file_tree/tree_helpers.hpp"
#include "file_tree/tree_row_patch.hpp"

namespace ombrix::app {

// ---- rows ----

std::string tree_filter_text(const AppWindow& w, const ui::App& app) {
    // A hidden filter box counts as no filter, whatever its editor still holds.
    if (!w.tree->show_tree_filter) return {};
    // Trimmed and lower-cased, so " Note " and "note" give the same cache key and the same rows.
    return core::to_lower(core::trim(w.editor_text(w.tree->tree_filter_input, app)));
}

namespace {

// Holds the row inputs that are compared on lookup. A new tree generation, filter or sort order
// misses the cache by itself; a changed fold does not and needs an explicit invalidate().
TreeRowsKey tree_rows_key(const AppWindow& w, std::string_view filter) {
    return {
        .root = w.vault.root(),
        .generation = w.vault.tree_generation(),
        .filter = std::string(filter),
        .descending = w.tree->file_tree_sort_desc,
    };
}

// The encrypted files, when there are any, for the rows' input.
std::optional<vault::PathSet> encrypted_for_rows(const AppWindow& w) {
    // None here becomes a null pointer in the rows' input, so a vault without encrypted files
    // skips fetching the set.
    if (w.vault.encrypted_count() == 0) return std::nullopt;
    return w.vault.encrypted_files();
}

}  // namespace

// Returns the cached rows when the key still matches, otherwise builds and stores them. The filter
// should come from tree_filter_text, since it is used here as given.
TreeRows visible_tree_rows(AppWindow& w, std::string_view filter) {
    TreeRowsKey key = tree_rows_key(w, filter);
    if (TreeRows cached = w.tree->tree_rows_cache.lookup(key)) return cached;
    // Kept in a local because the build below receives a pointer into it; it has to outlive that
    // call.
    const std::optional<vault::PathSet> encrypted = encrypted_for_rows(w);
    TreeRows rows = build_visible_tree_rows({
        .root = w.vault.tree(),
        .collapsed_folders = w.tree->collapsed_folders,
        .encrypted = encrypted ? &*encrypted : nullptr,
        .filter = filter,
        .descending = w.tree->file_tree_sort_desc,
    });
    w.tree->tree_rows_cache.store(std::move(key), rows);
    return rows;
}

// Hands the cache the key and inputs of the tree as it is after the move, so the vault must
// already show the entry at `to` when this runs.
void follow_move_in_visible_rows(AppWindow& w, const fs::path& from, const fs::path& to) {
    TreeRowCache& cache = w.tree->tree_rows_cache;
    // The filter of the last rows: a patch is only made for rows without one.
    TreeRowsKey key = tree_rows_key(w, cache.last_key().filter);
    const std::optional<vault::PathSet> encrypted = encrypted_for_rows(w);
    follow_move_in_tree_rows(cache, std::move(key),
                             {
                                 .root = w.vault.tree(),
                                 .collapsed_folders = w.tree->collapsed_folders,
                                 .encrypted = encrypted ? &*encrypted : nullptr,
                                 .descending = w.tree->file_tree_sort_desc,
                             },
                             from, to);
}

// ---- folds, filter, bookmarks ----

void toggle_folder(AppWindow& w, const fs::path& folder, ui::Context<AppWindow>& cx) {
    auto& folded = w.tree->collapsed_folders;
    // erase returns how many entries it removed: 1 means the folder was folded and is now open, 0
    // means it was open and gets folded.
    if (!folded.erase(folder)) folded.insert(folder);
    w.tree->tree_rows_cache.invalidate();
    cx.notify();
}

// Folds everything if at least one folder is open, and unfolds everything otherwise. With three
// folders of which two are folded, the first call folds the third and the next call opens all
// three. The walk starts at the root's children, so the root itself is not collected.
void toggle_collapse_all_folders(AppWindow& w, ui::Context<AppWindow>& cx) {
    std::vector<fs::path> folders;
    for (const auto& child : w.vault.tree().children) collect_all_folder_paths(child, folders);
    auto& folded = w.tree->collapsed_folders;
    bool any_open = std::any_of(folders.begin(), folders.end(),
                                [&](const fs::path& f) { return !folded.contains(f); });
    if (!folders.empty() && any_open) {
        folded.insert(folders.begin(), folders.end());
        set_status(w, PackText{.key = "status.folders_collapsed"});
    } else {
        // Clearing the whole set also drops folds of folders that are no longer in the tree.
        folded.clear();
        set_status(w, PackText{.key = "status.folders_expanded"});
    }
    w.tree->tree_rows_cache.invalidate();
    cx.notify();
}

// Hiding the filter also empties its text, so it opens blank the next time. The row cache needs no
// invalidate here because the filter text is part of its key.
void toggle_file_tree_filter(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    FileTreeState& t = *w.tree;
    t.show_tree_filter = !t.show_tree_filter;
    if (!t.show_tree_filter) {
        w.update_editor(t.tree_filter_input, cx.app(),
                        [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    } else if (window) {
        t.tree_filter_input.focus.focus(*window);
    }
    cx.notify();
}

void toggle_bookmark(AppWindow& w, const fs::path& path, ui::Context<AppWindow>& cx) {
    auto& marks = w.tree->bookmarks;
    if (auto it = std::find(marks.begin(), marks.end(), path); it != marks.end()) {
        marks.erase(it);
    } else {
        // New bookmarks go to the end, so the list keeps the order in which they were added.
        marks.push_back(path);
    }
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
    persist_app_state(w);
    cx.notify();
}

void reveal_active_file_in_tree(AppWindow& w, ui::Context<AppWindow>& cx) {
    reveal_file_in_tree(w, w.doc->path, cx);
}

// Unfolds every folder above the file, then selects its row and centres it. If an active filter
// leaves the file out of the rows, the folders stay unfolded but the selection and status do not
// change.
void reveal_file_in_tree(AppWindow& w, const fs::path& current, ui::Context<AppWindow>& cx) {
    if (current.empty()) return;
    w.chrome->left_sidebar_open = true;
    const fs::path& root = w.vault.root();
    // Climbs from the file's folder to the vault root: for /v/a/b/n.md under /v it unfolds /v/a/b,
    // /v/a and /v, then stops. The other two conditions end the climb for a path outside the
    // vault, where parent_path() of "/" is "/" again and would loop forever.
    for (fs::path folder = current.parent_path();; folder = folder.parent_path()) {
        w.tree->collapsed_folders.erase(folder);
        if (same_path(folder, root) || !folder.has_relative_path() ||
            folder == folder.parent_path()) {
            break;
        }
    }
    // Must come before the lookup below, or the cached rows could still lack the folders just
    // unfolded.
    w.tree->tree_rows_cache.invalidate();
    TreeRows rows = visible_tree_rows(w, tree_filter_text(w, cx.app()));
    for (size_t i = 0; i < rows->size(); ++i) {
        if ((*rows)[i].path == current) {
            select_tree_row(*w.tree, rows, i);
            w.tree->tree_scroll.scroll_to_item(i, ui::ScrollStrategy::Center);
            std::string name =
                same_path(current, w.doc->path) ? w.doc->title : current.filename().string();
            set_status(w, LocalText{fmt::format("📍 已在文件树中定位: {}", name),
                                    fmt::format("📍 Revealed in the file tree: {}", name)});
            break;
        }
    }
    cx.notify();
}

// Finds the selected path in the given rows and falls back to the stored index only when no path
// is set. A selected path that is not among the rows gives none, rather than whichever entry now
// occupies its old index.
std::optional<size_t> selected_tree_index(const FileTreeState& tree, const TreeRows& rows) {
    if (!tree.selected_tree_path) return tree.selected_tree_row;
    if (!rows) return std::nullopt;
    for (size_t i = 0; i < rows->size(); ++i) {
        if ((*rows)[i].path == *tree.selected_tree_path) return i;
    }
    return std::nullopt;
}

void select_tree_row(FileTreeState& tree, const TreeRows& rows, size_t index) {
    tree.selected_tree_row = index;
    // Reset first, so an index outside the rows does not keep the previous row's path.
    tree.selected_tree_path.reset();
    if (rows && index < rows->size()) tree.selected_tree_path = (*rows)[index].path;
}

// ---- keyboard ----

namespace {

// The rows the list shows now, rebuilt when a fold or a file change dropped
// them since the last frame (two keys can arrive between frames).
TreeRows current_rows(AppWindow& w, ui::Context<AppWindow>& cx) {
    TreeRows rows = visible_tree_rows(w, tree_filter_text(w, cx.app()));
    // The selection follows its file to the row it is on now.
    w.tree->selected_tree_row = selected_tree_index(*w.tree, rows);
    // The selected entry is not visible any more, so its path is dropped too; otherwise the
    // selection would jump back once the entry reappeared.
    if (!w.tree->selected_tree_row) w.tree->selected_tree_path.reset();
    return rows;
}

void select_row(AppWindow& w, const TreeRows& rows, size_t row, ui::ScrollStrategy placement,
                ui::Context<AppWindow>& cx) {
    select_tree_row(*w.tree, rows, row);
    w.tree->tree_scroll.scroll_to_item(row, placement);
    cx.notify();
}

// Carries out a step that was computed from these same rows. Folding and unfolding change which
// rows exist, so they go on to the invalidate at the end; selecting leaves the rows valid and
// returns early.
void apply_step(AppWindow& w, const TreeRows& rows, const TreeRowStep& step,
                ui::ScrollStrategy placement, ui::Context<AppWindow>& cx) {
    switch (step.kind) {
        case TreeRowStep::Kind::Nothing:
            return;
        case TreeRowStep::Kind::Unfold:
            w.tree->collapsed_folders.erase(step.folder);
            break;
        case TreeRowStep::Kind::Fold:
            w.tree->collapsed_folders.insert(step.folder);
            break;
        case TreeRowStep::Kind::Select:
            select_row(w, rows, step.row, placement, cx);
            return;
    }
    w.tree->tree_rows_cache.invalidate();
    cx.notify();
}

}  // namespace

void select_next_tree_row(AppWindow& w, ui::Context<AppWindow>& cx) {
    TreeRows rows = current_rows(w, cx);
    if (!rows) return;
    if (auto next = next_tree_row(rows->size(), w.tree->selected_tree_row)) {
        // Placement follows the direction of travel: moving down asks for the bottom edge, moving
        // up for the top.
        select_row(w, rows, *next, ui::ScrollStrategy::Bottom, cx);
    }
}

void select_prev_tree_row(AppWindow& w, ui::Context<AppWindow>& cx) {
    TreeRows rows = current_rows(w, cx);
    if (!rows) return;
    if (auto prev = prev_tree_row(rows->size(), w.tree->selected_tree_row)) {
        select_row(w, rows, *prev, ui::ScrollStrategy::Top, cx);
    }
}

void activate_selected_tree_row(AppWindow& w, ui::Context<AppWindow>& cx) {
    TreeRows rows = current_rows(w, cx);
    auto s = w.tree->selected_tree_row;
    // The index is checked against the size because a selection without a path keeps its stored
    // index unverified.
    if (!rows || !s || *s >= rows->size()) return;
    const VisibleTreeRow& row = (*rows)[*s];
    if (row.is_folder()) {
        toggle_folder(w, row.path, cx);
    } else {
        open_file_by_path_internal(w, row.path, row.node_type, cx);
    }
}

void expand_or_descend_tree_row(AppWindow& w, ui::Context<AppWindow>& cx) {
    TreeRows rows = current_rows(w, cx);
    if (!rows) return;
    // The selection is read after current_rows has realigned it, so the index passed here belongs
    // to these rows.
    apply_step(w, rows, expand_or_descend(*rows, w.tree->selected_tree_row),
               ui::ScrollStrategy::Bottom, cx);
}

void collapse_or_parent_tree_row(AppWindow& w, ui::Context<AppWindow>& cx) {
    TreeRows rows = current_rows(w, cx);
    if (!rows) return;
    apply_step(w, rows, collapse_or_parent(*rows, w.tree->selected_tree_row),
               ui::ScrollStrategy::Top, cx);
}

// True means the key belongs to the tree, even if nothing moved, such as when no next row was
// found. False leaves the key to the caller.
bool handle_tree_key(AppWindow& w, std::string_view key, ui::Context<AppWindow>& cx) {
    if (key == "down") {
        select_next_tree_row(w, cx);
    } else if (key == "up") {
        select_prev_tree_row(w, cx);
    } else if (key == "right") {
        expand_or_descend_tree_row(w, cx);
    } else if (key == "left") {
        collapse_or_parent_tree_row(w, cx);
    } else if (key == "enter") {
        activate_selected_tree_row(w, cx);
    } else {
        return false;
    }
    return true;
}

// ---- the desktop ----

void reveal_in_finder(const fs::path& path) {
    // A failure is only logged; the window's status bar is not touched.
    if (auto shown = platform_app::reveal_in_file_manager(path.string()); !shown) {
        spdlog::warn("Could not show {} in the file manager: {}", path.string(),
                     shown.error().full_message());
    }
}

void open_system_default(const fs::path& path) {
    if (auto opened = platform_app::open_path(path.string()); !opened) {
        spdlog::warn("Could not open {} with its program: {}", path.string(),
                     opened.error().full_message());
    }
}

void copy_path(AppWindow& w, const fs::path& path, PathForm form, ui::Context<AppWindow>& cx) {
    fs::path shown = path;
    if (form == PathForm::Relative) {
        // A path that does not lie under the vault root has no relative form, so the full path
        // stays in place.
        if (auto rel = core::strip_path_prefix(path, w.vault.root())) shown = *rel;
    }
    // File names may contain bytes that are not valid UTF-8, so the text is converted before it
    // reaches the clipboard.
    if (copy_to_clipboard(w, core::to_valid_utf8(shown.native()), cx)) {
        set_status(w, form == PathForm::Relative
                          ? LocalText{"已复制相对路径", "Copied relative path"}
                          : LocalText{"已复制绝对路径", "Copied absolute path"});
    }
    // The context menu closes whether or not the copy succeeded.
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
    cx.notify();
}

}  // namespace ombrix::app
