#pragma once

// The plugin preferences dialog: the settings one plugin declares, the
// values being edited, and the inputs of its text and password settings.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/plugins/manifest.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

// The plugin whose settings are open and their values: every declared
// setting (its default filled in when nothing was saved) plus any further
// names the saved file held. Switches and choices are edited here
// directly; text and password settings in their inputs.
struct ActivePluginPreferences {
    std::string plugin_id;
    std::string plugin_name;
    // The name an English interface shows (english_entry).
    std::string english_name;
    std::vector<plugins::PluginPreference> preferences;
    marketplace::PreferenceValues values;
};

struct PluginPreferencesState {
    // The open dialog; none while closed.
    std::optional<ActivePluginPreferences> active_plugin_preferences;
    // One input per text or password setting, by setting name.
    std::vector<std::pair<std::string, EditorInput>> plugin_pref_editors;
    // Why the last save failed; the dialog stays open with the edits.
    std::optional<std::string> save_error;
};

// Its entry in the overlay table.
Overlay plugin_preferences_overlay();

}  // namespace ombrix::app
