#pragma once

// Opening, editing and saving a plugin's preferences.

#include <optional>
#include <string>

#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;
struct PluginPreferencesState;
struct EditorInput;

// Opens the dialog for `entry` with the saved `values`: a secret setting's
// value comes from the credential store when it holds one; a setting
// without a value gets its default (or ""). Text and password settings get
// an input each (a password's input shows bullets).
void open_plugin_preferences(AppWindow& w, const marketplace::RegistryPluginEntry& entry,
                             marketplace::PreferenceValues values, ui::Context<AppWindow>& cx);

// Sets a switch's or choice's value while the dialog is open.
void set_plugin_preference_value(AppWindow& w, const std::string& name, std::string value,
                                 ui::Context<AppWindow>& cx);

// The value a switch counts as on: exactly "true" or "1".
bool is_preference_checked(const std::string& value);

// Saves the values: text and password inputs trimmed at both ends,
// password values into the credential store, the rest into the plugin's
// preferences file. Success closes the dialog and says "已保存「{}」偏好配置"
// ("Saved the preferences of …" in English);
// a failure says "保存偏好配置失败: {}" and leaves the dialog open with
// the edited values and the reason shown. False when nothing was open or
// the save failed.
bool save_active_plugin_preferences(AppWindow& w, ui::Context<AppWindow>& cx);

// Closes the dialog without saving.
void close_plugin_preferences(AppWindow& w);

// The input of setting `name`, none when it has none.
const EditorInput* plugin_preference_input(const PluginPreferencesState& s,
                                           const std::string& name);

}  // namespace ombrix::app
