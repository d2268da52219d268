/*
 * Describes the settings dialog as an overlay entry: opening state and closing both go through the
 * window's settings_open flag, render_settings draws it, and the update feed field is its input
 * slot.
 */
#include "ui/dialogs/settings/settings_state.hpp"

#include "ui/app_window.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

ui::AnyElement render_settings(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                               ui::Context<AppWindow>& cx);

Overlay settings_overlay() {
    return Overlay{
        .id = "settings-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.settings->settings_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.settings->settings_open = false; },
        .render = &render_settings,
        .input = FocusSlot::UpdateFeedInput,
        .escape_priority = 18,
    };
}

}  // namespace ombrix::app
