#include "ui/preview/preview_ops.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

void select_all_preview(AppWindow& w, ui::Context<AppWindow>& cx) {
    if (w.doc.document.blocks.empty()) return;
    w.preview.preview_selection_start = 0;
    w.preview.preview_selection_end = w.doc.document.blocks.size() - 1;
    cx.notify();
}

Overlay preview_context_menu_overlay() {
    return Overlay{
        .id = "preview-context-menu",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.preview.preview_context_menu.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.preview.preview_context_menu.reset(); },
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

Overlay preview_selection_overlay() {
    return Overlay{
        .id = "preview-selection",
        .is_open =
            [](const AppWindow& w, const ui::App&) {
                return w.preview.preview_dragging || w.preview.preview_text_selection.has_value();
            },
        .close =
            [](AppWindow& w, Overlay::Cx&) {
                w.preview.preview_selection_start.reset();
                w.preview.preview_selection_end.reset();
                w.preview.preview_dragging = false;
                w.preview.preview_text_selection.reset();
            },
        .escape_priority = 3,
        .after_escape = AfterEscape::KeepFocus,
    };
}

Overlay property_input_overlay() {
    return Overlay{
        .id = "property-input",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.preview.show_property_input; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.preview.show_property_input = false; },
        .escape_priority = 19,
    };
}

}  // namespace ombrix::app
