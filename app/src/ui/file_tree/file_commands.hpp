#pragma once

// The file commands of the explorer: creating notes, folders and daily
// notes; renaming, moving, deleting to the trash and restoring; and keeping
// the window's paths (open document, editor sessions, tabs, bookmarks,
// history, folds) pointing at the entries after they moved.

#include <filesystem>
#include <optional>
#include <string>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// ---- creating ----

// Creates "未命名笔记 N.md" (the next free name) in the folder (the vault
// root when none) with the starter text, unfolds the folder and opens the
// note for editing (focusing the editor when a window is given). A failed
// write is shown in the status bar; the counter is used up either way.
void create_new_note_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                        ui::Window* window, ui::Context<AppWindow>& cx);

// Creates "新建文件夹" (the next free name) in the folder and opens the
// rename dialog on it. The vault's error when it cannot be made.
core::VoidResult create_folder_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                                  ui::Context<AppWindow>& cx);

// Copies the file beside itself ("{stem} 副本", the next free name) and
// opens the copy. The open note's unsaved edits are saved first, so the copy
// holds them; no copy when that save fails. The vault's error when it cannot
// be copied.
core::VoidResult duplicate_target(AppWindow& w, const std::filesystem::path& path,
                                  ui::Context<AppWindow>& cx);

// Opens the daily note of `date` ("YYYY-MM-DD") in "Daily", writing its
// template first when the file does not exist yet.
void open_daily_note_for_date(AppWindow& w, const std::string& date, ui::Window* window,
                              ui::Context<AppWindow>& cx);
// The daily note of today (w.env.now(); "Today" when the clock fails).
void open_today_daily_note(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Reads the open note again from disk into the document and the editor
// (front matter, body, parse; no undo step). A failed read keeps it.
void reload_open_note(AppWindow& w, ui::Context<AppWindow>& cx);

// ---- renaming, moving, deleting ----

// Opens the rename dialog on the entry with its whole name selected.
void start_rename(AppWindow& w, const std::filesystem::path& path, ui::Window* window,
                  ui::Context<AppWindow>& cx);

// Renames the dialog's entry to the typed name (line breaks removed,
// trimmed; exactly as typed, no extension added). Saves the open note's
// edits first; rewrites the wiki-links into the entry ("已重命名并同步 N 处
// 双链"): to a note that stays a note, to an attachment, and to every file
// under a folder (a link by path gets the new path); rebinds every path
// under the entry. The dialog always closes; a refusal is shown as
// "重命名失败: {error}" / "Rename failed: {error}".
void confirm_rename(AppWindow& w, ui::Context<AppWindow>& cx);

// Moves the move dialog's entry into `destination`; "移动完成", or
// "移动失败: {error}" / "Move failed: {error}". The dialog always closes.
void confirm_move(AppWindow& w, const std::filesystem::path& destination,
                  ui::Context<AppWindow>& cx);

// A file goes to the trash at once; a folder asks first (the delete
// confirmation opens).
void delete_target(AppWindow& w, const std::filesystem::path& path, ui::Context<AppWindow>& cx);

// Moves the entry into ".trash", drops the window's references to it and,
// when it held the open document, opens the vault's first note without
// writing the deleted one back. "已移入回收站 (.trash)", or
// "删除失败: {error}" / "Delete failed: {error}".
void execute_delete_path(AppWindow& w, const std::filesystem::path& path,
                         ui::Context<AppWindow>& cx);

// Restores a trash entry into the vault root ("已从回收站恢复: {}"), closes
// the trash dialog and opens it when it is a file. "恢复失败: {}" otherwise.
void restore_trash_entry(AppWindow& w, const std::filesystem::path& item,
                         ui::Context<AppWindow>& cx);

// Points every path of the window equal to `from` or under it (component
// by component) at the same place under `to`: the open document, editor
// sessions, tabs and pane snapshots, bookmarks, history, recent files and
// folds. Called once the vault's tree shows the entry at `to`: the tree's
// rows follow it, only those that change being made anew.
void rebind_entry_path(AppWindow& w, const std::filesystem::path& from,
                       const std::filesystem::path& to);

// `path` with the prefix `from` replaced by `to` (component-wise), or none
// when it does not lie at or under `from`.
std::optional<std::filesystem::path> rebased_path(const std::filesystem::path& path,
                                                  const std::filesystem::path& from,
                                                  const std::filesystem::path& to);

}  // namespace ombrix::app
