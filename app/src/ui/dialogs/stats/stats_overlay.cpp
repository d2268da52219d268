/*
 * Describes the statistics dialog as an overlay entry whose open state is the flag
 * `stats_modal_open`. Closing clears the flag and drops the figures, so `current_vault_statistics`
 * computes them again when next called. Drawing goes to `render_stats_dialog`.
 */
#include "ui/dialogs/stats/stats_state.hpp"

#include "ui/app_window.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

ui::AnyElement render_stats_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                   ui::Context<AppWindow>& cx);

Overlay stats_overlay() {
    return Overlay{
        .id = "stats-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.stats->stats_modal_open; },
        .close =
            [](AppWindow& w, Overlay::Cx&) {
                w.stats->stats_modal_open = false;
                w.stats->figures.reset();
            },
        .render = &render_stats_dialog,
        .escape_priority = 22,
        .black_backdrop_alpha = 0x99,
    };
}

}  // namespace ombrix::app
