// The window's base board and the glue between its requests and the
// window: writing each change to the open base, opening files, the CSV
// export, note statuses, and building the rows on the background pool.

#include "ui/boards/base/base_board.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <vector>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/bases/base_row_sources.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/note_exports.hpp"
#include "ui/editor_bridge.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;
namespace ev = bases::base_board_event;

namespace {

// Removed characters leave no blank behind: "a\r\nb" becomes "ab". The filter input holds a single
// line, so a stored query loses its breaks before it is put there.
std::string without_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

}  // namespace

BaseBoard::BaseBoard(EditorInput editor, ui::App& app)
    : filter_editor(std::move(editor)), app_(&app) {}

// The model takes the text first, because the query for the input is read back from its document.
// The queue is emptied last, so an event left from the load or from the base shown before is not
// acted on as an edit of this one.
core::Result<void> BaseBoard::load_json(std::string_view text, const fs::path& path) {
    model.load(text);
    loaded_path = path;
    save_error.reset();
    // The cleaned copy goes to the input alone; the document's own query is not rewritten here.
    std::string query = without_line_breaks(model.document().filter_query);
    filter_editor.entity.update(*app_, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
        EntityEditorContext ctx(ecx);
        e.set_content(query, ctx);
    });
    (void)model.take_events();
    return {};
}

// Loading empty text resets the path, the save error and the filter input. The reason is set
// afterwards, so that this load cannot replace it.
void BaseBoard::load_unreadable(std::string_view reason, const fs::path& path) {
    (void)load_json("", path);
    model.load_unreadable(reason);
}

std::string BaseBoard::to_json_pretty() const {
    return model.document().to_json_pretty();
}

std::optional<std::string> BaseBoard::unreadable_reason() const {
    if (!model.read_only()) return std::nullopt;
    return model.base().reason;
}

// The cast gives null both for an empty slot and for another kind of board, so callers test the
// result before use.
BaseBoard* base_board(AppWindow& w) {
    return dynamic_cast<BaseBoard*>(w.boards->base_board.document.get());
}

const BaseBoard* base_board(const AppWindow& w) {
    return dynamic_cast<const BaseBoard*>(w.boards->base_board.document.get());
}

// The input's entity is made and subscribed to before the board exists, as the board's constructor
// takes the finished input.
void create_base_board(AppWindow& w, WindowCx& cx) {
    EditorInput editor;
    editor.entity = cx.app().make<MarkdownEditor>([](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e{std::string()};
        // A single-line input like the window's own.
        e.single_line = true;
        e.gutter_width = 0;
        e.padding_x = 10;
        e.padding_y = 8;
        return e;
    });
    editor.focus = editor.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    // Typed text reaches the model here, and the drain then acts on what that caused. The board is
    // looked up when the event comes, since it is not yet in the slot at this point.
    cx.subscribe<MarkdownEditorEvent>(editor.entity, [](AppWindow& self,
                                                        const ui::Entity<MarkdownEditor>&,
                                                        const MarkdownEditorEvent& e, WindowCx& c) {
          const auto* changed = e.get<MarkdownEditorEvent::Changed>();
          BaseBoard* board = base_board(self);
          if (!changed || !board) return;
          board->model.set_filter_query(changed->text);
          drain_base_board(self, c);
      }).detach();
    w.boards->base_board.document = std::make_shared<BaseBoard>(std::move(editor), cx.app());
}

void refresh_base_rows(AppWindow& w, WindowCx& cx) {
    BaseBoard* board = base_board(w);
    if (!board) return;
    // Gathered before the task starts and shared with it, so the background closure captures
    // neither the window nor its vault.
    auto sources = std::make_shared<std::vector<bases::BaseRowSource>>(
        bases::collect_base_row_sources(w.vault, w.graph));
    // With build 4 running, another refresh makes rows_build 5. When 4 lands the numbers differ
    // and its rows are dropped, and rows_pending stays true until 5 lands.
    const uint64_t build = ++board->rows_build;
    board->rows_pending = true;
    cx.background([sources] { return bases::build_rows_from_sources(*sources); },
                  [build](AppWindow& self, std::vector<bases::BaseRow> rows, WindowCx& tcx) {
                      BaseBoard* b = base_board(self);
                      if (!b || b->rows_build != build) return;
                      b->model.set_rows(std::move(rows));
                      b->rows_pending = false;
                      tcx.notify();
                  })
        .detach();
}

namespace {

// The base the board holds gets the board's text, only while a base is the
// active view and only when the base could be read (encrypted again while
// its file is encrypted). A failed write keeps the change in the board and
// says so; the status never claims a save that did not happen.
void write_change(AppWindow& w, BaseBoard& board, const std::string& text) {
    if (w.doc->view_kind != ViewKind::Base || board.loaded_path.empty()) return;
    if (board.model.read_only()) return;
    write_board_change(w, board, text);
}

void export_csv(AppWindow& w, const std::string& csv, WindowCx& cx) {
    std::string title = w.doc->title;
    // ".base" is five characters, so "Tasks.base" is exported under the title "Tasks"; a title
    // without that ending is used whole.
    if (title.ends_with(".base")) title.resize(title.size() - 5);
    auto written = write_export_bytes(w, title, "csv", csv, cx);
    if (written) {
        set_status(w, LocalText{fmt::format("已导出 _exports/{}", *written),
                                fmt::format("Exported _exports/{}", *written)});
    } else {
        set_status(w, LocalText{fmt::format("导出 CSV 失败: {}", written.error().message()),
                                fmt::format("CSV export failed: {}", written.error().message())});
    }
}

void set_note_status(AppWindow& w, const ev::SetNoteStatus& e, WindowCx& cx) {
    // When the note's frontmatter is not updated, the board's row stays as it was and no rebuild
    // starts.
    if (!update_note_status_frontmatter(w, e.path, e.status, cx)) return;
    // The row is changed at once, so the board need not wait for the background build that
    // follows.
    if (BaseBoard* board = base_board(w)) board->model.set_row_status(e.path, e.status);
    refresh_base_rows(w, cx);
}

}  // namespace

void drain_base_board(AppWindow& w, WindowCx& cx) {
    BaseBoard* board = base_board(w);
    if (!board) return;
    for (auto& event : board->model.take_events()) {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, ev::Changed>) {
                    write_change(w, *board, e.text);
                } else if constexpr (std::is_same_v<E, ev::OpenFile>) {
                    open_file_by_path_internal(w, e.path, e.kind, cx);
                } else if constexpr (std::is_same_v<E, ev::ExportCsv>) {
                    export_csv(w, e.csv, cx);
                } else if constexpr (std::is_same_v<E, ev::SetNoteStatus>) {
                    set_note_status(w, e, cx);
                }
            },
            event);
    }
    // Redraws even when no event was queued, as a change inside the model may need no action from
    // the window.
    cx.notify();
}

}  // namespace ombrix::app
