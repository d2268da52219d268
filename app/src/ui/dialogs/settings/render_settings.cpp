// The settings dialog: language, theme and presets, preview font size,
// readable width, automatic saving and software updates. Every control
// saves its setting at once; the dialog itself holds nothing.

#include <fmt/core.h>

#include <cmath>

#include "i18n/locale.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/update/version.hpp"
#include "theme/theme_presets.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/dialogs/settings/settings_model.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/update/update_ops.hpp"
#include "ui/update/update_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Returns the element itself, so callers can chain an id, weight or padding onto it, as the font
// size value and the version chip do.
ui::Div small(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

// A clickable control running `op` on the window.
template <typename Op>
ui::Div button(std::string id, std::string text, Cx& cx, Op op) {
    // `op` is copied into the click listener, which outlives this call. It must therefore capture
    // what it needs by value, as the callers do with a locale code, preset id or step, and reach
    // the window through `self`. No colour or padding is set here; callers chain their own.
    return ui::div()
        .id(std::move(id))
        .text_size(ui::px(12))
        .cursor_pointer()
        .child(ui::text(std::move(text)))
        .on_click(cx.listener(
            [op](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) { op(self, c); }));
}

// A label on the left, a control on the right.
ui::Div setting_row(std::string label, ui::AnyElement control, const ThemeRoles& r) {
    // The control is taken as any element, so a single button, a row of language buttons or the
    // font size group all fit.
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .child(small(std::move(label), r.text))
        .child(std::move(control));
}

// An on/off switch: green when on.
template <typename Op>
ui::Div switch_button(std::string id, std::string text, bool on, const ThemeRoles& r, Cx& cx,
                      Op op) {
    // The switch keeps no state of its own: it shows the `on` it is given. `op` has to change the
    // setting, and the next render passes in the new value.
    return button(std::move(id), std::move(text), cx, op)
        .px(ui::px(10))
        .py(ui::px(4))
        .rounded(ui::px(6))
        .font_weight(uint16_t{700})
        .bg(on ? r.success : r.border)
        .text_color(on ? r.panel : r.text);
}

// The switch has no default, so a compiler that warns about unhandled enum values can point here
// when a tone is added.
ui::Rgba tone_color(UpdateLineTone tone, const ThemeRoles& r) {
    switch (tone) {
        case UpdateLineTone::Faint:
            return r.text_faint;
        case UpdateLineTone::Accent:
            return r.accent;
        case UpdateLineTone::Warning:
            return r.warning;
        case UpdateLineTone::Success:
            return r.success;
        case UpdateLineTone::Danger:
            return r.danger;
    }
    // Gives a value outside the listed tones a colour, so that no path leaves the function without
    // a return.
    return r.text_faint;
}

// Makes one button for each pack in the registry, in the registry's order, so a newly registered
// language shows up without a change here.
ui::Div language_section(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& i18n = w.appearance->i18n;
    ui::Div packs = ui::div().flex_row().items_center().gap(ui::px(6));
    for (const LocalePack& pack : i18n.packs()) {
        bool active = is_active_locale_pack(pack.code, w.appearance->locale);
        // The active pack hovers in its own background colour, so pointing at it changes nothing;
        // an inactive one turns to the stronger border colour.
        ui::Rgba hover = active ? r.accent : r.border_strong;
        // The id is built from the pack's code: "en" would give "settings-locale-en". Codes have
        // to differ, or two buttons would share an id. The handler takes its own copy of the code,
        // as the click comes long after the loop has moved on.
        packs.child(
            button(fmt::format("settings-locale-{}", pack.code), pack.name.str(), cx,
                   [code = pack.code](AppWindow& self, Cx& c) { set_locale_code(self, code, c); })
                .px(ui::px(10))
                .py(ui::px(4))
                .rounded(ui::px(6))
                .bg(active ? r.accent : r.border)
                .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
                .text_color(active ? r.panel : r.text)
                .font_weight(static_cast<uint16_t>(active ? 700 : 400)));
    }
    return ui::div()
        .flex_col()
        .gap(ui::px(6))
        .child(setting_row(i18n.t("modal.settings.language").str(), std::move(packs), r))
        .child(small(i18n.t("modal.settings.language_hint").str(), r.text_faint));
}

// The chip names the active theme, whichever preset it is.
std::string theme_chip_text(const AppearanceState& a) {
    // Two separate pieces of state meet here: `light_mode` picks the translated word in front, and
    // `theme_id` gives the name in brackets. A mode word "Dark" and a theme name "Forest" would
    // read "Dark (Forest)".
    bool zh = prefers_chinese(a.locale);
    return fmt::format("{} ({})",
                       a.i18n.t(a.light_mode ? "status.theme.light" : "status.theme.dark").str(),
                       theme_display_name(a.theme_id, zh));
}

// Offers two ways to change the theme: the chip calls `toggle_theme`, while a pill picks one
// preset by its id. Both show the current state at the next render.
ui::Div theme_section(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const AppearanceState& a = *w.appearance;
    ui::Div toggle = button("settings-theme-toggle", theme_chip_text(a), cx,
                            [](AppWindow& self, Cx& c) { toggle_theme(self, c); })
                         .px(ui::px(10))
                         .py(ui::px(4))
                         .rounded(ui::px(6))
                         .bg(r.border)
                         .hover([h = r.border_strong](ui::StyleBuilder& s) { s.bg(h); })
                         .font_weight(uint16_t{700})
                         .text_color(r.accent_alt);
    // The card has a fixed width, so the pills may wrap onto further rows when there are more than
    // fit on one.
    ui::Div pills = ui::div().flex_row().flex_wrap().gap(ui::px(6));
    for (const CustomThemePreset& preset : builtin_theme_presets()) {
        // The active pill is found by comparing ids at each render, so it stays right however the
        // theme was changed, by the chip above or by another pill.
        bool active = is_active_theme_preset(preset.id, a.theme_id);
        // The preset's id serves twice: as part of the element id, which has to be unique among
        // the pills, and as the value the click handler hands to `set_theme_id`.
        pills.child(button(fmt::format("theme-pill-{}", preset.id),
                           theme_preset_label(preset, prefers_chinese(a.locale)), cx,
                           [id = preset.id](AppWindow& self, Cx& c) { set_theme_id(self, id, c); })
                        .px(ui::px(8))
                        .py(ui::px(2))
                        .rounded(ui::px(6))
                        .border_1()
                        .bg(active ? r.tree_row_open : r.chip)
                        .border_color(active ? r.accent : r.border)
                        .text_color(active ? r.text_strong : r.text_muted)
                        .hover([h = r.border](ui::StyleBuilder& s) { s.bg(h); }));
    }
    return ui::div()
        .flex_col()
        .gap(ui::px(6))
        .child(setting_row(a.i18n.t("modal.settings.theme").str(), std::move(toggle), r))
        .child(std::move(pills));
}

ui::Div font_size_row(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The outer lambda may capture by reference, because it is called only while this function
    // runs. The click handler inside it lives on, so it takes `step` by value.
    auto step_button = [&](std::string id, std::string label, FontSizeStep step) {
        return button(std::move(id), std::move(label), cx,
                      [step](AppWindow& self, Cx& c) { adjust_font_size(self, step, c); })
            .px(ui::px(8))
            .py(ui::px(2))
            .rounded(ui::px(4))
            .bg(r.border)
            .text_color(r.text);
    };
    // The size is rounded to a whole number for display alone: 14.4 shows as "14 px", while the
    // stored value keeps its fraction. The buttons pass a direction and not a size, so the step
    // and its limits are up to `adjust_font_size`.
    ui::Div group =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(8))
            .child(step_button("settings-font-dec", "A-", FontSizeStep::Smaller))
            .child(small(fmt::format("{:.0f} px", w.appearance->preview_font_size), r.success)
                       .id("settings-font-value")
                       .font_weight(uint16_t{700}))
            .child(step_button("settings-font-inc", "A+", FontSizeStep::Larger));
    return setting_row(w.appearance->i18n.t("modal.settings.font_size").str(), std::move(group), r);
}

