// The global header: panel toggles, the most used commands and the vault's
// name.

#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/breadcrumbs/breadcrumb_trail.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Both conditions count: the tab can stay on Ai while the sidebar is closed, and the panel is then
// not showing. The AI button uses this for its colours and again at the click, so the two agree on
// what a click will do.
bool ai_panel_showing(const AppWindow& w) {
    return w.chrome->right_sidebar_open && w.right_sidebar->right_panel_tab == RightPanelTab::Ai;
}

// A header button: glyph buttons have 8 px sides, labelled ones 10 px.
enum class HeaderPad : uint8_t { Glyph, Labelled };

// Gives the look shared by the header's buttons and leaves the click handler to the caller.
ui::Div header_button(std::string id, std::string label, HeaderPad pad, ui::Rgba bg, ui::Rgba text,
                      bool bordered, const ThemeRoles& r) {
    ui::Div b =
        chrome_chip(std::move(id), text, {.bg = r.border}, pad == HeaderPad::Glyph ? 8 : 10, 4, 6)
            .bg(bg);
    // The three panel toggles go without a border; the other buttons have one.
    if (bordered) b.border_1().border_color(r.border);
    return std::move(b).child(ui::text(std::move(label)));
}

}  // namespace

// Builds the header as three parts in a row: a left group, the vault's title and a right group.
// The open flags read here only choose colours. The click handlers capture nothing and read the
// state again when they run, so they act on its value at that moment and not on the one drawn.
ui::Div render_global_header(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& i18n = w.appearance->i18n;
    auto t = [&](std::string_view key) { return std::string(i18n.t(key)); };
    bool left_open = w.chrome->left_sidebar_open;
    bool right_open = w.chrome->right_sidebar_open;
    bool ai = ai_panel_showing(w);

    ui::Div left = ui::div().flex_row().items_center().gap(ui::px(6));
    // The colours run against what one might expect: an open sidebar gives the quiet look, while a
    // closed one gets a stronger fill and the accent colour, so the way to bring it back stands
    // out.
    left.child(header_button("toggle-left-sidebar-btn", "◧", HeaderPad::Glyph,
                             left_open ? r.chrome : r.border, left_open ? r.text_muted : r.accent,
                             false, r)
                   .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                       s.chrome->left_sidebar_open = !s.chrome->left_sidebar_open;
                       // The handler changes only a field, so it has to ask for the redraw itself.
                       c.notify();
                   })));
    left.child(header_button("global-new-note-btn", t("header.new_note"), HeaderPad::Labelled,
                             r.chrome, r.success, true, r)
                   .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                       create_new_note_in(s, std::nullopt, &win, c);
                   })));
    left.child(header_button("top-search-btn", t("header.search"), HeaderPad::Labelled, r.chrome,
                             r.accent, true, r)
                   .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                       // The same call as the preview menu's search row, but with an empty query
                       // and without setting the search options first.
                       open_search_modal_with_query(s, "", std::nullopt, &win, c);
                   })));
    left.child(header_button("top-daily-btn", t("header.daily"), HeaderPad::Labelled, r.chrome,
                             r.warning, true, r)
                   .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                       open_today_daily_note(s, &win, c);
                   })));
    left.child(header_button("top-quick-capture-btn", t("header.quick_capture"),
                             HeaderPad::Labelled, r.chrome, r.accent_alt, true, r)
                   .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                       open_quick_capture(s, &win, c);
                   })));

    std::string vault_name = vault_display_name(w.vault.root(), "本地笔记");
    // The title is the part meant to give way. A minimum width of 0 lets it shrink below the width
    // of its text, and truncation then shortens a long vault name instead of letting it push the
    // button groups aside.
    ui::Div title = chrome_chip("global-vault-title-btn", r.text, {.bg = r.surface}, 12, 4, 6)
                        .text_size(ui::px(14))
                        .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                        .flex_shrink()
                        .min_w(ui::px(0))
                        .truncate()
                        .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&,
                                                         Cx& c) { open_vault_switcher(s, c); }))
                        .child(ui::text("🪐 " + vault_name));

    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(6));
    // The label is the active language pack's own badge, so it changes with the locale and needs
    // no translation key.
    right.child(header_button("top-locale-btn", std::string(i18n.active_pack().badge),
                              HeaderPad::Glyph, r.chrome, r.teal, true, r)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { toggle_locale(s, c); })));
    // The fill shows whether the marketplace is open, but a click calls open_marketplace in either
    // case; nothing is toggled here.
    right.child(
        header_button("top-marketplace-btn", t("header.marketplace"), HeaderPad::Labelled,
                      w.marketplace->marketplace_open ? r.border : r.chrome, r.teal, true, r)
            .on_click(on_chrome_click(
                cx, [](AppWindow& s, ui::Window& win, Cx& c) { open_marketplace(s, &win, c); })));
    right.child(header_button("top-settings-btn", t("header.settings"), HeaderPad::Labelled,
                              w.settings->settings_open ? r.border : r.chrome, r.text, true, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                        // Unlike the marketplace button, this one flips the flag directly, so a
                        // second click closes the settings again.
                        s.settings->settings_open = !s.settings->settings_open;
                        c.notify();
                    })));
    right.child(header_button("global-command-palette-btn", t("header.commands"),
                              HeaderPad::Labelled, r.chrome, r.accent_alt, true, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                        open_command_palette(s, &win, c);
                    })));
    right.child(header_button("global-shortcuts-btn", "⌨️", HeaderPad::Glyph, r.chrome,
                              r.warning, true, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                        open_shortcuts_modal(s, &win, c);
                    })));
    // Text and fill swap roles: teal letters on a raised surface while the panel is hidden, and
    // panel-coloured letters on teal while it shows.
    right.child(header_button("toggle-ai-sidebar-btn", "🤖 AI", HeaderPad::Glyph,
                              ai ? r.teal : r.surface_raised, ai ? r.panel : r.teal, false, r)
                    .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                        // Three cases share two branches. If the AI panel is showing, the whole
                        // right sidebar closes. If the sidebar is closed, or open on another tab,
                        // it ends up open on the AI tab. From another tab it therefore takes two
                        // clicks to close the sidebar: the first switches, the second hides.
                        if (ai_panel_showing(s)) {
                            // The chosen tab stays on Ai, so opening the sidebar again with its
                            // own toggle brings the AI panel back.
                            s.chrome->right_sidebar_open = false;
                        } else {
                            s.chrome->right_sidebar_open = true;
                            s.right_sidebar->right_panel_tab = RightPanelTab::Ai;
                        }
                        c.notify();
                    })));
    right.child(header_button("toggle-right-sidebar-btn", "◨", HeaderPad::Glyph,
                              right_open ? r.chrome : r.border,
                              right_open ? r.text_muted : r.accent_alt, false, r)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                        // Only the sidebar's visibility changes; the selected tab is left alone,
                        // in contrast to the AI button.
                        s.chrome->right_sidebar_open = !s.chrome->right_sidebar_open;
                        c.notify();
                    })));

    // The height is fixed at 40 px and may not shrink when the window is short. Content that still
    // does not fit after the title has given way is clipped.
    return ui::div()
        .id("global-header")
        .w_full()
        .h(ui::px(40))
        .flex_shrink_0()
        .px(ui::px(12))
        .bg(r.panel)
        .border_b_1()
        .border_color(r.border)
        .flex_row()
        .items_center()
        .justify_between()
        .overflow_hidden()
        .child(std::move(left))
        .child(std::move(title))
        .child(std::move(right));
}

}  // namespace ombrix::app
