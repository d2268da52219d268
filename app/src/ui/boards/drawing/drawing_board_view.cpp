// The window's drawing board and the glue between its events and the
// window: writing each change to the open drawing, the SVG export, the
// embed text, the conversion to a canvas, pasting and keyboard focus.

#include "ui/boards/drawing/drawing_board_view.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/note_exports.hpp"
#include "ui/file_tree/file_tree_state.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

core::Result<void> DrawingBoardView::load_json(std::string_view text, const fs::path& path) {
    board.load_json(text);
    loaded_path = path;
    save_error.reset();
    (void)board.take_outbox();
    return {};
}

void DrawingBoardView::load_unreadable(std::string_view reason, const fs::path& path) {
    board.load_unreadable(reason);
    loaded_path = path;
    save_error.reset();
    (void)board.take_outbox();
}

std::string DrawingBoardView::to_json_pretty() const {
    return board.document().to_json_pretty();
}

std::optional<std::string> DrawingBoardView::unreadable_reason() const {
    if (!board.read_only()) return std::nullopt;
    return board.read_only_reason();
}

DrawingBoardView* drawing_board_view(AppWindow& w) {
    return dynamic_cast<DrawingBoardView*>(w.boards->drawing_board.document.get());
}

const DrawingBoardView* drawing_board_view(const AppWindow& w) {
    return dynamic_cast<const DrawingBoardView*>(w.boards->drawing_board.document.get());
}

void create_drawing_board(AppWindow& w, WindowCx&) {
    w.boards->drawing_board.document = std::make_shared<DrawingBoardView>();
}

namespace {

// The drawing's file name without ".draw", as the embed text and the
// canvas conversion name it.
std::string drawing_stem(const DrawingBoardView& view) {
    std::string name = core::to_valid_utf8(view.loaded_path.filename().string());
    if (name.ends_with(".draw")) name.resize(name.size() - 5);
    return name;
}

// The open drawing gets the board's text, only while it is the view shown
// (encrypted again while its file is encrypted). A failed write keeps the
// change in the board and says so; the status never claims a save that did
// not happen.
void write_change(AppWindow& w, DrawingBoardView& view, const std::string& drawing) {
    if (w.doc->view_kind != ViewKind::Drawing || view.loaded_path.empty() ||
        view.loaded_path != w.doc->path || view.board.read_only()) {
        return;
    }
    write_board_change(w, view, drawing);
}

void copy_embed(AppWindow& w, const DrawingBoardView& view, WindowCx& cx) {
    if (view.loaded_path.empty()) return;
    std::string embed = fmt::format("![[{}.draw]]", drawing_stem(view));
    if (!copy_to_clipboard(w, embed, cx)) return;
    set_status(w, LocalText{fmt::format("已复制嵌入语法 {} 到剪贴板", embed),
                            fmt::format("Copied the embed {} to the clipboard", embed)});
}

// The drawing as a canvas in the vault root under the drawing's name, or
// the next free name beside it: an existing canvas is never replaced. A
// failed write opens nothing and says why.
void convert_to_canvas(AppWindow& w, const DrawingBoardView& view, WindowCx& cx) {
    if (view.loaded_path.empty()) return;
    std::string canvas_text = view.board.document().to_canvas_document().to_json_pretty();
    auto created =
        w.vault.create_file_with_ext(std::nullopt, drawing_stem(view), "canvas", canvas_text);
    if (!created) {
        spdlog::warn("Could not convert the drawing {} to a canvas: {}", view.loaded_path.string(),
                     created.error().full_message());
        const std::string error = created.error().message();
        set_status(w, LocalText{fmt::format("转换为白板失败: {}", error),
                                fmt::format("Converting to a canvas failed: {}", error)});
        return;
    }
    w.tree->tree_rows_cache.invalidate();
    std::string name = core::to_valid_utf8(created->stem().string());
    open_file_by_path_internal(w, *created, vault::NodeType::Canvas, cx);
    set_status(w, LocalText{fmt::format("已将草图转换为结构化白板 {}.canvas", name),
                            fmt::format("Converted the sketch into the canvas {}.canvas", name)});
}

std::optional<std::string> clipboard_text(AppWindow& w) {
    if (!w.env.clipboard) return std::nullopt;
    auto item = w.env.clipboard->read();
    if (!item) return std::nullopt;
    return item->text();
}

}  // namespace

void drain_drawing_board(AppWindow& w, ui::Window* window, WindowCx& cx) {
    DrawingBoardView* view = drawing_board_view(w);
    if (!view) return;
    bool redraw = false;
    bool focus = false;
    // A paste adds a shape, which queues its own change: drain until quiet.
    for (int round = 0; round < 4; ++round) {
        drawing::DrawingBoardOutbox out = view->board.take_outbox();
        redraw = redraw || out.redraw || !out.events.empty();
        focus = focus || out.focus;
        if (out.events.empty()) break;
        for (auto& event : out.events) {
            std::visit(
                [&](auto& e) {
                    using E = std::decay_t<decltype(e)>;
                    using Event = drawing::DrawingBoardEvent;
                    if constexpr (std::is_same_v<E, Event::Changed>) {
                        write_change(w, *view, e.text);
                    } else if constexpr (std::is_same_v<E, Event::ExportSvg>) {
                        export_drawing_svg(w, e.svg, cx);
                    } else if constexpr (std::is_same_v<E, Event::CopyEmbed>) {
                        copy_embed(w, *view, cx);
                    } else if constexpr (std::is_same_v<E, Event::ConvertToCanvas>) {
                        convert_to_canvas(w, *view, cx);
                    } else if constexpr (std::is_same_v<E, Event::PasteRequest>) {
                        if (auto pasted = clipboard_text(w)) view->board.paste_text(*pasted);
                    }
                },
                event);
        }
    }
    if (window && focus) window->focus(w.boards->drawing_board.focus);
    if (redraw) cx.notify();
}

}  // namespace ombrix::app
