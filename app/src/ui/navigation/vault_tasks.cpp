// Ticking an open task of any note from a task list, only where the list
// saw it.

#include <fmt/core.h>

#include "ombrix/core/path.hpp"
#include "i18n/pick_text.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/navigation/reload_note.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void complete_vault_task(AppWindow& w, const std::filesystem::path& path, size_t line,
                         const std::optional<std::string>& expected_text, WindowCx& cx) {
    DocumentState& d = *w.doc;
    bool open_note = d.view_kind == ViewKind::Markdown && path == d.path;
    // The task is ticked in the file, and the reload further down replaces the editor's text with
    // that file. Unsaved edits must therefore be written first; when that save fails, nothing is
    // ticked.
    if (open_note && d.note_dirty && !save_current_note(w, cx)) {
        cx.notify();
        return;
    }
    auto ticked =
        vault::complete_task_at_line(w.vault, path, line, {.expected_text = expected_text});
    // The result has two levels: an error means the update itself failed, while a false value
    // means that no matching open task was found on the line.
    if (!ticked) {
        set_status(
            w, LocalText{fmt::format("更新待办失败: {}", ticked.error().message()),
                         fmt::format("Could not update the task: {}", ticked.error().message())});
        cx.notify();
        return;
    }
    if (!*ticked) {
        set_status(w, LocalText{"未找到可勾选的未完成待办行", "No open task on that line"});
        // The list was out of date: show what the vault holds now.
        force_refresh_right_sidebar_data(w);
        cx.notify();
        return;
    }
    take_rewritten_notes(w);
    // Without this the document and editor would still hold the unticked text, and the next save
    // would write it back over the tick.
    if (open_note) reload_open_note_from_disk(w, cx);
    std::string name = core::file_stem(path).value_or("笔记");
    set_status(w, LocalText{fmt::format("已完成 {} 第 {} 行待办", name, line),
                            fmt::format("Completed the task in {} on line {}", name, line)});
    // The lists are recomputed after the tick, so they no longer rest on the note's earlier text.
    force_refresh_right_sidebar_data(w);
    cx.notify();
}

}  // namespace ombrix::app
