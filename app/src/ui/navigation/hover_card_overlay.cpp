/*
 * Describes the hover card to the overlay table: it counts as open exactly while hover_preview
 * holds a value, so closing it means clearing that value.
 */
#include "ui/app_window.hpp"

#include "ui/navigation/navigation_state.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

Overlay hover_card_overlay() {
    return Overlay{
        .id = "hover-preview-card",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.nav->hover_preview.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.nav->hover_preview.reset(); },
        .keys = OverlayKeys::Shares,
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
    };
}

}  // namespace ombrix::app
