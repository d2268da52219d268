// File commands of the explorer.
//
// Sections: helpers · creating · renaming and moving · deleting and
// restoring · rebinding paths.

#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/rename_name.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "note_text/quick_capture_text.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/file_tree/link_rewrite_job.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/vault_session/vault_paths.hpp"
#include "ui/vault_session/graph_sync.hpp"

namespace ombrix::app {

// ---- helpers ----

namespace {

enum class FileCommand : uint8_t { Create, Rename, Move, Delete, Restore };

// "重命名失败: {error}" and its English form by the locale.
void report_failure(AppWindow& w, FileCommand command, const core::Error& error) {
    const char* zh = "";
    const char* en = "";
    switch (command) {
        case FileCommand::Create:
            zh = "创建失败", en = "Create failed";
            break;
        case FileCommand::Rename:
            zh = "重命名失败", en = "Rename failed";
            break;
        case FileCommand::Move:
            zh = "移动失败", en = "Move failed";
            break;
        case FileCommand::Delete:
            zh = "删除失败", en = "Delete failed";
            break;
        case FileCommand::Restore:
            zh = "恢复失败", en = "Restore failed";
            break;
    }
    // The log gets the English text with the full error in any locale; the status text carries the
    // shorter message in both languages.
    spdlog::warn("{}: {}", en, error.full_message());
    set_status(w, LocalText{fmt::format("{}: {}", zh, error.message()),
                            fmt::format("{}: {}", en, error.message())});
}

// The entry itself counts as lying under itself. An empty path lies under nothing, so a window
// without an open note is never affected.
bool lies_under(const fs::path& path, const fs::path& entry) {
    return !path.empty() && core::path_starts_with(path, entry);
}

// Commands call this themselves, so they work the same from the menu and from elsewhere.
void close_context_menu(AppWindow& w) {
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
}

// After the entry `from` became `to`: the link graph follows it.
void follow_moved_entry(AppWindow& w, const fs::path& from, const fs::path& to) {
    // The graph goes first, and the board is then synced with it.
    update_graph_for_move(w.graph, w.vault, from, to);
    sync_graph_board(w);
}

// The open note's unsaved edits are written before its file (or a folder
// above it) changes name or place, so nothing is lost and no later save
// writes to the old path. False when that save failed.
bool save_open_note_under(AppWindow& w, const fs::path& entry, ui::Context<AppWindow>& cx) {
    // True also when there is nothing to do: no unsaved edits, or a note that lies elsewhere.
    // Passing the open note's own path as `entry` asks for the save wherever it lies.
    if (!w.doc->note_dirty || !lies_under(w.doc->path, entry)) return true;
    return save_before_leaving(w, cx);
}

}  // namespace

// Takes the note from disk again and drops whatever the window held, unsaved edits included.
// Callers must be sure that the file is the version to keep.
void reload_open_note(AppWindow& w, ui::Context<AppWindow>& cx) {
    DocumentState& d = *w.doc;
    auto parts = w.vault.read_note_full(d.path);
    // When the file cannot be read, the open note stays exactly as it was.
    if (!parts) return;
    d.frontmatter = std::move(parts->frontmatter);
    d.frontmatter_block = std::move(parts->header);
    d.raw_text = std::move(parts->body);
    d.note_dirty = false;
    // The tree is built from `d.raw_text`, since the body has been moved out of `parts` by now.
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    w.update_editor(d.editor, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(d.raw_text, ecx); });
}

