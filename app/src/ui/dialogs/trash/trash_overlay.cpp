#include "ui/dialogs/trash/trash_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay trash_overlay() {
    return Overlay{
        .id = "trash-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.trash.trash_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.trash.trash_modal_open = false; },
        .render = &render_modal_frame,
        .escape_priority = 21,
        .black_backdrop_alpha = 0x99,
    };
}

}  // namespace ombrix::app
