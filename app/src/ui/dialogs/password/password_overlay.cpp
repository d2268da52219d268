#include "ui/dialogs/password/password_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay password_overlay() {
    return Overlay{
        .id = "e2ee-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.password.password_dialog_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.password.password_dialog_open = false; },
        .render = &render_modal_frame,
        .input = FocusSlot::PasswordInput,
        .escape_priority = 28,
    };
}

}  // namespace ombrix::app
