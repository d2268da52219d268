/*
 * Carries a plugin's settings from the saved values into an editable dialog state and back to
 * storage. Opening merges saved values, stored passwords and defaults, and builds an editor for
 * each text or password setting. While the dialog is open, switches and choices write straight
 * into the active values, but typed text stays in the editors until a save collects it. Saving
 * then sends passwords to the credential store and the rest to the plugin's file, and closes the
 * dialog only if both succeed.
 */
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "i18n/locale.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

using plugins::PluginPrefType;

// Decides for both opening and saving which settings have an editor. A new type that is typed in
// must be added here, or it gets no editor and its text is not collected.
bool has_input(PluginPrefType type) {
    return type == PluginPrefType::Text || type == PluginPrefType::Password;
}

// A one-line input holding `text`; a password's shows bullets.
EditorInput make_preference_input(AppWindow& w, const std::string& text, bool masked,
                                  ui::Context<AppWindow>& cx) {
    EditorInput input;
    // The editor is set up fully inside the factory, so it has its one-line shape, its masking and
    // the current light or dark mode from the start.
    input.entity = cx.app().make<MarkdownEditor>([&](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e(text);
        e.single_line = true;
        e.gutter_width = 0;
        e.padding_x = 8;
        e.padding_y = 4;
        e.masked = masked;
        e.light_theme = w.appearance->light_mode;
        return e;
    });
    // The focus handle is asked of the editor after it has become an entity and is kept beside it
    // in the EditorInput.
    input.focus = input.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    return input;
}

}  // namespace

// The comparison is exact and case-sensitive: "True", "yes" and "on" all count as off.
bool is_preference_checked(const std::string& value) {
    return value == "true" || value == "1";
}

// A linear search by name. The pointer leads into the vector of editors, so it must not be kept
// across opening or closing the dialog, which replace or clear that vector.
const EditorInput* plugin_preference_input(const PluginPreferencesState& s,
                                           const std::string& name) {
    for (const auto& [input_name, input] : s.plugin_pref_editors) {
        if (input_name == name) return &input;
    }
    return nullptr;
}

void open_plugin_preferences(AppWindow& w, const marketplace::RegistryPluginEntry& entry,
                             marketplace::PreferenceValues values, ui::Context<AppWindow>& cx) {
    marketplace::CredentialStore& secrets = plugin_credentials(w);
    // Collected in a local list and moved into the state after the loop, so the state gets the
    // editors and the values of one plugin together.
    std::vector<std::pair<std::string, EditorInput>> inputs;
    for (const auto& pref : entry.preferences) {
        if (pref.type == PluginPrefType::Password) {
            // A stored password wins over whatever `values` held under that name. When the store
            // gives none, the passed value stays, or the default is filled in below.
            if (auto stored = secrets.read(entry.id, pref.name)) values[pref.name] = *stored;
        }
        // Fills in only a missing name: a saved "dark" stays "dark" when the default is "light".
        // After this line the name is sure to exist for the lookup below.
        values.try_emplace(pref.name, pref.default_value.value_or(""));
        if (!has_input(pref.type)) continue;
        EditorInput input =
            make_preference_input(w, values[pref.name], pref.type == PluginPrefType::Password, cx);
        // A later setting of the same name takes the earlier one's input.
        std::erase_if(inputs, [&](const auto& named) { return named.first == pref.name; });
        inputs.emplace_back(pref.name, std::move(input));
    }
    PluginPreferencesState& s = *w.plugin_prefs;
    s.plugin_pref_editors = std::move(inputs);
    s.save_error.reset();
    s.active_plugin_preferences =
        ActivePluginPreferences{.plugin_id = entry.id,
                                .plugin_name = entry.name,
                                .english_name = marketplace::english_entry(entry).name,
                                .preferences = entry.preferences,
                                .values = std::move(values)};
    cx.notify();
}

// Changes only the value in memory; nothing is stored until save_active_plugin_preferences runs. A
// call that arrives after the dialog has closed does nothing.
void set_plugin_preference_value(AppWindow& w, const std::string& name, std::string value,
                                 ui::Context<AppWindow>& cx) {
    auto& active = w.plugin_prefs->active_plugin_preferences;
    if (!active) return;
    active->values[name] = std::move(value);
    cx.notify();
}

