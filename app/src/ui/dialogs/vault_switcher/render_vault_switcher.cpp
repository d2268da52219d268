// The vault switcher: open or import a folder, type a path, or pick one of
// the recent vaults (each removable).

#include <fmt/core.h>

#include "ombrix/core/path_compare.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"
#include "ui/widgets/search_field.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Small text in one color. It hands back the Div so that callers can chain a weight, an id or a
// handler.
ui::Div small(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

// One recent vault: name and parent folder above the full path, with the badge and the remove mark
// at the right. A click on the row switches to the vault, a click on ✕ removes it from the list.
// Both handlers capture the path by value, because the reference points into recent_vaults, which
// can change before the click. Only the displayed path goes through to_valid_utf8; switching and
// removing use the path unaltered.
ui::Div recent_row(size_t index, const std::filesystem::path& path, bool current,
                   const std::string& current_badge, const ThemeRoles& r, Cx& cx) {
    auto [name, parent] = format_recent_vault_title(path);
    ui::Div title = ui::div().flex_row().items_center().gap(ui::px(6)).child(
        small(fmt::format("📁 {}", name), r.text).font_weight(uint16_t{700}));
    // Without a parent the dash would stand alone, so the whole second part is left out.
    if (!parent.empty()) title.child(small(fmt::format("— 📁 {}", parent), r.text_faint));
    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(8));
    // Children are laid out in the order they are added, so the badge has to go in before the ✕ to
    // stand left of it.
    if (current)
        right.child(
            small(current_badge, r.success).id(fmt::format("recent-vault-current-{}", index)));
    // The ✕ sits inside the clickable row, so it keeps both the press and the click to itself.
    right.child(
        ui::div()
            .id(fmt::format("remove-recent-vault-{}", index))
            .px(ui::px(4))
            .rounded(ui::px(4))
            .text_size(ui::px(12))
            .text_color(r.text_faint)
            .hover([bg = r.border, fg = r.danger](ui::StyleBuilder& s) {
                s.bg(bg);
                s.text_color(fg);
            })
            .cursor_pointer()
            .child(ui::text("✕"))
            .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                     ui::App& app) { app.stop_propagation(); })
            .on_click(cx.listener([path](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                // Without this the click would go on to the row's handler and switch to the vault
                // being removed.
                c.stop_propagation();
                remove_recent_vault(w, path, c);
            })));
    // The current vault stands out by its background alone.
    return widgets::result_row(fmt::format("recent-vault-{}", index), false,
                               {.highlight_border = r.accent,
                                .rest_background = current ? r.border : r.chrome,
                                .hover_background = r.border_strong},
                               r)
        .flex_row()
        .items_center()
        .justify_between()
        .px(ui::px(12))
        .py(ui::px(8))
        .rounded(ui::px(6))
        .child(ui::div()
                   .flex_col()
                   .flex_1()
                   .overflow_hidden()
                   .child(std::move(title))
                   .child(small(core::to_valid_utf8(path.native()), r.border_muted)))
        .child(std::move(right))
        .on_click(cx.listener([path](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
            switch_vault(w, path, c);
        }));
}

}  // namespace

