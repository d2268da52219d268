#include "ui/dialogs/stats/stats_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay stats_overlay() {
    return Overlay{
        .id = "stats-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.stats.stats_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.stats.stats_modal_open = false; },
        .render = &render_modal_frame,
        .escape_priority = 22,
    };
}

}  // namespace ombrix::app
