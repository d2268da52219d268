/*
 * Describes the find bar to the overlay table; closing goes through close_find_bar, so the
 * editor's highlights are cleared along with the open flag.
 */
#include "ui/app_window.hpp"
#include "ui/find/find_ops.hpp"
#include "ui/find/find_state.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

Overlay find_bar_overlay() {
    return Overlay{
        .id = "find-bar",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.find->find_bar_open; },
        .close = [](AppWindow& w, Overlay::Cx& cx) { close_find_bar(w, cx); },
        .keys = OverlayKeys::Shares,
        .escape_priority = 2,
    };
}

}  // namespace ombrix::app
