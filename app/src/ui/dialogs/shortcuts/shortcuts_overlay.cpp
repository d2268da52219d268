#include "ui/dialogs/shortcuts/shortcuts_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay shortcuts_overlay() {
    return Overlay{
        .id = "shortcuts-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.shortcuts.shortcuts_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.shortcuts.shortcuts_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::ShortcutFilterInput,
        .focus_rank = 2,
        .escape_priority = 27,
        .black_backdrop_alpha = 0xaa,
    };
}

}  // namespace ombrix::app

namespace ombrix::app {

void open_shortcuts_modal(AppWindow& w, ui::Context<AppWindow>& cx) {
    w.shortcuts.shortcuts_open = true;
    w.shortcuts.shortcut_filter.clear();
    w.update_editor(w.shortcuts.shortcut_filter_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    cx.notify();
}

void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                        ui::Context<AppWindow>& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.shortcuts.shortcut_filter = changed->text;
        cx.notify();
    }
}

}  // namespace ombrix::app