namespace {

// Padded with zeros, so 7 March 2024 gives "2024-03-07". The text becomes the daily note's file
// name, and the padding makes names sort by date.
std::string date_text(const core::LocalDateTime& t) {
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

}  // namespace

// ---- creating ----

void create_new_note_in(AppWindow& w, const std::optional<fs::path>& folder, ui::Window* window,
                        ui::Context<AppWindow>& cx) {
    const bool zh = prefers_chinese(w.appearance->locale);
    // The counter starts at 1 again after a restart: it counts on past the
    // names already taken, so that the file gets this name and the heading
    // names the file.
    const fs::path where = folder.value_or(w.vault.root());
    std::string name;
    // The vault is asked which name it would give; a different one means that this one is taken.
    // With "Untitled 1" and "Untitled 2" on disk the loop ends at "Untitled 3". The bound keeps it
    // finite; after the last try the creation below goes ahead with that name.
    for (int tries = 0; tries < 10000; ++tries) {
        name = fmt::format(fmt::runtime(zh ? "未命名笔记 {}" : "Untitled {}"),
                           w.tree->new_note_counter++);
        if (core::file_name_utf8(w.vault.unique_path(where, name, "md")) == name + ".md") break;
    }
    // The English body names the link syntax without writing an opening
    // "[[" that would swallow the first link typed below it.
    std::string body = fmt::format(
        fmt::runtime(zh ? "# {}\n\n开始撰写你的知识笔记...\n- [ ] 第一项待办\n- 支持 [[双链]] "
                          "链接到其它笔记\n"
                        : "# {}\n\nStart writing your note...\n- [ ] First task\n- Type two "
                          "square brackets to link to another note\n"),
        name);
    auto created = w.vault.create_file_with_ext(folder, name, "md", body);
    if (!created) {
        report_failure(w, FileCommand::Create, created.error());
        cx.notify();
        return;
    }
    // The folder is unfolded, or the new note would be hidden in the tree. The cached rows were
    // built before the file existed and must go too.
    if (folder) w.tree->collapsed_folders.erase(*folder);
    w.tree->tree_rows_cache.invalidate();
    const vault::VaultEvent made{vault::VaultEventKind::Created, *created};
    // The new note enters the graph as a list of one event, before it is opened.
    update_graph_for_events(w.graph, w.vault, {&made, 1});
    open_note(w, *created, cx);
    // Set after open_note, so the new note ends up in editing whatever mode opening leaves behind.
    w.doc->is_editing = true;
    if (window) w.doc->editor.focus.focus(*window);
    cx.notify();
}

core::VoidResult create_folder_in(AppWindow& w, const std::optional<fs::path>& folder,
                                  ui::Context<AppWindow>& cx) {
    const char* folder_name = prefers_chinese(w.appearance->locale) ? "新建文件夹" : "New Folder";
    auto created = w.vault.create_folder(folder, folder_name);
    if (!created) {
        report_failure(w, FileCommand::Create, created.error());
        cx.notify();
        return core::fail(created.error());
    }
    if (folder) w.tree->collapsed_folders.erase(*folder);
    w.tree->tree_rows_cache.invalidate();
    close_context_menu(w);
    // A new folder goes straight into renaming: the placeholder name stands in the input, and
    // confirm_rename does the rest.
    w.rename->rename_target = *created;
    // Taken from the path that was created, which may differ from the name asked for when that one
    // was in use.
    std::string name = core::file_name_utf8(*created).value_or(folder_name);
    w.update_editor(w.rename->rename_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(name, ecx); });
    cx.notify();
    return {};
}

core::VoidResult duplicate_target(AppWindow& w, const fs::path& path, ui::Context<AppWindow>& cx) {
    // The copy is of what the user sees: the open note's edits go to disk
    // first, and none is made when they cannot.
    if (!save_open_note_under(w, path, cx)) {
        core::Error why(core::ErrorKind::Io, "the open note could not be saved");
        report_failure(w, FileCommand::Create, why);
        cx.notify();
        return core::fail(std::move(why));
    }
    // The word that marks the copy's name follows the interface language.
    auto copied = w.vault.duplicate_file(path, pick_text(w.appearance->locale, "副本", "copy"));
    if (!copied) {
        report_failure(w, FileCommand::Create, copied.error());
        cx.notify();
        return core::fail(copied.error());
    }
    const vault::VaultEvent made{vault::VaultEventKind::Created, *copied};
    // The graph is told of the copy before it is opened. The copy need not be a note, so its kind
    // is worked out from its path for the opening.
    update_graph_for_events(w.graph, w.vault, {&made, 1});
    close_context_menu(w);
    w.tree->tree_rows_cache.invalidate();
    open_file_by_path_internal(w, *copied, vault::node_type_from_path(*copied), cx);
    return {};
}

void open_daily_note_for_date(AppWindow& w, const std::string& date, ui::Window* window,
                              ui::Context<AppWindow>& cx) {
    fs::path dir = w.vault.root() / "Daily";
    std::error_code ec;
    // A folder that already exists is no error here. When it cannot be made, the write below is
    // what reports the failure.
    fs::create_directories(dir, ec);
    fs::path path = dir / (date + ".md");
    // The template is written only when the day has no note yet, so a note already begun is left
    // untouched.
    if (!fs::exists(path, ec)) {
        std::string text = daily_note_template(date, prefers_chinese(w.appearance->locale));
        if (auto written = w.vault.write_note(path, text); !written) {
            report_failure(w, FileCommand::Create, written.error());
        }
        // The file was written by its path, so the tree is read again to show it.
        w.vault.refresh_tree();
    }
    w.tree->collapsed_folders.erase(dir);
    w.tree->tree_rows_cache.invalidate();
    open_note(w, path, cx);
    if (window) {
        // Only a call that comes with a window starts editing; without one there is nothing to
        // focus.
        w.doc->is_editing = true;
        w.doc->editor.focus.focus(*window);
    }
    cx.notify();
}

