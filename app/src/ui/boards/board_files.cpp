// Creating board files: a canvas, a base or a drawing with its starter
// content, opened in its board; a note added as a card to the canvas the
// board holds.

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/bases/base_document.hpp"
#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/drawing/drawing_document.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

void close_tree_menu(AppWindow& w) {
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
}

// Writes `content` as "<stem>.<extension>" (the next free name) in the
// folder, unfolds the folder and opens the file as `kind`. A refused write
// is shown in the status bar and opens nothing.
void create_board_file(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                       std::string_view stem, std::string_view extension,
                       const std::string& content, vault::NodeType kind, WindowCx& cx) {
    close_tree_menu(w);
    auto created = w.vault.create_file_with_ext(folder, stem, extension, content);
    if (!created) {
        spdlog::warn("Could not create {}.{}: {}", stem, extension, created.error().full_message());
        set_status(w, LocalText{fmt::format("创建失败: {}", created.error().message()),
                                fmt::format("Create failed: {}", created.error().message())});
        cx.notify();
        return;
    }
    if (folder) w.tree->collapsed_folders.erase(*folder);
    w.tree->tree_rows_cache.invalidate();
    open_file_by_path_internal(w, *created, kind, cx);
    cx.notify();
}

}  // namespace

void create_canvas_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                      WindowCx& cx) {
    const char* stem = prefers_chinese(w.appearance->locale) ? "未命名白板" : "Untitled Canvas";
    create_board_file(
        w, folder, stem, "canvas",
        canvas::CanvasDocument::default_template(stem, prefers_chinese(w.appearance->locale))
            .to_json_pretty(),
        vault::NodeType::Canvas, cx);
}

void create_base_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                    WindowCx& cx) {
    const bool zh = prefers_chinese(w.appearance->locale);
    bases::BaseDocument doc;
    if (!zh) doc.title = "Vault Base";
    create_board_file(w, folder, zh ? "数据库" : "Base", "base", doc.to_json_pretty(),
                      vault::NodeType::Base, cx);
}

void create_drawing_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                       WindowCx& cx) {
    create_board_file(w, folder, "Drawing", "draw", drawing::DrawingDocument{}.to_json_pretty(),
                      vault::NodeType::Drawing, cx);
}

void add_note_to_canvas(AppWindow& w, const std::filesystem::path& path, WindowCx& cx) {
    close_tree_menu(w);
    CanvasBoard* board = canvas_board(w);
    // The canvas must still be there: a card is never the reason a deleted
    // canvas comes back.
    std::error_code ec;
    if (!board || board->loaded_path.empty() || board->file_removed || board->model.read_only() ||
        !std::filesystem::is_regular_file(board->loaded_path, ec)) {
        show_toast(w, LocalText{"没有打开的白板，未添加卡片", "No canvas is open; no card added"},
                   ToastKind::Warning, cx);
        cx.notify();
        return;
    }
    std::filesystem::path rel = path.lexically_relative(w.vault.root());
    if (rel.empty() || rel.native().starts_with("..")) rel = path;
    std::string stem = path.stem().string();
    if (stem.empty() || !core::is_valid_utf8(stem)) stem = "Note";
    board->model.add_file_card_at(core::to_valid_utf8(rel.generic_string()), stem);
    drain_canvas_board(w, nullptr, cx);
    if (board->save_error) return;
    show_toast(w, LocalText{"已将文档卡片添加至白板", "Added note card to canvas"},
               ToastKind::Success, cx);
    cx.notify();
}

}  // namespace ombrix::app
