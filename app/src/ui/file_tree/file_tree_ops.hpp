#pragma once

// Operations of the file explorer: its rows, folds, filter, bookmarks,
// keyboard steps and the commands that hand a path to the desktop.

#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/ui/app.hpp"
#include "file_tree/tree_rows.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
struct FileTreeState;

// ---- rows ----

// The filter the tree applies: the filter input's text trimmed and
// lower-cased while the filter bar is shown, else empty.
std::string tree_filter_text(const AppWindow& w, const ui::App& app);

// The visible rows for `filter` (trimmed and lower-cased), reused from the
// cache while the tree generation, the filter and the sort flag are those
// it was built for. Operations that change folds or encryption drop the
// cache themselves.
TreeRows visible_tree_rows(AppWindow& w, std::string_view filter);

// After the entry `from` became `to` in the vault's tree (the folds already
// following it): the cached rows follow it too, changing only the rows the
// move changes, or are dropped when they cannot.
void follow_move_in_visible_rows(AppWindow& w, const std::filesystem::path& from,
                                 const std::filesystem::path& to);

// The row of `rows` the selection is on: the row of the selected path, none
// when that path is not among them; the selected row when no path is kept.
std::optional<size_t> selected_tree_index(const FileTreeState& tree, const TreeRows& rows);

// Selects row `index` of `rows` (its path too).
void select_tree_row(FileTreeState& tree, const TreeRows& rows, size_t index);

// ---- folds, filter, bookmarks ----

// Folds or unfolds one folder.
void toggle_folder(AppWindow& w, const std::filesystem::path& folder, ui::Context<AppWindow>& cx);

// Folds every folder, or unfolds all when every folder is already folded
// (or there is none); says which in the status bar.
void toggle_collapse_all_folders(AppWindow& w, ui::Context<AppWindow>& cx);

// Shows or hides the filter bar. Hiding empties it; showing focuses it when
// a window is given.
void toggle_file_tree_filter(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Adds the path to the bookmarks, or removes it when it is there; closes
// the context menu and saves the vault state.
void toggle_bookmark(AppWindow& w, const std::filesystem::path& path, ui::Context<AppWindow>& cx);

// Unfolds every folder between the vault root and the open file, shows the
// left sidebar, then selects the open file's row and scrolls to it (when
// the filter shows it).
void reveal_active_file_in_tree(AppWindow& w, ui::Context<AppWindow>& cx);
// The same for any file of the vault (the tab menu's reveal row).
void reveal_file_in_tree(AppWindow& w, const std::filesystem::path& path,
                         ui::Context<AppWindow>& cx);

// ---- keyboard (Down, Up, Enter, Right, Left) over the rows as last built ----

void select_next_tree_row(AppWindow& w, ui::Context<AppWindow>& cx);
void select_prev_tree_row(AppWindow& w, ui::Context<AppWindow>& cx);
void activate_selected_tree_row(AppWindow& w, ui::Context<AppWindow>& cx);
void expand_or_descend_tree_row(AppWindow& w, ui::Context<AppWindow>& cx);
void collapse_or_parent_tree_row(AppWindow& w, ui::Context<AppWindow>& cx);
// Runs the step of "up", "down", "left", "right" or "enter"; false for
// any other key.
bool handle_tree_key(AppWindow& w, std::string_view key, ui::Context<AppWindow>& cx);

// ---- the desktop ----

// Shows the entry selected in the file manager (or opens its folder).
// A failure to start the file manager goes to the log.
void reveal_in_finder(const std::filesystem::path& path);
// Opens the file with the user's default program (xdg-open), not waiting.
void open_system_default(const std::filesystem::path& path);
// Puts the path on the clipboard, relative to the vault root when asked
// (the whole path when outside it); closes the context menu.
enum class PathForm : uint8_t { Relative, Absolute };
void copy_path(AppWindow& w, const std::filesystem::path& path, PathForm form,
               ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