void open_today_daily_note(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    auto now = w.env.now();
    // When the clock cannot be read, the note is "Today.md".
    open_daily_note_for_date(w, now ? date_text(*now) : std::string("Today"), window, cx);
}

// ---- renaming and moving ----

void start_rename(AppWindow& w, const fs::path& path, ui::Window* window,
                  ui::Context<AppWindow>& cx) {
    std::string name = core::file_name_utf8(path).value_or("");
    // A file's name is offered without its extension, which the rename
    // keeps unless another one is typed.
    std::error_code ec;
    // A folder's whole name is selected, dots included: "v1.2" gives the range 0 to 4, since what
    // follows the dot is no extension.
    const size_t stem =
        fs::is_directory(path, ec) ? name.size() : vault::renamable_stem_length(name);
    close_context_menu(w);
    w.rename->rename_target = path;
    w.update_editor(w.rename->rename_input, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_content(name, ecx);
        e.select_all(ecx);
        // This must come last: select_all would widen the range to the extension again.
        e.selected_range = {0, stem};
    });
    if (window) w.rename->rename_input.focus.focus(*window);
    cx.notify();
}

void confirm_rename(AppWindow& w, ui::Context<AppWindow>& cx) {
    // The target is taken out at once, so every return below also ends the renaming, and a second
    // confirmation finds nothing to do. The redraw is asked for early for the same reason: it
    // covers all the returns.
    auto target = std::exchange(w.rename->rename_target, std::nullopt);
    if (!target) return;
    cx.notify();
    // A rewrite still running from an earlier command works with paths and texts that this one is
    // about to change, so it is finished first.
    finish_link_rewrite(w, cx);
    // Worked out for the old name, to be compared with the new one after the rename.
    vault::NodeType old_kind = vault::node_type_from_path(*target);

    std::string typed = w.editor_text(w.rename->rename_input, cx.app());
    // The input is a full text editor and can hold line breaks. They are removed, not turned into
    // spaces: "a", a break and "b" give "ab".
    std::erase(typed, '\n');
    std::erase(typed, '\r');
    std::string new_name(core::trim(typed));
    // A blank name counts as giving up, and no failure is reported.
    if (new_name.empty()) return;
    std::error_code ec;
    if (auto old_name = core::file_name_utf8(*target); old_name && !fs::is_directory(*target, ec)) {
        // Applied to files only, where the old extension may have to be added. A folder's name is
        // taken as typed.
        new_name = vault::name_for_rename(*old_name, new_name);
    }

    // Link rewriting reads the notes from disk: the open note's edits go
    // there first, wherever it lies.
    if (!save_open_note_under(w, w.doc->path, cx)) {
        report_failure(w, FileCommand::Rename,
                       core::Error(core::ErrorKind::Io, "the open note could not be saved"));
        return;
    }
    // Both tests come before anything on disk changes. The new path must stay inside the vault,
    // and the name must be a single plain one, so "../x" is refused. When both fail, the error
    // about the root is the one shown.
    if (auto inside = core::confine_to_root(w.vault.root(), target->parent_path() / new_name);
        !inside || !core::is_plain_file_name(new_name)) {
        report_failure(
            w, FileCommand::Rename,
            inside ? core::Error(core::ErrorKind::Invalid, "Invalid file name") : inside.error());
        return;
    }
    // Which file each link named before the rename.
    const std::shared_ptr<const vault::LinkResolver> before = w.vault.link_resolver();
    auto renamed = w.vault.rename_entry(*target, new_name);
    if (!renamed) {
        report_failure(w, FileCommand::Rename, renamed.error());
        return;
    }
    // A folder's links follow its files as a move's do; a note that stops
    // being a note keeps the links that named it.
    const bool markdown = old_kind == vault::NodeType::Markdown;
    // Stays empty when a note becomes another kind of file, as from "a.md" to "a.txt". The steps
    // below run all the same, with no links to rewrite. Other files, such as images, have their
    // links planned like a note's.
    vault::LinkRewrite links;
    if (old_kind == vault::NodeType::Folder) {
        links = vault::plan_links_on_move(w.vault, before, *target, *renamed);
    } else if (!markdown || vault::node_type_from_path(*renamed) == vault::NodeType::Markdown) {
        links = vault::plan_links_on_rename(w.vault, before, *target, *renamed);
    }
    // The open note, tabs and other kept paths go over to the new name before the links are
    // rewritten, so the rewrite finds the window already on the new paths. The state is saved
    // last, so it holds the new paths.
    rebind_entry_path(w, *target, *renamed);
    follow_moved_entry(w, *target, *renamed);
    start_link_rewrite(w, std::move(links), MovingCommand::Rename, cx);
    persist_app_state(w);
}

