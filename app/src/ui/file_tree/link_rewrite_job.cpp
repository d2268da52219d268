#include "ui/file_tree/link_rewrite_job.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "ui/app_window.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/vault_session/graph_sync.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

struct LinkRewriteJob {
    vault::LinkRewrite rewrite;
    MovingCommand command = MovingCommand::Rename;
    // Files already written (those the window showed).
    size_t files_before = 0;
    // How many times the right sidebar had made its lists when the job began.
    uint64_t lists_made_before = 0;
    std::mutex mu;
    std::condition_variable written_cv;
    bool written = false;  // under `mu`
    bool applied = false;  // on the window's thread only
};

namespace {

// Whether the window shows `path`: the open note, another pane's note or a
// board's file.
bool window_shows(AppWindow& w, const fs::path& path) {
    if (same_path(w.doc->path, path)) return true;
    for (const auto& [id, snapshot] : w.panes->pane_snapshots) {
        if (same_path(snapshot.path, path)) return true;
    }
    return board_shows_file(w, path);
}

// Whether the Links tab's lists may show what the written notes said
// before: made while they were being written (the renamed note is the open
// one, say), or holding a line of one of them.
bool links_lists_outdated(const AppWindow& w, const vault::RenamedLinks& links,
                          uint64_t lists_made_before) {
    const RightSidebarState& s = *w.right_sidebar;
    if (s.sidebar_data_passes != lists_made_before) return true;
    auto written = [&](const vault::VaultTaskItem& item) {
        return std::ranges::any_of(
            links.written, [&](const fs::path& file) { return same_path(file, item.path); });
    };
    return std::ranges::any_of(s.backlink_mentions, written) ||
           std::ranges::any_of(s.unlinked_mentions, written);
}

// The link graph reads the written files again (and no other), the editor
// sessions and the open note take their new text (a note edited since is
// left to its editor), an open board its rewritten cards, the Links tab
// its lists when they came from the notes as they were.
void show_rewritten_files(AppWindow& w, const vault::RenamedLinks& links,
                          uint64_t lists_made_before, ui::Context<AppWindow>& cx) {
    if (links.written.empty()) return;
    std::vector<vault::VaultEvent> changes;
    changes.reserve(links.written.size());
    for (const fs::path& file : links.written) {
        changes.push_back({vault::VaultEventKind::Modified, file});
    }
    update_graph_for_events(w.graph, w.vault, changes);
    if (links.notes > 0) {
        take_rewritten_notes(w, links.written);
        if (links_lists_outdated(w, links, lists_made_before)) {
            w.right_sidebar->sidebar_data_tab.reset();
        }
    }
    for (const fs::path& file : links.written) {
        if (w.doc->view_kind == ViewKind::Markdown && !w.doc->note_dirty &&
            same_path(file, w.doc->path)) {
            reload_open_note(w, cx);
        }
        if (vault::node_type_from_name(file) == vault::NodeType::Canvas) {
            reload_board_file(w, file);
        }
    }
    sync_graph_board(w);
    cx.notify();
}

// "Renamed and updated the links in N notes" and the like; files, not
// links: two links in one note count once.
void report_done(AppWindow& w, MovingCommand command, size_t files) {
    if (command == MovingCommand::Rename) {
        if (files == 0) return;
        set_status(
            w, LocalText{fmt::format("已重命名并同步 {} 处双链", files),
                         files == 1
                             ? std::string("Renamed and updated the links in 1 note")
                             : fmt::format("Renamed and updated the links in {} notes", files)});
        return;
    }
    if (files > 0) {
        set_status(w, LocalText{fmt::format("已移动并同步 {} 处双链", files),
                                fmt::format("Moved and updated links in {} {}", files,
                                            files == 1 ? "note" : "notes")});
    } else {
        set_status(w, LocalText{"移动完成", "Moved"});
    }
}

size_t files_of(const vault::RenamedLinks& links) {
    return links.notes + links.canvases;
}

// Applies a written job once: the cache, the graph and the views follow.
void apply_job(AppWindow& w, LinkRewriteJob& job, ui::Context<AppWindow>& cx) {
    if (job.applied) return;
    job.applied = true;
    const vault::RenamedLinks links = job.rewrite.apply(w.vault);
    show_rewritten_files(w, links, job.lists_made_before, cx);
    report_done(w, job.command, job.files_before + files_of(links));
    if (w.tree->link_rewrite.get() == &job) w.tree->link_rewrite.reset();
}

}  // namespace

void start_link_rewrite(AppWindow& w, vault::LinkRewrite rewrite, MovingCommand command,
                        ui::Context<AppWindow>& cx) {
    finish_link_rewrite(w, cx);
    vault::LinkRewrite shown =
        rewrite.split_out([&](const fs::path& p) { return window_shows(w, p); });
    vault::RenamedLinks now;
    if (!shown.empty()) {
        shown.write();
        now = shown.apply(w.vault);
        show_rewritten_files(w, now, w.right_sidebar->sidebar_data_passes, cx);
    }
    if (rewrite.empty()) {
        report_done(w, command, files_of(now));
        return;
    }
    auto job = std::make_shared<LinkRewriteJob>();
    job->rewrite = std::move(rewrite);
    job->command = command;
    job->files_before = files_of(now);
    job->lists_made_before = w.right_sidebar->sidebar_data_passes;
    w.tree->link_rewrite = job;
    set_status(w, LocalText{"正在同步双链…", "Updating links…"});
    cx.background(
          [job] {
              job->rewrite.write();
              {
                  std::lock_guard lock(job->mu);
                  job->written = true;
              }
              job->written_cv.notify_all();
              return true;
          },
          [job](AppWindow& self, bool, ui::Context<AppWindow>& tcx) { apply_job(self, *job, tcx); })
        .detach();
}

void wait_for_link_rewrite(AppWindow& w) {
    const std::shared_ptr<LinkRewriteJob> job = w.tree->link_rewrite;
    if (!job) return;
    std::unique_lock lock(job->mu);
    job->written_cv.wait(lock, [&] { return job->written; });
}

void finish_link_rewrite(AppWindow& w, ui::Context<AppWindow>& cx) {
    const std::shared_ptr<LinkRewriteJob> job = w.tree->link_rewrite;
    if (!job) return;
    wait_for_link_rewrite(w);
    apply_job(w, *job, cx);
}

}  // namespace ombrix::app
