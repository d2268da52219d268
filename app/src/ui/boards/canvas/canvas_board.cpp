// The window's canvas board and the glue between its events and the
// window: writing each change to the open canvas, opening notes, exports,
// keyboard focus and the card editor.

#include "ui/boards/canvas/canvas_board.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/exclusive_write.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/board_paste.hpp"
#include "ui/boards/canvas/chrome/chrome_ops.hpp"
#include "ui/boards/canvas/chrome/create_canvas_chrome.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/note_exports.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

CanvasBoard::CanvasBoard(EditorInput editor, ui::App& app) : card_editor(std::move(editor)) {
    model.set_card_editor_reader(
        [entity = card_editor.entity, app = &app] { return entity.read(*app).content(); });
}

core::Result<void> CanvasBoard::load_json(std::string_view text, const fs::path& path) {
    model.load_json(text);
    loaded_path = path;
    save_error.reset();
    chrome.plugin_folder.reset();  // listed again for the canvas just opened
    (void)model.take_outbox();
    return {};
}

void CanvasBoard::load_unreadable(std::string_view reason, const fs::path& path) {
    (void)load_json("", path);
    model.load_unreadable(reason);
    (void)model.take_outbox();
}

std::string CanvasBoard::to_json_pretty() const {
    return model.document().to_json_pretty();
}

std::shared_ptr<const canvas::ConnectorEnds> CanvasBoard::connector_ends() {
    if (!ends_ || ends_version_ != model.structure_version()) {
        ends_ = std::make_shared<const canvas::ConnectorEnds>(model.document().nodes,
                                                              model.document().edges);
        ends_version_ = model.structure_version();
    }
    return ends_;
}

CanvasBoard* canvas_board(AppWindow& w) {
    return dynamic_cast<CanvasBoard*>(w.boards->canvas_board.document.get());
}

const CanvasBoard* canvas_board(const AppWindow& w) {
    return dynamic_cast<const CanvasBoard*>(w.boards->canvas_board.document.get());
}

void create_canvas_board(AppWindow& w, WindowCx& cx) {
    EditorInput editor;
    editor.entity = cx.app().make<MarkdownEditor>([&](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e{std::string()};
        e.clipboard = w.env.clipboard;
        return e;
    });
    editor.focus = editor.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    auto board = std::make_shared<CanvasBoard>(std::move(editor), cx.app());
    create_canvas_chrome(*board, cx);
    w.boards->canvas_board.document = std::move(board);
}

void sync_canvas_board_language(AppWindow& w) {
    if (CanvasBoard* board = canvas_board(w))
        board->model.set_text_in_chinese(prefers_chinese(w.appearance->locale));
}

namespace {

// The canvas the board holds gets the board's text (encrypted again while
// its file is encrypted). A failed write keeps the change in the board and
// says so; the status never claims a save that did not happen.
void write_change(AppWindow& w, CanvasBoard& board, const std::string& text) {
    if (board.model.read_only()) return;
    write_board_change(w, board, text);
}

// A file card names a vault-relative path; anything that leaves the vault
// (".." steps, an absolute path elsewhere, a link out) is refused. The file
// opens in the view of its kind (a canvas as a board, a PDF in the reader,
// an image in the viewer); a name without a known extension is a note.
void open_card_file(AppWindow& w, const std::string& path, WindowCx& cx) {
    auto confined = w.vault.confine(fs::path(path));
    if (!confined) {
        set_status(w, LocalText{fmt::format("无法打开库外的笔记: {}", path),
                                fmt::format("Cannot open a note outside the vault: {}", path)});
        return;
    }
    // A card whose file was deleted, or renamed by another program, says
    // so instead of opening nothing.
    fs::path with_md = *confined;
    with_md += ".md";
    if (!core::entry_exists(*confined) &&
        (confined->has_extension() || !core::entry_exists(with_md))) {
        set_status(w, LocalText{fmt::format("卡片的文件不存在: {}", path),
                                fmt::format("The card's file does not exist: {}", path)});
        return;
    }
    vault::NodeType kind = vault::node_type_from_path(*confined);
    if (kind == vault::NodeType::Other && !confined->has_extension()) {
        kind = vault::NodeType::Markdown;
    }
    open_file_by_path_internal(w, *confined, kind, cx);
}

std::string export_title(const AppWindow& w) {
    std::string title = w.doc->title;
    if (title.ends_with(".canvas")) title.resize(title.size() - 7);
    return title;
}

void write_export(AppWindow& w, std::string_view ext, std::string_view bytes, bool binary,
                  WindowCx& cx) {
    auto written = write_export_bytes(w, export_title(w), ext, bytes, cx);
    if (written) {
        set_status(w, LocalText{fmt::format("已导出白板 _exports/{}", *written),
                                fmt::format("Exported the canvas to _exports/{}", *written)});
    } else {
        const std::string error = written.error().message();
        set_status(w, binary ? LocalText{fmt::format("导出白板 PDF 失败: {}", error),
                                         fmt::format("Canvas PDF export failed: {}", error)}
                             : LocalText{fmt::format("导出白板失败: {}", error),
                                         fmt::format("Canvas export failed: {}", error)});
    }
}

}  // namespace