void confirm_move(AppWindow& w, const fs::path& destination, ui::Context<AppWindow>& cx) {
    // Taken out at once, as in confirm_rename: the dialog closes on failure too, and a second
    // confirmation does nothing.
    auto source = std::exchange(w.move_dialog->move_target, std::nullopt);
    if (!source) return;
    cx.notify();
    // As with a rename, an earlier rewrite must be done before the paths change again.
    finish_link_rewrite(w, cx);
    // Link rewriting reads the notes from disk: the open note's edits go
    // there first, wherever it lies.
    if (!save_open_note_under(w, w.doc->path, cx)) {
        report_failure(w, FileCommand::Move,
                       core::Error(core::ErrorKind::Io, "the open note could not be saved"));
        return;
    }
    // Which file each link named before the move.
    const std::shared_ptr<const vault::LinkResolver> before = w.vault.link_resolver();
    auto moved = w.vault.move_entry(*source, destination);
    if (!moved) {
        report_failure(w, FileCommand::Move, moved.error());
        return;
    }
    vault::LinkRewrite links;
    // Moving an entry into the folder it is already in changes no path, so there are no links to
    // plan for.
    if (!same_path(*source, *moved)) {
        links = vault::plan_links_on_move(w.vault, before, *source, *moved);
    }
    // The destination is unfolded, so the moved entry can be seen where it went.
    w.tree->collapsed_folders.erase(destination);
    rebind_entry_path(w, *source, *moved);
    follow_moved_entry(w, *source, *moved);
    start_link_rewrite(w, std::move(links), MovingCommand::Move, cx);
    persist_app_state(w);
}

// ---- deleting and restoring ----

void delete_target(AppWindow& w, const fs::path& path, ui::Context<AppWindow>& cx) {
    std::error_code ec;
    // A file goes at once, since it can be restored from the trash. A folder may hold much more,
    // so only the target is set here and execute_delete_path runs once the user agrees. A path
    // that cannot be examined is treated as a file.
    if (!fs::is_directory(path, ec)) {
        execute_delete_path(w, path, cx);
        return;
    }
    close_context_menu(w);
    w.delete_confirm->delete_target = path;
    cx.notify();
}

void execute_delete_path(AppWindow& w, const fs::path& path, ui::Context<AppWindow>& cx) {
    finish_link_rewrite(w, cx);
    close_context_menu(w);
    // `path` is still needed below, so it must not be a reference into this field.
    w.delete_confirm->delete_target.reset();
    cx.notify();
    if (auto deleted = w.vault.delete_entry(path); !deleted) {
        report_failure(w, FileCommand::Delete, deleted.error());
        return;
    }
    const vault::VaultEvent removed{vault::VaultEventKind::Removed, path};
    update_graph_for_events(w.graph, w.vault, {&removed, 1});
    // No board may bring the deleted file back.
    release_removed_board_files(w, path);
    // Everything below a deleted folder goes with it: bookmarks and folds would otherwise name
    // entries that are gone.
    std::erase_if(w.tree->bookmarks, [&](const fs::path& p) { return lies_under(p, path); });
    std::erase_if(w.tree->collapsed_folders,
                  [&](const fs::path& p) { return lies_under(p, path); });
    w.tree->tree_rows_cache.invalidate();

    if (auto* pane = w.panes->workspace.active_pane_mut()) {
        // Counted from the back, so closing a tab does not shift the ones still to be looked at.
        // With tabs x, a and b and the folder of a and b deleted, b closes, then a. The last tab
        // is kept even when its file is gone, so the pane is not left empty.
        for (size_t i = pane->items.size(); i-- > 0;) {
            const fs::path* file = pane->items[i].kind.file_path();
            if (file && lies_under(*file, path) && pane->items.size() > 1) {
                pane->force_close_item(i);
            }
        }
    }
    // Nothing of the deleted files may be written back by a later save.
    for (auto& [id, snapshot] : w.panes->pane_snapshots) {
        if (lies_under(snapshot.path, path)) snapshot.note_dirty = false;
    }
    if (lies_under(w.doc->path, path)) {
        // The flag must be cleared before another note is opened, or leaving this one could write
        // the deleted file again.
        w.doc->note_dirty = false;
        if (auto first = find_first_md(w.vault.tree())) open_note(w, *first, cx);
    }
    // After opening the next note, whose own status would hide this one.
    set_status(w, PackText{.key = "status.moved_to_trash"});
    persist_app_state(w);
}

