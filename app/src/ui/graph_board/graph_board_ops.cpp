/*
 * Keeps the graph board in step with the link graph and turns clicks on it into opened notes or
 * tag searches. sync_graph_board tells the board which node is in focus and, when it can, asks for
 * a new copy of the graph; settle_graph_board_in_background then takes the waiting jobs from the
 * board, runs them on the pool and lands the results. The end of a press goes through
 * finish_graph_board_press to handle_graph_board_event. The board itself is touched only outside
 * the pool work, which sees just the job taken from it.
 */
#include "ui/graph_board/graph_board_ops.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/background_index.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// A link target without a file: its note is opened, or created empty, at
// "<name>.md" under the vault root, the same place a wiki-link click
// looks. A name that would lead outside the vault is refused.
void open_ghost_note(AppWindow& w, const std::string& name, ui::Context<AppWindow>& cx) {
    if (auto found = find_path_for_note(w, name)) {
        open_note(w, *found, cx);
        return;
    }
    // The name "Ideas" becomes "Ideas.md", and confine answers with the path to use or an error.
    // Only its path may be written to, never the raw name.
    auto path = w.vault.confine(name + ".md");
    if (!path) {
        spdlog::warn("Graph node outside the vault: {}", path.error().full_message());
        show_toast(w,
                   LocalText{fmt::format("无法打开 {}: {}", name, path.error().message()),
                             fmt::format("Cannot open {}: {}", name, path.error().message())},
                   ToastKind::Error, cx);
        return;
    }
    std::error_code ec;
    // With an error_code, exists reports a failed lookup as false instead of throwing; the write
    // is then tried and shows its own error.
    if (!fs::exists(*path, ec)) {
        if (auto written = w.vault.write_note(*path, ""); !written) {
            show_toast(w,
                       LocalText{fmt::format("创建失败: {}", written.error().message()),
                                 fmt::format("Create failed: {}", written.error().message())},
                       ToastKind::Error, cx);
            return;
        }
        // The write changed the vault, so the tree is read again, the rows cached from the old
        // tree are dropped and the vault is handed to the index.
        w.vault.refresh_tree();
        w.tree->tree_rows_cache.invalidate();
        w.graph.index_vault(w.vault);
    }
    open_note(w, *path, cx);
    // Comes after open_note because the node's name is taken from w.doc.
    sync_graph_board(w);
}

}  // namespace

void sync_graph_board(AppWindow& w) {
    // The open note's node: a note that shares its name with another is
    // named by its path. A graph still waiting for its index is not taken
    // here.
    const std::string node = w.graph.index_pending()
                                 ? w.doc->title
                                 : std::string(w.graph.name_of(w.doc->path, w.doc->title));
    w.graph_view->graph_focus_title = node;
    // A graph whose index is still being built is not waited for: the
    // board follows it when it lands.
    if (w.graph_view->show_graph_view && !w.graph.index_pending())
        w.graph_view->graph_board.request_sync(w.graph, node);
    else
        w.graph_view->graph_board.focus_note = node;
}

// Each landing calls this again, which makes a chain that ends when the board is hidden or neither
// take call yields a job.
void settle_graph_board_in_background(AppWindow& w, ui::Context<AppWindow>& cx) {
    if (!w.graph_view->show_graph_view) return;
    graph::GraphBoard& board = w.graph_view->graph_board;
    if (std::optional<graph::BoardSync> sync = board.take_sync_job()) {
        // The shared pointer carries one job object from the pool to the landing, so its data is
        // not copied on the way.
        auto job = std::make_shared<graph::BoardSync>(std::move(*sync));
        cx.background(
              [job] {
                  job->run();
                  return job;
              },
              [](AppWindow& self, std::shared_ptr<graph::BoardSync> done,
                 ui::Context<AppWindow>& c) {
                  if (self.graph_view->graph_board.finish_sync_job(std::move(*done))) c.notify();
                  settle_graph_board_in_background(self, c);
              })
            .detach();
        // Layout steps wait until the sync has landed, since it replaces the simulation they would
        // work on.
        return;
    }
    std::optional<graph::LayoutJob> taken = board.take_layout_job();
    if (!taken) return;
    auto job = std::make_shared<graph::LayoutJob>(std::move(*taken));
    cx.background(
          [job] {
              job->run();
              return job;
          },
          [](AppWindow& self, std::shared_ptr<graph::LayoutJob> done, ui::Context<AppWindow>& c) {
              if (self.graph_view->graph_board.finish_layout_job(*done)) c.notify();
              settle_graph_board_in_background(self, c);
              // The jobs' copies of the layout are gone once it settled.
              if (!self.graph_view->graph_board.settling()) release_memory_in_background(c);
          })
        .detach();
}

void finish_graph_board_press(AppWindow& w, ui::Context<AppWindow>& cx) {
    std::optional<graph::GraphBoardEvent> event = w.graph_view->graph_board.on_mouse_up();
    // Asked for even without an event, because the end of a drag or pan can change the picture
    // too.
    cx.notify();
    if (event) handle_graph_board_event(w, *event, cx);
}

void handle_graph_board_event(AppWindow& w, const graph::GraphBoardEvent& event,
                              ui::Context<AppWindow>& cx) {
    if (const auto* open = std::get_if<graph::OpenNote>(&event)) {
        const graph::NoteNode* node = w.graph.find(open->name);
        // Ghosts are tested first: they have no file, so the branches that open a path do not suit
        // them.
        if (node && !node->on_disk) {
            open_ghost_note(w, open->name, cx);
        } else if (node && node->path && node->kind && *node->kind != "markdown") {
            open_file_by_path_internal(w, *node->path, vault::NodeType::Other, cx);
        } else if (node && node->path) {
            open_note(w, *node->path, cx);
        } else {
            // Covers a name the graph does not know and a node without a path; the string_view
            // makes this a lookup by name, not by path.
            open_note(w, std::string_view(open->name), cx);
        }
        cx.notify();
        return;
    }
    // The event was not OpenNote; std::get throws if it is not SearchTag either.
    const auto& tag = std::get<graph::SearchTag>(event);
    w.search->search_file_names_only = false;
    // The dialog opens with an empty query, the tag is then put into its input, and only after
    // that are the results worked out from it.
    open_search_modal_with_query(w, "", std::nullopt, nullptr, cx);
    w.update_editor(w.search->search_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(tag.name, ecx); });
    refresh_search_results(w, cx);
}

}  // namespace ombrix::app
