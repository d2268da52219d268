// Creating board files and adding cards to the canvas. The boards that
// write these documents are not part of the window yet, so these say so
// instead of writing a file no board can read.

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

void not_yet(AppWindow& w, const char* zh, const char* en, WindowCx& cx) {
    show_toast(w, prefers_chinese(w.appearance.locale) ? zh : en, ToastKind::Warning, cx);
    w.tree.tree_context_menu.reset();
    w.tree.tree_context_target.reset();
    cx.notify();
}

}  // namespace

void create_canvas_in(AppWindow& w, const std::optional<std::filesystem::path>&, WindowCx& cx) {
    not_yet(w, "白板尚不可用", "Canvases are not available yet", cx);
}

void create_base_in(AppWindow& w, const std::optional<std::filesystem::path>&, WindowCx& cx) {
    not_yet(w, "数据库尚不可用", "Bases are not available yet", cx);
}

void create_drawing_in(AppWindow& w, const std::optional<std::filesystem::path>&, WindowCx& cx) {
    not_yet(w, "画板尚不可用", "Drawings are not available yet", cx);
}

void add_note_to_canvas(AppWindow& w, const std::filesystem::path&, WindowCx& cx) {
    not_yet(w, "白板尚不可用", "Canvases are not available yet", cx);
}

}  // namespace ombrix::app