bool save_active_plugin_preferences(AppWindow& w, ui::Context<AppWindow>& cx) {
    PluginPreferencesState& s = *w.plugin_prefs;
    if (!s.active_plugin_preferences) return false;
    ActivePluginPreferences& active = *s.active_plugin_preferences;
    for (const auto& pref : active.preferences) {
        if (!has_input(pref.type)) continue;
        if (const EditorInput* input = plugin_preference_input(s, pref.name)) {
            // Copied into the active values before anything is written, so they hold the typed
            // text even if the save fails. "  abc " becomes "abc", while spaces inside the text
            // stay.
            active.values[pref.name] = std::string(core::trim(w.editor_text(*input, cx.app())));
        }
    }
    // Password values go to the credential store and never into the file.
    marketplace::CredentialStore& secrets = plugin_credentials(w);
    // A copy, because passwords are erased from it below. The active values must keep them for the
    // has_secret check and for a dialog that stays open after a failure.
    marketplace::PreferenceValues file_values = active.values;
    // Starts as a success, so a plugin without passwords goes straight on to writing its file.
    core::VoidResult saved;
    for (const auto& pref : active.preferences) {
        if (pref.type != PluginPrefType::Password) continue;
        auto value = file_values.find(pref.name);
        // Also reached when two password settings share a name: the first pass wrote and erased
        // the value, so the second finds nothing and moves on.
        if (value == file_values.end()) continue;
        if (auto stored = secrets.write(active.plugin_id, pref.name, value->second); !stored) {
            // The first failure ends the loop and, through the check below, keeps the preferences
            // file from being written.
            saved = std::unexpected(stored.error());
            break;
        }
        file_values.erase(value);
    }
    if (saved) {
        saved = marketplace::save_plugin_preferences(plugins_folder(w), active.plugin_id,
                                                     file_values, secrets);
    }
    if (!saved) {
        // The dialog stays open with what was typed, and says why.
        LocalText message{
            fmt::format("保存偏好配置失败: {}", saved.error().message()),
            fmt::format("Could not save the preferences: {}", saved.error().message())};
        // The reason is copied out in the current language before the message is moved into the
        // status line; the other order would read moved-from text.
        s.save_error = prefers_chinese(w.appearance->locale) ? message.chinese : message.english;
        set_status(w, std::move(message));
        cx.notify();
        return false;
    }
    // Looks at the active values, since the file's copy no longer holds any passwords. Only a
    // password that isn't empty calls for the longer message.
    const bool has_secret =
        std::ranges::any_of(active.preferences, [&](const plugins::PluginPreference& pref) {
            auto value = active.values.find(pref.name);
            return pref.type == PluginPrefType::Password && value != active.values.end() &&
                   !value->second.empty();
        });
    if (has_secret && secrets.session_only()) {
        // Nothing secret went to disk, and it will not outlive this session.
        set_status(
            w,
            LocalText{fmt::format("已保存「{}」偏好配置；未找到系统钥匙串，密码仅在本次运行中保留",
                                  active.plugin_name),
                      fmt::format("Saved the preferences of \"{}\"; no keyring found, so "
                                  "its passwords are kept for this session only",
                                  active.english_name)});
    } else {
        set_status(w,
                   LocalText{fmt::format("已保存「{}」偏好配置", active.plugin_name),
                             fmt::format("Saved the preferences of \"{}\"", active.english_name)});
    }
    // Must come after the status texts: closing resets the optional that `active` refers to, and
    // those texts read its names.
    close_plugin_preferences(w);
    cx.notify();
    return true;
}

// Clears the values, the editors and the error together, so nothing typed for one plugin shows up
// in the next. It doesn't notify; the save and the cancel button do that themselves.
void close_plugin_preferences(AppWindow& w) {
    PluginPreferencesState& s = *w.plugin_prefs;
    s.active_plugin_preferences.reset();
    s.plugin_pref_editors.clear();
    s.save_error.reset();
}

}  // namespace ombrix::app
