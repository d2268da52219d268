/*
 * Describes the preferences dialog to the overlay table, with the optional active plugin as its
 * only open flag, so closing through the table discards unsaved edits just as the cancel button
 * does.
 */
#include "ui/app_window.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

// Declared here because no header offers it; the signature must match the definition in
// render_plugin_preferences.cpp, or linking fails.
ui::AnyElement render_plugin_preferences(const Overlay& overlay, AppWindow& w,
                                         const ThemeRoles& roles, ui::Context<AppWindow>& cx);

Overlay plugin_preferences_overlay() {
    return Overlay{
        .id = "plugin-prefs",
        .is_open =
            [](const AppWindow& w, const ui::App&) {
                return w.plugin_prefs->active_plugin_preferences.has_value();
            },
        .close = [](AppWindow& w, Overlay::Cx&) { close_plugin_preferences(w); },
        .render = &render_plugin_preferences,
        // No input takes focus on opening; one clicked into keeps it over
        // the marketplace's search beneath.
        .focus_claim = FocusClaim::KeepsOwnInput,
        .claimed_slot = FocusSlot::PluginPreferenceInput,
        .focus_rank = -1,
        .input = FocusSlot::PluginPreferenceInput,
        .escape_priority = 24,
    };
}

}  // namespace ombrix::app