// Builds the update block from the current update state: a header with the automatic switch and at
// most one action button, then the feed address box, then a status line. The parts are built
// separately and moved together at the end, so each must be finished before it is moved.
ui::Div update_section(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const bool zh = prefers_chinese(w.appearance->locale);
    // Chooses between two literals written in place, unlike the other sections, which look most of
    // their texts up in the registry. It returns a string the elements can own.
    auto pick = [zh](const char* c, const char* e) { return std::string(zh ? c : e); };
    const AutoUpdateStatus& status = w.update->update_status;
    const bool auto_on = w.update->auto_update_enabled;

    // The automatic switch is shown in every state; the action button, if there is one, is added
    // after it.
    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(6)).child(
        button(
            "settings-autoupdate-toggle",
            auto_on ? pick("后台自动更新: 开", "Auto: ON") : pick("后台自动更新: 关", "Auto: OFF"),
            cx, [](AppWindow& self, Cx& c) { toggle_auto_update(self, c); })
            .px(ui::px(8))
            .py(ui::px(4))
            .rounded(ui::px(6))
            .font_weight(uint16_t{700})
            .bg(auto_on ? r.success : r.border)
            .text_color(auto_on ? r.panel : r.text));
    // The check button and the restart button exclude each other. `update_button` is asked first,
    // and restarting is offered only if it does not call for a check and the status holds an
    // installed update. In the remaining states the switch stands alone, so no second check can be
    // started from here.
    if (update_button(status) == UpdateButton::Check) {
        right.child(button("settings-check-updates-btn", update_check_label(status, zh), cx,
                           [](AppWindow& self, Cx& c) { trigger_update_check(self, false, c); })
                        .px(ui::px(10))
                        .py(ui::px(4))
                        .rounded(ui::px(6))
                        .bg(r.accent)
                        .hover([h = r.lavender](ui::StyleBuilder& s) { s.bg(h); })
                        .font_weight(uint16_t{700})
                        .text_color(r.panel));
    } else if (auto* installed = std::get_if<AutoUpdateStatus::Installed>(&status.value)) {
        // `installed` points into the status and is read only during this render. An installed
        // version "1.2.0" gives the label "✨ Restart v1.2.0" in English.
        right.child(button("settings-update-restart-btn",
                           fmt::format("✨ {} v{}", pick("重启生效", "Restart"), installed->version),
                           cx, [](AppWindow& self, Cx& c) { restart_to_apply_update(self, c); })
                        .px(ui::px(10))
                        .py(ui::px(4))
                        .rounded(ui::px(6))
                        .bg(r.success)
                        .font_weight(uint16_t{700})
                        .text_color(r.panel));
    }
    // The chip shows the version of the running program, which can differ from the one on the
    // restart button until the program has been restarted.
    ui::Div header = ui::div()
                         .flex_row()
                         .items_center()
                         .justify_between()
                         .child(ui::div()
                                    .flex_row()
                                    .items_center()
                                    .gap(ui::px(8))
                                    .child(small(pick("🚀 软件更新", "🚀 Software Updates"), r.text)
                                               .font_weight(uint16_t{700}))
                                    .child(small(fmt::format("v{}", update::APP_VERSION), r.accent)
                                               .id("settings-version-chip")
                                               .px(ui::px(6))
                                               .py(ui::px(2))
                                               .rounded(ui::px(4))
                                               .bg(r.border)))
                         .child(std::move(right));
    // The input's line sits in the middle of the box; its padding is cut
    // evenly. An empty field says what it wants beside the caret.
    ui::Div input = ui::div()
                        .flex_1()
                        .min_w(ui::px(0))
                        .h_full()
                        .flex_col()
                        .justify_center()
                        .overflow_hidden()
                        .child(w.update->update_feed_input.entity);
    // The box has a fixed height and clips what does not fit, so a long address can't stretch the
    // card. The editor inside may shrink below its content's width because its minimum is set to
    // zero.
    ui::Div box = ui::div()
                      .id("settings-feed-box")
                      .h(ui::px(28))
                      .rounded(ui::px(6))
                      .bg(r.panel)
                      .border_1()
                      .border_color(r.border_strong)
                      .flex_row()
                      .items_center()
                      .overflow_hidden()
                      .child(std::move(input));
    // The text is trimmed first, so a field holding nothing but spaces still shows the hint.
    if (core::trim(w.editor_text(w.update->update_feed_input, cx.app())).empty()) {
        // The hint is a neighbour of the input and not text inside it, so it can never be taken
        // for a typed address. It refuses to shrink or wrap, and the input gives up the width it
        // needs.
        box.child(small(pick("未设置 · 例如 https://example.com/latest.json",
                             "Not set · e.g. https://example.com/latest.json"),
                        r.text_faint)
                      .id("settings-feed-hint")
                      .flex_shrink_0()
                      .whitespace_nowrap()
                      .pr(ui::px(8)));
    }
    // `box` is moved away here, so the hint has to be in it already.
    ui::Div feed = ui::div()
                       .flex_col()
                       .gap(ui::px(4))
                       .child(small(pick("更新源接口 (支持自定义 JSON API 或静态 latest.json):",
                                         "Update Feed Endpoint (Custom JSON API or static "
                                         "latest.json):"),
                                    r.text_muted))
                       .child(std::move(box));
    // The line depends on whether an effective feed exists, whereas the hint above looks at the
    // text in the field. The two questions are separate, and an empty field need not mean that the
    // status line reports a missing feed.
    UpdateStatusLine line =
        update_status_line(status, w.appearance->locale, effective_update_feed(w).has_value());
    // Moving `line.text` and reading `line.tone` in the same call is fine in whichever order they
    // happen, as they are separate members.
    return ui::div()
        .id("settings-updates")
        .pt(ui::px(12))
        .border_t_1()
        .border_color(r.border)
        .flex_col()
        .gap(ui::px(8))
        .child(std::move(header))
        .child(std::move(feed))
        .child(small(std::move(line.text), tone_color(line.tone, r)).id("settings-update-status"));
}

}  // namespace

