// The plugin preferences dialog: one row per declared setting with its
// control (a switch, option chips, or a text or password input), the
// reason of a failed save, and the close and save buttons.

#include <fmt/core.h>

#include <string>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "i18n/locale.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using plugins::PluginPrefType;

// Returns one of the two pointers as it is, so both texts must outlive the use of the result. The
// callers here pass string literals.
const char* prefs_text(bool zh, const char* chinese, const char* english) {
    return zh ? chinese : english;
}

// Size 12 text in the given colour, used for the chips, descriptions, the required mark and the
// error alike.
ui::Div pref_text(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

// A clickable chip that sets setting `name` to `value`; bold on
// `on_background` while `on`.
ui::Div value_chip(std::string id, std::string label, bool on, ui::Rgba on_background,
                   float padding_x, std::string name, std::string value, const ThemeRoles& r,
                   Cx& cx) {
    // The whole look follows from `on`: a lit chip has the given background with panel-coloured
    // text, an unlit one a raised surface with muted text. The value to set is fixed when the chip
    // is drawn, so a click needs no knowledge of the current state.
    ui::Div chip =
        ui::div()
            .id(std::move(id))
            .px(ui::px(padding_x))
            .py(ui::px(4))
            .rounded(ui::px(6))
            .bg(on ? on_background : r.surface_raised)
            .cursor_pointer()
            .child(pref_text(std::move(label), on ? r.panel : r.text_muted))
            .on_click(cx.listener([name = std::move(name), value = std::move(value)](
                                      AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                // The listener owns its copies of the name and value, as it runs after this render
                // has ended. The call notifies, and the redraw builds new chips from the changed
                // value.
                set_plugin_preference_value(self, name, value, c);
            }));
    if (on) chip.font_weight(uint16_t{700});
    return chip;
}

// Picks the control by the setting's type. Switches and choices are drawn from `value` and return
// inside the switch; text and password settings leave it and share the editor box below, which
// doesn't use `value`.
ui::Div control(const plugins::PluginPreference& pref, const std::string& value, bool zh,
                const PluginPreferencesState& s, const ThemeRoles& r, Cx& cx) {
    switch (pref.type) {
        case PluginPrefType::Checkbox: {
            // The chip is given the opposite of the current state to set. A saved "1" shows as on;
            // one click stores "false" and the next stores "true", so the "1" does not come back.
            const bool checked = is_preference_checked(value);
            // The weight is set again on the finished chip, so a switch is bold when off as well,
            // unlike an option chip.
            return ui::div().flex_row().child(
                value_chip(fmt::format("pref-chk-{}", pref.name),
                           checked ? prefs_text(zh, "✓ 已启用", "✓ On")
                                   : prefs_text(zh, "○ 已禁用", "○ Off"),
                           checked, r.success, 10, pref.name, checked ? "false" : "true", r, cx)
                    .font_weight(uint16_t{700}));
        }
        case PluginPrefType::Dropdown: {
            ui::Div options = ui::div().flex_row().flex_wrap().gap(ui::px(6));
            // One chip per option in declared order. With options "a" and "b" and the value "b",
            // only the second is lit; a value that matches none of them leaves every chip unlit.
            for (const auto& option : pref.options) {
                const std::string label =
                    zh ? option : std::string(marketplace::english_option_label(option));
                // Only the label is translated. The id, the comparison and the stored value use
                // the declared option, so a choice made in one language is still recognised in the
                // other.
                options.child(value_chip(fmt::format("pref-opt-{}-{}", pref.name, option), label,
                                         option == value, r.accent, 8, pref.name, option, r, cx));
            }
            return options;
        }
        case PluginPrefType::Text:
        case PluginPrefType::Password:
            break;
    }
    const EditorInput* input = plugin_preference_input(s, pref.name);
    // A setting without an editor gets an empty element, so its row still shows the title and
    // description.
    if (!input) return ui::div();
    // The editor entity itself is the child, so what is typed lives in it across redraws; this box
    // only gives it a frame and a fixed height.
    return ui::div()
        .id(fmt::format("pref-input-{}", pref.name))
        .h(ui::px(32))
        .w_full()
        .rounded(ui::px(6))
        .bg(r.panel)
        .border_1()
        .border_color(r.border)
        .overflow_hidden()
        .child(input->entity);
}

// The row of setting `pref` of plugin `plugin_id`; its title and
// description in English unless `zh` (english_preference).
ui::Div setting_row(const plugins::PluginPreference& pref, const std::string& plugin_id,
                    const std::string& value, bool zh, const PluginPreferencesState& s,
                    const ThemeRoles& r, Cx& cx) {
    // Used for the title and description only. The control below gets the original `pref`, whose
    // name and options are the keys under which values are stored.
    const plugins::PluginPreference shown =
        zh ? pref : marketplace::english_preference(plugin_id, pref);
    // Stays an empty element for an optional setting, as the row's head takes a trailing part
    // either way.
    ui::Div trailing = ui::div();
    if (pref.required) trailing = pref_text(prefs_text(zh, "* 必填", "* Required"), r.danger);
    return ui::div()
        .id(fmt::format("pref-row-{}", pref.name))
        .flex_shrink_0()
        .p(ui::px(12))
        .rounded(ui::px(8))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .flex_col()
        .gap(ui::px(6))
        .child(widgets::row_head(shown.title, r.text, std::move(trailing)))
        .child(pref_text(shown.description, r.text_faint))
        .child(control(pref, value, zh, s, r, cx));
}

}  // namespace

