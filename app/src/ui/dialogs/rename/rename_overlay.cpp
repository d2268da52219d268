#include "ui/dialogs/rename/rename_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay rename_overlay() {
    return Overlay{
        .id = "rename-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.rename.rename_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.rename.rename_target.reset(); },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::RenameInput,
        .focus_rank = 4,
        .input = FocusSlot::RenameInput,
        .escape_priority = 11,
    };
}

}  // namespace ombrix::app
