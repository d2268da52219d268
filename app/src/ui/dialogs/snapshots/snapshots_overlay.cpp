#include "ui/dialogs/snapshots/snapshots_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay snapshots_overlay() {
    return Overlay{
        .id = "snapshot-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.snapshots.snapshot_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.snapshots.snapshot_modal_open = false; },
        .render = &render_modal_frame,
        .escape_priority = 23,
    };
}

}  // namespace ombrix::app