// Stacks the sections in one card. Values are read from the window's state at each render, and the
// controls call operations on the window, so the card has nothing to gather or store when it
// closes.
ui::AnyElement render_settings(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& i18n = w.appearance->i18n;
    // Borrows `i18n` by reference, so it may be used only while the card is being built and must
    // not be captured by a click handler. It returns an owned string.
    auto t = [&](std::string_view key) { return i18n.t(key).str(); };
    // Read once, so that a switch's label and its colour come from the same value and can't
    // disagree. Automatic saving belongs to the document state, while the readable width is part
    // of the appearance.
    const bool readable = w.appearance->readable_line_width;
    const bool auto_save = w.doc->auto_save;

    ui::Div card =
        ui::div()
            .id("settings-modal-card")
            .w(ui::px(520))
            .p(ui::px(20))
            .rounded(ui::px(8))
            .bg(r.surface)
            .border_1()
            .border_color(r.accent)
            .shadow_lg()
            .flex_col()
            .gap(ui::px(16))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.accent)
                                  .child(ui::text(t("modal.settings.title"))))
                       .child(button("settings-close-btn", t("modal.common.close"), cx,
                                     [](AppWindow& self, Cx& c) {
                                         // Clears only the flag. There is nothing to confirm or
                                         // undo, and text typed into the feed field is left as it
                                         // is.
                                         self.settings->settings_open = false;
                                         c.notify();
                                     })
                                  .px(ui::px(8))
                                  .py(ui::px(2))
                                  .rounded(ui::px(4))
                                  .text_color(r.danger)))
            .child(language_section(w, r, cx))
            .child(theme_section(w, r, cx))
            .child(font_size_row(w, r, cx))
            .child(setting_row(
                t("modal.settings.readable_width"),
                switch_button(
                    "settings-readable-width",
                    t(readable ? "modal.settings.readable_on" : "modal.settings.readable_off"),
                    readable, r, cx,
                    [](AppWindow& self, Cx& c) { toggle_readable_line_width(self, c); }),
                r))
            .child(setting_row(
                t("modal.settings.autosave"),
                switch_button("settings-autosave-toggle",
                              t(auto_save ? "modal.settings.enabled" : "modal.settings.disabled"),
                              auto_save, r, cx,
                              [](AppWindow& self, Cx& c) { toggle_auto_save(self, c); }),
                r))
            .child(update_section(w, r, cx))
            .child(small(t("modal.settings.footer_tip"), r.text_faint)
                       .pt(ui::px(8))
                       .border_t_1()
                       .border_color(r.border));
    // `card` is given up here; the backdrop wraps it and the result is what the overlay draws.
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace ombrix::app
