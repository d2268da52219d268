/*
 * Fills the snapshot dialog and carries out its actions on the open note. The steps are linked by
 * SnapshotDialogState: an action sets the selection or clears listed_note, refresh_snapshot_dialog
 * reads the list again, and compare_selected turns the vault's diff into marked rows. Creating and
 * restoring first refuse encrypted notes, then save the note, and only then call the vault, which
 * is given the note's path and not the editor's text.
 */
#include "ui/dialogs/snapshots/snapshot_ops.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

std::string text_of(const AppWindow& w, std::string_view key) {
    return std::string(w.appearance->i18n.t(key));
}

// The selected snapshot against the note as the user sees it: the header
// and the editor's text, unsaved edits included.
void compare_selected(AppWindow& w, ui::App& app) {
    SnapshotDialogState& s = *w.snapshots;
    // Dropped first, so that no old comparison stays on show when nothing is selected or the diff
    // fails.
    s.diff_rows.reset();
    if (!s.selected_snapshot) return;
    const DocumentState& d = *w.doc;
    // The editor's text counts only while a Markdown note is being edited; otherwise raw_text is
    // the body. The frontmatter is kept apart from the body and put back in front below, or the
    // header would show up as a difference.
    const std::string body = d.view_kind == ViewKind::Markdown && d.is_editing
                                 ? w.editor_text(d.editor, app)
                                 : d.raw_text;
    const std::string text = d.frontmatter_block.value_or("") + body;
    if (auto diff = vault::diff_snapshot_with(w.vault, d.path, *s.selected_snapshot, text)) {
        s.diff_rows = snapshot_diff_rows(*diff);
    }
}

}  // namespace

bool refuse_snapshot_of_encrypted(AppWindow& w, const std::filesystem::path& note) {
    if (!w.vault.is_file_encrypted(note)) return false;
    set_status(w,
               LocalText{"加密笔记不支持快照（快照会保存明文）",
                         "Encrypted notes have no snapshots (a snapshot would hold plain text)"});
    return true;
}

std::vector<SnapshotDiffRow> snapshot_diff_rows(std::string_view diff) {
    std::vector<SnapshotDiffRow> rows;
    size_t at = 0;
    while (at < diff.size()) {
        size_t end = diff.find('\n', at);
        // Without another line feed the line runs to the end of the text. For a, line feed, b,
        // line feed the rounds start at 0 and 2, and the next start is 4, the size, so two rows
        // come out.
        size_t next = end == std::string_view::npos ? diff.size() : end + 1;
        if (end == std::string_view::npos) end = diff.size();
        std::string_view line = diff.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        SnapshotDiffRow row{SnapshotDiffRow::Kind::Same, std::string(line)};
        // The vault marks the snapshot's lines "-" and the note's "+"; the
        // dialog shows them the other way round.
        if (line.starts_with('-')) {
            row.kind = SnapshotDiffRow::Kind::Snapshot;
            row.text[0] = '+';
        } else if (line.starts_with('+')) {
            row.kind = SnapshotDiffRow::Kind::Note;
            row.text[0] = '-';
        }
        rows.push_back(std::move(row));
        at = next;
    }
    return rows;
}

void refresh_snapshot_dialog(AppWindow& w, ui::App& app) {
    SnapshotDialogState& s = *w.snapshots;
    // Makes the call cheap enough for drawing. An action that needs a fresh list has to clear
    // listed_note before it calls.
    if (s.listed_note && *s.listed_note == w.doc->path) return;
    s.listed_note = w.doc->path;
    s.snapshot_items = vault::list_snapshots(w.vault, w.doc->path);
    compare_selected(w, app);
}

void select_snapshot(AppWindow& w, std::string id, ui::Context<AppWindow>& cx) {
    w.snapshots->selected_snapshot = std::move(id);
    compare_selected(w, cx.app());
    cx.notify();
}

void create_snapshot_from_dialog(AppWindow& w, ui::Context<AppWindow>& cx) {
    // Asked for up front, so that the early returns below also lead to a redraw with their status
    // message.
    cx.notify();
    if (refuse_snapshot_of_encrypted(w, w.doc->path)) return;
    if (!save_current_note(w, cx)) return;
    auto made = vault::create_snapshot(
        w.vault, w.doc->path, std::string(pick_text(w.appearance->locale, "手动快照", "manual")));
    if (!made) {
        set_status(w, LocalText{fmt::format("创建快照失败: {}", made.error().full_message()),
                                fmt::format("Could not create a snapshot: {}",
                                            made.error().full_message())});
        return;
    }
    // Set before the refresh, which compares whatever is selected. listed_note is cleared as well
    // because the path has not changed and the refresh would otherwise return early.
    w.snapshots->selected_snapshot = made->id;
    w.snapshots->listed_note.reset();
    refresh_snapshot_dialog(w, cx.app());
    set_status(w, text_of(w, "status.snapshot_created"));
}

void restore_selected_snapshot(AppWindow& w, ui::Context<AppWindow>& cx) {
    cx.notify();
    SnapshotDialogState& s = *w.snapshots;
    if (!s.selected_snapshot || refuse_snapshot_of_encrypted(w, w.doc->path)) return;
    const std::string id = *s.selected_snapshot;
    // What is rolled back stays reachable: saved, then snapshotted.
    if (!save_current_note(w, cx)) {
        set_status(w, LocalText{"回滚失败: 无法先保存当前笔记",
                                "Restore failed: the note could not be saved first"});
        return;
    }
    // Read before the safety copy is made: afterwards the copy's own id would be in the list, so
    // it would pass for a repeat and stay without its label.
    const std::vector<vault::SnapshotItem> earlier = vault::list_snapshots(w.vault, w.doc->path);
    auto safety = vault::create_snapshot(
        w.vault, w.doc->path,
        std::string(pick_text(w.appearance->locale, "回滚前自动快照", "before-restore")));
    if (!safety) {
        set_status(w, LocalText{fmt::format("回滚失败: {}", safety.error().full_message()),
                                fmt::format("Restore failed: {}", safety.error().full_message())});
        return;
    }
    // Labelled so the list tells it from the user's own versions; a copy
    // that only repeats an existing snapshot (same text, same second) keeps
    // that snapshot's label. An unlabelled copy is still a sound copy.
    bool repeats = std::any_of(earlier.begin(), earlier.end(),
                               [&](const vault::SnapshotItem& s) { return s.id == safety->id; });
    if (!repeats) (void)vault::mark_snapshot_before_restore(w.vault, w.doc->path, safety->id);
    auto restored = vault::restore_snapshot(w.vault, w.doc->path, id);
    if (!restored) {
        // The safety copy has been made by now, so the list is read again even though the restore
        // failed.
        s.listed_note.reset();
        refresh_snapshot_dialog(w, cx.app());
        set_status(w,
                   LocalText{fmt::format("回滚失败: {}", restored.error().full_message()),
                             fmt::format("Restore failed: {}", restored.error().full_message())});
        return;
    }
    // Read back as a note is read; the editor's history is emptied.
    reload_open_note(w, cx);
    w.doc->note_dirty = false;
    s.snapshot_modal_open = false;
    s.listed_note.reset();
    set_status(w, text_of(w, "status.history_restored"));
}

}  // namespace ombrix::app
