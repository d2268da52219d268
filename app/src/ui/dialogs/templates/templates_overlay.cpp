#include "ui/dialogs/templates/templates_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay templates_overlay() {
    return Overlay{
        .id = "template-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.templates.template_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.templates.template_modal_open = false; },
        .render = &render_modal_frame,
        .escape_priority = 17,
    };
}

}  // namespace ombrix::app
