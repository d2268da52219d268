#include "ui/palette/palette_ops.hpp"

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

void open_command_palette(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    PaletteState& p = w.command_palette;
    p.palette_open = true;
    p.palette_selected = 0;
    w.update_editor(p.palette_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) p.palette_input.focus.focus(*window);
    cx.notify();
}

void handle_palette_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Changed>()) {
        w.command_palette.palette_selected = 0;
        cx.notify();
    }
}

Overlay palette_overlay() {
    return Overlay{
        .id = "command-palette",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.command_palette.palette_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.command_palette.palette_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::PaletteInput,
        .focus_rank = 0,
        .input = FocusSlot::PaletteInput,
        .escape_priority = 15,
    };
}

}  // namespace ombrix::app
