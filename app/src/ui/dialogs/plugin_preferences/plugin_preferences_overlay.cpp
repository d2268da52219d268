#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay plugin_preferences_overlay() {
    return Overlay{
        .id = "plugin-prefs",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.plugin_prefs.plugin_preferences_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.plugin_prefs.plugin_preferences_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::KeepsOwnInput,
        .claimed_slot = FocusSlot::PluginPreferenceInput,
        .focus_rank = -1,
        .input = FocusSlot::PluginPreferenceInput,
        .escape_priority = 24,
    };
}

}  // namespace ombrix::app
