// Creating board files: a canvas, a base or a drawing with its starter
// content, opened in its board. Adding cards to the canvas waits for the
// canvas board, so that row says so instead of writing a card nothing shows.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "i18n/locale.hpp"
#include "ombrix/bases/base_document.hpp"
#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/drawing/drawing_document.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

void close_tree_menu(AppWindow& w) {
    w.tree.tree_context_menu.reset();
    w.tree.tree_context_target.reset();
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
        set_status(w,
                   fmt::format("{}: {}",
                               prefers_chinese(w.appearance.locale) ? "创建失败" : "Create failed",
                               created.error().message()));
        cx.notify();
        return;
    }
    if (folder) w.tree.collapsed_folders.erase(*folder);
    w.tree.tree_rows_cache.invalidate();
    open_file_by_path_internal(w, *created, kind, cx);
    cx.notify();
}

}  // namespace

void create_canvas_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                      WindowCx& cx) {
    create_board_file(w, folder, "未命名白板", "canvas",
                      canvas::CanvasDocument::default_template("未命名白板").to_json_pretty(),
                      vault::NodeType::Canvas, cx);
}

void create_base_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                    WindowCx& cx) {
    create_board_file(w, folder, "数据库", "base", bases::BaseDocument{}.to_json_pretty(),
                      vault::NodeType::Base, cx);
}

void create_drawing_in(AppWindow& w, const std::optional<std::filesystem::path>& folder,
                       WindowCx& cx) {
    create_board_file(w, folder, "Drawing", "draw", drawing::DrawingDocument{}.to_json_pretty(),
                      vault::NodeType::Drawing, cx);
}

void add_note_to_canvas(AppWindow& w, const std::filesystem::path&, WindowCx& cx) {
    close_tree_menu(w);
    show_toast(
        w, prefers_chinese(w.appearance.locale) ? "白板尚不可用" : "Canvases are not available yet",
        ToastKind::Warning, cx);
    cx.notify();
}

}  // namespace ombrix::app
