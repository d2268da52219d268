#include "ui/dialogs/move/move_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay move_overlay() {
    return Overlay{
        .id = "move-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.move_dialog.move_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.move_dialog.move_target.reset(); },
        .render = &render_modal_frame,
        .escape_priority = 12,
    };
}

}  // namespace ombrix::app
