#include "ui/dialogs/quick_capture/quick_capture_state.hpp"

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay quick_capture_overlay() {
    return Overlay{
        .id = "quick-capture",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.quick_capture.quick_capture_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.quick_capture.quick_capture_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::QuickCaptureInput,
        .focus_rank = 7,
        .input = FocusSlot::QuickCaptureInput,
        .escape_priority = 16,
    };
}

}  // namespace ombrix::app

namespace ombrix::app {

void open_quick_capture(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    w.quick_capture.quick_capture_open = true;
    w.update_editor(w.quick_capture.quick_capture_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) w.quick_capture.quick_capture_input.focus.focus(*window);
    cx.notify();
}

}  // namespace ombrix::app