void restore_trash_entry(AppWindow& w, const fs::path& item, ui::Context<AppWindow>& cx) {
    cx.notify();
    auto restored = w.vault.restore_from_trash(item);
    if (!restored) {
        report_failure(w, FileCommand::Restore, restored.error());
        return;
    }
    w.tree->tree_rows_cache.invalidate();
    const vault::VaultEvent made{vault::VaultEventKind::Created, *restored};
    update_graph_for_events(w.graph, w.vault, {&made, 1});
    // Closed only after success, so a failed restore leaves the list open for another try.
    w.trash->trash_modal_open = false;
    vault::NodeType kind = vault::node_type_from_path(*restored);
    // A folder has nothing to open; it only appears in the tree again.
    if (kind != vault::NodeType::Folder) open_file_by_path_internal(w, *restored, kind, cx);
    // Opening sets its own status; the restore is what the user just did.
    auto name = core::file_name_utf8(*restored);
    set_status(w, LocalText{fmt::format("已从回收站恢复: {}", name.value_or("文件")),
                            fmt::format("Restored from trash: {}", name.value_or("file"))});
}

// ---- rebinding paths ----

std::optional<fs::path> rebased_path(const fs::path& path, const fs::path& from,
                                     const fs::path& to) {
    // No value means that the path is not concerned, so callers can tell "unchanged" from "moved".
    if (path.empty()) return std::nullopt;
    auto rest = core::strip_path_prefix(path, from);
    if (!rest) return std::nullopt;
    // With `from` "a/b" and `to` "c/b", "a/b/n.md" becomes "c/b/n.md". The entry itself gives `to`
    // as it is, because joining an empty rest would add a trailing separator and the path would no
    // longer compare equal.
    return rest->empty() ? to : to / *rest;
}

// Changes every path the window keeps for the entry or for anything below it. It touches no file:
// the entry has already been moved on disk when this is called.
void rebind_entry_path(AppWindow& w, const fs::path& from, const fs::path& to) {
    // Changes the path in place and says whether it did, so titles are made anew only for paths
    // that moved.
    auto rebase = [&](fs::path& p) {
        if (auto moved = rebased_path(p, from, to)) {
            p = std::move(*moved);
            return true;
        }
        return false;
    };
    if (rebase(w.doc->path)) w.doc->title = file_stem_text(w.doc->path);

    auto& sessions = w.doc->editor_sessions;
    // The keys of the session map cannot be changed in place. The sessions concerned are taken out
    // first and put back after the loop, so the loop never meets an entry it has just added. One
    // already stored under the new path is replaced.
    std::vector<std::pair<fs::path, EditorSession>> moved_sessions;
    for (auto it = sessions.begin(); it != sessions.end();) {
        fs::path key(it->first);
        if (rebase(key)) {
            moved_sessions.emplace_back(key, std::move(it->second));
            it = sessions.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, session] : moved_sessions) sessions.insert_or_assign(key, std::move(session));

    // The ids are collected first and each pane is then looked up for changing, so tabs in all the
    // split panes are reached, not just those of the active one.
    std::vector<workspace::Uuid> pane_ids;
    workspace::WorkspaceState::collect_pane_ids(w.panes->workspace.center_panes, pane_ids);
    for (const auto& id : pane_ids) {
        workspace::Pane* pane = w.panes->workspace.center_panes.find_pane_mut(id);
        if (!pane) continue;
        for (auto& item : pane->items) {
            if (fs::path* file = item.kind.file_path(); file && rebase(*file)) {
                item.title = file_stem_text(*file);
            }
        }
    }
    // Snapshots keep their own path and title, and would otherwise lead back to the old file.
    for (auto& [id, snapshot] : w.panes->pane_snapshots) {
        if (rebase(snapshot.path)) snapshot.title = file_stem_text(snapshot.path);
    }
    for (auto& mark : w.tree->bookmarks) rebase(mark);
    for (auto& [p, kind] : w.nav->history) rebase(p);

    // Elements of a set are constant, so a new set is built from changed copies. Two folders that
    // end up with the same path become one.
    std::set<fs::path> folds;
    for (fs::path p : w.tree->collapsed_folders) {
        rebase(p);
        folds.insert(std::move(p));
    }
    w.tree->collapsed_folders = std::move(folds);
    follow_move_in_visible_rows(w, from, to);
    // A board goes on writing to its file where it now is.
    rebind_board_paths(w, from, to);
}

}  // namespace ombrix::app