// Builds the recent list first and then the card around it, moving the finished section in last.
// Drawing changes no vault state: each button hands over to an operation such as prompt_open_vault
// or submit_vault_switch, or clears the open flag, when it is clicked.
ui::AnyElement render_vault_switcher(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                     Cx& cx) {
    const I18nRegistry& i18n = w.appearance->i18n;
    // Gives an owned string for each key. It holds i18n by reference, so it is for use during this
    // call only; no click handler captures it.
    auto t = [&](std::string_view key) { return std::string(i18n.t(key)); };
    // The shape the two folder buttons share; each chains on its own colors, label and handler.
    // flex_1 lets them split the width of the row between them.
    auto picker_button = [](std::string id) {
        return ui::div()
            .id(std::move(id))
            .flex_1()
            .flex()
            .items_center()
            .justify_center()
            .px(ui::px(12))
            .py(ui::px(8))
            .rounded(ui::px(6))
            .cursor_pointer()
            .text_size(ui::px(12))
            .font_weight(uint16_t{700});
    };
    // A reference to the live list, not a copy: nothing below may add or remove entries while the
    // rows are built.
    const auto& recent = w.vault_switcher->recent_vaults;
    ui::Div recent_header =
        ui::div().flex_row().items_center().justify_between().py(ui::px(4)).child(
            small(t("modal.vault.recent_title"), r.text_muted).font_weight(uint16_t{700}));
    // With no recent vaults there is nothing to clear, so the link is left out and the heading
    // stands alone over an empty section.
    if (!recent.empty()) {
        recent_header.child(
            small(t("modal.vault.clear_recent"), r.danger)
                .id("clear-recent-vaults-btn")
                .cursor_pointer()
                .hover([](ui::StyleBuilder& s) { s.underline(); })
                .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                         Cx& c) { clear_recent_vaults(self, c); })));
    }
    // The header goes in as the section is made, which keeps it above the rows added by the loop.
    ui::Div recent_section = ui::div()
                                 .id("vault-switcher-recent")
                                 .pt(ui::px(4))
                                 .border_t_1()
                                 .border_color(r.border)
                                 .flex_col()
                                 .gap(ui::px(4))
                                 .child(std::move(recent_header));
    // The index goes into the ids of the row, its badge and its ✕: the first vault gives
    // "recent-vault-0" and "remove-recent-vault-0".
    for (size_t i = 0; i < recent.size(); ++i) {
        // The current vault is found by comparing paths, not by its position, so it may stand
        // anywhere in the list; if it is absent, no row gets the badge.
        bool current = core::paths_equal(recent[i], w.vault.root());
        recent_section.child(
            recent_row(i, recent[i], current, t("modal.vault.current_badge"), r, cx));
    }

    // The path field is given no fixed height, only 8 px of padding above and below; the submit
    // button beside it gets the same 8 px, so that the two match in the row.
    ui::Div card =
        widgets::modal_card(
            {.id = "vault-switcher-card", .width = 520, .padding = 20, .border = r.accent}, r)
            .child(widgets::modal_header(
                {.title = t("modal.vault.title"),
                 .title_color = r.accent,
                 .title_id = "vault-switcher-title",
                 .close = widgets::ModalClose{.id = "vault-switcher-close",
                                              .label = "Esc",
                                              .on_click = cx.listener([](AppWindow& self,
                                                                         const ui::ClickEvent&,
                                                                         ui::Window&, Cx& c) {
                                                  // Only the flag is cleared here; this handler leaves
                                                  // a path already typed in vault_path_input as it is.
                                                  self.vault_switcher->vault_switcher_open = false;
                                                  c.notify();
                                              })}},
                r))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(8))
                       .child(picker_button("vault-picker-open-btn")
                                  .bg(r.accent)
                                  .text_color(r.panel)
                                  .hover([h = r.lavender](ui::StyleBuilder& s) { s.bg(h); })
                                  .child(ui::text(t("modal.vault.open_folder")))
                                  .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                           ui::Window&,
                                                           Cx& c) { prompt_open_vault(self, c); })))
                       .child(picker_button("vault-picker-obsidian-btn")
                                  .bg(r.surface_raised)
                                  .border_1()
                                  .border_color(r.accent_alt)
                                  .text_color(r.accent_alt)
                                  .hover([h = r.border](ui::StyleBuilder& s) { s.bg(h); })
                                  .child(ui::text(t("modal.vault.import_folder")))
                                  .on_click(cx.listener(
                                      [](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                         Cx& c) { prompt_import_vault(self, c); }))))
            .child(small(t("modal.vault.input_hint"), r.text_muted))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(8))
                       .child(widgets::search_field({.id = "vault-switcher-input-box",
                                                     .height = std::nullopt,
                                                     .padding_x = 12,
                                                     .padding_y = 8,
                                                     .width = widgets::FieldWidth::Grow},
                                                    w.vault_switcher->vault_path_input, r))
                       .child(widgets::confirm_button(
                                  {.id = "vault-switcher-submit",
                                   .label = t("modal.vault.open_create_btn"),
                                   .color = r.accent,
                                   .on_click = cx.listener(
                                       [](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                          Cx& c) { submit_vault_switch(self, c); })},
                                  r)
                                  .py(ui::px(8))))
            .child(std::move(recent_section));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace ombrix::app