// Kept outside the unnamed namespace because the overlay's file refers to it by name. It only
// reads the dialog state; every change comes from a listener and leads to a new render.
ui::AnyElement render_plugin_preferences(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                         Cx& cx) {
    const PluginPreferencesState& s = *w.plugin_prefs;
    // Dereferenced without a check: the overlay counts as open only while this optional is set, so
    // it must not be drawn otherwise.
    const ActivePluginPreferences& active = *s.active_plugin_preferences;
    const bool zh = prefers_chinese(w.appearance->locale);
    // Many settings scroll inside the card, so the buttons stay in view.
    ui::Div settings = ui::div()
                           .id("plugin-prefs-list")
                           .max_h(ui::px(480))
                           .overflow_y_scroll()
                           .flex_col()
                           .gap(ui::px(12));
    for (const auto& pref : active.preferences) {
        auto found = active.values.find(pref.name);
        // Opening gives every declared setting a value, so the default is only a fallback here. It
        // is looked up with find because the state is const and drawing must not add names to it.
        const std::string value =
            found != active.values.end() ? found->second : pref.default_value.value_or("");
        // For a text or password setting this value can lag behind what is typed, since the
        // editors are read only on saving. The row shows the editor, so the user sees the current
        // text.
        settings.child(setting_row(pref, active.plugin_id, value, zh, s, r, cx));
    }
    ui::Div card =
        widgets::modal_card({.id = "plugin-prefs-card",
                             .width = 560,
                             .padding = 20,
                             .radius = 12,
                             .border = r.accent},
                            r)
            .child(widgets::modal_header(
                {.title = zh ? fmt::format("⚙️「{}」偏好设置", active.plugin_name)
                             : fmt::format("⚙️ Preferences of \"{}\"", active.english_name),
                 .title_color = r.accent,
                 .title_id = "plugin-prefs-title",
                 .subtitle = prefs_text(zh,
                                        "声明式设置架构：修改后自动持久化到 "
                                        ".plugins/preferences/，实时生效",
                                        "Saved to .plugins/preferences/ and in effect at once")},
                r))
            .child(std::move(settings));
    // Added after the scrolling list and before the buttons, so the reason of a failed save is in
    // view however far the list is scrolled. It stays until a later save succeeds and closes the
    // dialog, or the dialog is closed or opened anew.
    if (s.save_error) {
        card.child(ui::div()
                       .id("plugin-prefs-error")
                       .py(ui::px(6))
                       .px(ui::px(12))
                       .rounded(ui::px(6))
                       .bg(r.error_background)
                       .border_1()
                       .border_color(r.danger)
                       .child(pref_text(fmt::format("⚠️ {}", *s.save_error), r.danger)));
    }
    // Added last so that the buttons sit below the optional error box. The save listener ignores
    // the returned bool: a success closes the dialog, and a failure sets the error that the next
    // render shows.
    card.child(widgets::confirm_row(
        {.cancel = {.id = "prefs-close-btn",
                    .label = prefs_text(zh, "取消关闭", "Cancel"),
                    .on_click =
                        cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                            // Closing alone doesn't ask for a redraw, so the notify after it is
                            // needed for the dialog to vanish from the screen.
                            close_plugin_preferences(self);
                            c.notify();
                        })},
         .confirm = {.id = "prefs-save-btn",
                     .label = prefs_text(zh, "💾 保存偏好设置", "💾 Save Preferences"),
                     .color = r.accent,
                     .on_click =
                         cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                        Cx& c) { save_active_plugin_preferences(self, c); })},
         .top_padding = 8},
        r));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace ombrix::app
