/*
 * Keeps the statistics dialog's figures cached and carries out its actions.
 * `current_vault_statistics` fills the cache in `w.stats`; the actions read tasks from it by index
 * and then drop it, because what they do can change the numbers. An action therefore copies what
 * it needs out of the figures before dropping them.
 */
#include "ui/dialogs/stats/stats_ops.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

// The reference points into `s.figures`, so it must not be used after
// `invalidate_vault_statistics` or a later recomputation.
const VaultStatistics& current_vault_statistics(AppWindow& w) {
    StatsDialogState& s = *w.stats;
    const uint64_t generation = w.vault.tree_generation();
    // Both keys are needed: figures made at generation 7 are reused at 7 and remade at 8, and the
    // root tells apart two vaults that are both at 7.
    if (!s.figures || s.figures_root != w.vault.root() || s.figures_generation != generation) {
        auto figures =
            std::make_shared<const VaultStatistics>(compute_vault_statistics(w.vault, w.graph));
        // The rows hold indexes into the figures, so both are replaced together. This must come
        // before the move below, which leaves the local `figures` null.
        s.diagnostic_rows =
            std::make_shared<const std::vector<DiagnosticRow>>(diagnostic_rows(*figures));
        s.figures = std::move(figures);
        s.figures_root = w.vault.root();
        s.figures_generation = generation;
    }
    return *s.figures;
}

// Only the figures go; `diagnostic_rows` keeps the old rows until `current_vault_statistics` runs
// again.
void invalidate_vault_statistics(AppWindow& w) {
    w.stats->figures.reset();
}

void jump_to_listed_task(AppWindow& w, size_t index, ui::Window* window,
                         ui::Context<AppWindow>& cx) {
    if (!w.stats->figures || index >= w.stats->figures->open_tasks.size()) return;
    // A copy, since dropping the figures below can free the list it comes from.
    vault::VaultTaskItem task = w.stats->figures->open_tasks[index];
    w.stats->stats_modal_open = false;
    invalidate_vault_statistics(w);
    if (w.doc->path != task.path || w.doc->view_kind != ViewKind::Markdown) {
        open_file_by_path_internal(w, task.path, vault::NodeType::Markdown, cx);
        // Unsaved edits that could not be written keep the user where they are.
        if (w.doc->path != task.path) return cx.notify();
    }
    jump_to_note_line(w, task.line, LineJumpFrom::Task, window, cx);
    cx.notify();
}

void complete_listed_task(AppWindow& w, size_t index, ui::Context<AppWindow>& cx) {
    if (!w.stats->figures || index >= w.stats->figures->open_tasks.size()) return;
    vault::VaultTaskItem task = w.stats->figures->open_tasks[index];
    complete_vault_task(w, task.path, task.line, task.text, cx);
    // Links, orphan notes and unresolved targets are read from the graph, so it is indexed again
    // before the figures are next computed.
    w.graph.index_vault(w.vault);
    invalidate_vault_statistics(w);
    cx.notify();
}

void clean_orphan_attachments_action(AppWindow& w, ui::Context<AppWindow>& cx) {
    auto cleaned = w.vault.clean_orphan_attachments();
    // Done before the result is looked at, so every outcome leads to a fresh count.
    invalidate_vault_statistics(w);
    if (!cleaned) {
        set_status(w, LocalText{fmt::format("清理附件失败: {}", cleaned.error().full_message()),
                                fmt::format("Could not clean up attachments: {}",
                                            cleaned.error().full_message())});
    } else if (!cleaned->unchecked.empty()) {
        // An attachment named only in a note that cannot be read (an
        // encrypted one above all) would look orphaned: nothing moves.
        set_status(
            w, LocalText{fmt::format("⚠️ 有 {} "
                                     "个文件无法读取（如加密笔记），未移动任何附件",
                                     cleaned->unchecked.size()),
                         fmt::format("⚠️ {} file(s) could not be read (encrypted notes?); no "
                                     "attachment was moved",
                                     cleaned->unchecked.size())});
    } else if (cleaned->moved > 0) {
        set_status(
            w,
            LocalText{
                fmt::format("🧹 已将 {} 个未引用孤立附件移至回收站 (.trash)",
                            cleaned->moved),
                fmt::format("🧹 Moved {} unreferenced attachment(s) to .trash", cleaned->moved)});
    } else {
        set_status(w, LocalText{"✨ 未发现孤立未引用的附件，assets/ 目录非常整洁",
                                "✨ No orphan attachments found in assets/"});
    }
    cx.notify();
}

}  // namespace ombrix::app
