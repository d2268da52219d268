#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay delete_confirm_overlay() {
    return Overlay{
        .id = "delete-confirm",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.delete_confirm.delete_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.delete_confirm.delete_target.reset(); },
        .render = &render_modal_frame,
        .escape_priority = 10,
    };
}

}  // namespace ombrix::app
