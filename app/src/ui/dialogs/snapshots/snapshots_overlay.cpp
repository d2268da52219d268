/*
 * Describes the snapshot dialog to the overlay table: how to tell that it is open, draw it and
 * close it. Closing also forgets the listed note, so that the next opening reads the snapshots
 * afresh.
 */
#include "ui/dialogs/snapshots/snapshots_state.hpp"

#include "ui/app_window.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

// Defined in render_snapshots.cpp; the two signatures have to match.
ui::AnyElement render_snapshots_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                       ui::Context<AppWindow>& cx);

Overlay snapshots_overlay() {
    return Overlay{
        .id = "snapshot-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.snapshots->snapshot_modal_open; },
        .close =
            [](AppWindow& w, Overlay::Cx&) {
                w.snapshots->snapshot_modal_open = false;
                w.snapshots->listed_note.reset();
            },
        .render = &render_snapshots_dialog,
        .escape_priority = 23,
        .black_backdrop_alpha = 0xaa,
    };
}

}  // namespace ombrix::app