void drain_canvas_board(AppWindow& w, ui::Window* window, WindowCx& cx) {
    CanvasBoard* board = canvas_board(w);
    if (!board) return;
    canvas::BoardOutbox out = board->model.take_outbox();
    if (out.card_editor_text) {
        w.update_editor(board->card_editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.gutter_width = out.card_editor_plain_text ? 0 : 48;
            e.padding_x = out.card_editor_plain_text ? 8 : 16;
            e.padding_y = out.card_editor_plain_text ? 4 : 16;
            e.set_content(*out.card_editor_text, ecx);
        });
    }
    if (out.edge_label_text && board->chrome.edge_label.entity) {
        w.update_editor(board->chrome.edge_label, cx.app(),
                        [&](MarkdownEditor& e, EditorContext& ecx) {
                            e.set_content(*out.edge_label_text, ecx);
                        });
    }
    bool pasted = false;
    std::optional<LocalText> paste_status;
    // A card's file opens after the board's other events: opening a canvas
    // loads it into this same board.
    std::optional<std::string> open_path;
    for (auto& event : out.events) {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, canvas::CanvasBoardEvent::Changed>) {
                    write_change(w, *board, e.text);
                } else if constexpr (std::is_same_v<E, canvas::CanvasBoardEvent::OpenNote>) {
                    if (!open_path) open_path = e.path;
                } else if constexpr (std::is_same_v<E, canvas::CanvasBoardEvent::ExportText>) {
                    write_export(w, e.extension, e.text, false, cx);
                } else if constexpr (std::is_same_v<E, canvas::CanvasBoardEvent::PasteAssets>) {
                    paste_asset_library(w, *board, std::move(e.text), cx);
                } else if constexpr (std::is_same_v<E, canvas::CanvasBoardEvent::ExportBytes>) {
                    write_export(w, e.extension,
                                 std::string_view(reinterpret_cast<const char*>(e.bytes.data()),
                                                  e.bytes.size()),
                                 true, cx);
                } else if constexpr (std::is_same_v<E, canvas::CanvasBoardEvent::PasteRequest>) {
                    paste_status = paste_clipboard_onto_board(w, *board);
                    pasted = true;
                }
            },
            event);
        out.redraw = true;
    }
    if (window && out.focus) {
        window->focus(*out.focus == canvas::BoardFocus::CardEditor ? board->card_editor.focus
                                                                   : w.boards->canvas_board.focus);
    }
    if (open_path) open_card_file(w, *open_path, cx);
    if (out.redraw) cx.notify();
    // What the paste changed is written like any other change.
    if (pasted) drain_canvas_board(w, window, cx);
    if (paste_status && !board->save_error) set_status(w, std::move(*paste_status));
}

void commit_canvas_card_editor(AppWindow& w, WindowCx& cx) {
    CanvasBoard* board = canvas_board(w);
    if (!board || w.doc->view_kind != ViewKind::Canvas || !board->model.editing_node_id()) return;
    board->model.finish_editing_node();
    drain_canvas_board(w, nullptr, cx);
}

}  // namespace ombrix::app
