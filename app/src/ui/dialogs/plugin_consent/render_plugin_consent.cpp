// The install consent dialog: the plugin, every permission it declares
// with its risk, and the two answers. It lies over the marketplace.

#include <fmt/core.h>

#include <string>

#include "i18n/locale.hpp"
#include "i18n/pick_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/marketplace/permission_texts.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Builds the dialog's small text: size 12 in the given colour, with weight 700 when `bold` is set
// and the inherited weight otherwise.
ui::Div text_line(std::string text, ui::Rgba color, bool bold = false) {
    ui::Div line =
        ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
    if (bold) line.font_weight(uint16_t{700});
    return line;
}

// Lays out one permission as a box with its label and a coloured risk badge on top and its
// description below. The index goes into the element id, so the third row is
// "plugin-consent-permission-2", and a permission declared twice still gets two different ids.
ui::Div permission_row(plugins::PluginPermission permission, size_t index, bool zh,
                       const ThemeRoles& r) {
    // Looked up once, so the badge's background, its label and the text colour chosen to go on
    // that background all come from the same risk.
    const PermissionRisk risk = permission_risk(permission);
    return ui::div()
        .id(fmt::format("plugin-consent-permission-{}", index))
        .flex_shrink_0()
        .p(ui::px(10))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .flex_col()
        .gap(ui::px(4))
        .child(widgets::row_head(std::string(permission_label(permission, zh)), r.text,
                                 ui::div()
                                     .px(ui::px(8))
                                     .py(ui::px(2))
                                     .rounded(ui::px(4))
                                     .bg(risk_color(risk, r))
                                     .child(text_line(std::string(risk_label(risk, zh)),
                                                      text_on(risk_color(risk, r), r), true)),
                                 widgets::TitleFit::Wrap))
        .child(text_line(std::string(permission_description(permission, zh)), r.text_faint));
}

// The card both questions are asked in.
ui::Div consent_card(const ThemeRoles& r) {
    // Both questions share this card id, which works because render_plugin_consent draws only one
    // of them at a time.
    return widgets::modal_card(
        {.id = "plugin-consent-card", .width = 520, .padding = 20, .radius = 12, .border = r.peach},
        r);
}

// The plugin asked about: its name, id and description.
ui::Div plugin_identity(const std::string& name, const std::string& id,
                        const std::string& description, const ThemeRoles& r) {
    // Takes plain strings instead of an entry, as the install question has a RegistryPluginEntry
    // and the network question a PendingNetworkApproval. The caller picks the language beforehand;
    // the id is shown as it is in either language.
    return ui::div()
        .id("plugin-consent-plugin")
        .p(ui::px(12))
        .rounded(ui::px(8))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .flex_col()
        .gap(ui::px(4))
        .child(widgets::row_head(name, r.text, text_line(fmt::format("ID: {}", id), r.text_faint),
                                 widgets::TitleFit::Wrap))
        .child(text_line(description, r.text_faint));
}

// The question about a local plugin's network access: the plugin, the one
// permission, and the two answers.
ui::AnyElement render_network_consent(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                      Cx& cx) {
    // Dereferenced without a check. That holds because the overlay is open only while one of the
    // two slots is set, and render_plugin_consent comes here only when the install slot is empty.
    // Another caller would have to make sure of the same.
    const PendingNetworkApproval& asked = *w.marketplace->consent.pending_network_approval;
    // Worked out from the id, with the manifest's own name and description passed along. It is
    // used for display only; the waiting question keeps its original texts.
    const marketplace::PluginTexts english =
        marketplace::english_plugin_texts(asked.plugin_id, asked.name, asked.description);
    // Returns a string of its own for the current locale, so the widget options below don't depend
    // on how long the picked text lives.
    auto say = [&](std::string_view zh, std::string_view en) {
        return std::string(pick_text(w.appearance->locale, zh, en));
    };
    // The network question has exactly one permission, so its row is built directly with index 0
    // instead of in a loop over a list.
    ui::Div card =
        consent_card(r)
            .child(widgets::modal_header(
                {.title =
                     say("🛡️ 插件网络访问授权", "🛡️ Network access for a plugin"),
                 .title_color = r.peach,
                 .title_id = "plugin-consent-title",
                 .subtitle = say("此插件声明了 networkFetch：授权后它可以经宿主向任意 http:// "
                                 "或 https:// 网址发送请求并读取回应；不限定网址，也不记录请求。",
                                 "This plugin declares networkFetch: once approved it may send "
                                 "requests through the host to any http:// or https:// address "
                                 "and read the answers; no list of addresses limits it and the "
                                 "requests are not logged.")},
                r))
            .child(prefers_chinese(w.appearance->locale)
                       ? plugin_identity(asked.name, asked.plugin_id, asked.description, r)
                       : plugin_identity(english.name, asked.plugin_id, english.description, r))
            .child(permission_row(plugins::PluginPermission::NetworkProxy, 0,
                                  prefers_chinese(w.appearance->locale), r))
            .child(widgets::confirm_row(
                {.cancel = {.id = "consent-cancel-btn",
                            .label = say("取消拒绝", "Refuse"),
                            .on_click =
                                cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                               Cx& c) { cancel_pending_network_access(self, c); })},
                 .confirm = {.id = "consent-approve-btn",
                             .label = say("✓ 同意授权网络访问", "✓ Allow network access"),
                             .color = r.success,
                             .on_click = cx.listener(
                                 [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                     // The listener is handed the window as `self` when the click
                                     // comes and captures nothing from this render, whose
                                     // references would be gone by then.
                                     approve_pending_network_access(self, c);
                                 })},
                 .top_padding = 8},
                r));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

// Draws whichever question is waiting, the install before the network one. With both slots set the
// install is shown; once it is approved or refused, the next render finds that slot empty and
// shows the network question without the overlay closing in between.
ui::AnyElement render_plugin_consent(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                     Cx& cx) {
    // This order must stay in step with the overlay's is_open, which accepts either slot: an empty
    // install slot here means that the network slot is set.
    if (!w.marketplace->consent.pending_plugin_install) {
        return render_network_consent(overlay, w, r, cx);
    }
    const bool zh = prefers_chinese(w.appearance->locale);
    // Refers to the entry in the slot, which the approval later takes out and installs. Drawing
    // must not change it.
    const marketplace::RegistryPluginEntry& pending =
        *w.marketplace->consent.pending_plugin_install;
    // A separate value for drawing, translated when the interface is not Chinese. The translated
    // texts never reach the slot, so what gets approved and installed is the catalogue's own entry
    // in either language.
    const marketplace::RegistryPluginEntry entry =
        zh ? pending : marketplace::english_entry(pending);
    // A long list scrolls inside the card, so the answers stay in view.
    ui::Div permissions = ui::div()
                              .id("plugin-consent-permissions")
                              .max_h(ui::px(400))
                              .overflow_y_scroll()
                              .flex_col()
                              .gap(ui::px(8));
    // Keeps the declared order and shows every permission, repeated ones included, so the user
    // sees the whole list that the approval covers. With no permissions the box stays empty and
    // the two answers are still offered.
    for (size_t i = 0; i < entry.permissions.size(); ++i) {
        permissions.child(permission_row(entry.permissions[i], i, zh, r));
    }
    // The parts are added from top to bottom: header, plugin, list heading, the scrolling list and
    // the answers. The answers come after the scrolling box and not inside it, which is what keeps
    // them visible.
    ui::Div card =
        consent_card(r)
            .child(widgets::modal_header(
                {.title = zh ? "🛡️ 插件权限授权审批 (Install Consent & Approval)"
                             : "🛡️ Install Consent & Approval",
                 .title_color = r.peach,
                 .title_id = "plugin-consent-title",
                 .subtitle = zh ? "此插件声明了以下宿主操作权限。在授权前，请仔细核对权限范围。"
                                : "This plugin asks for the host permissions below. Check them "
                                  "before you allow them."},
                r))
            .child(plugin_identity(entry.name, entry.id, entry.description, r))
            .child(text_line(zh ? "申请权限清单：" : "Permissions asked for:", r.text, true))
            .child(std::move(permissions))
            .child(widgets::confirm_row(
                {.cancel = {.id = "consent-cancel-btn",
                            .label = zh ? "取消拒绝" : "Cancel",
                            .on_click =
                                cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                               Cx& c) { cancel_pending_plugin_install(self, c); })},
                 .confirm = {.id = "consent-approve-btn",
                             .label = zh ? "✓ 同意授权并安装" : "✓ Allow and Install",
                             .color = r.success,
                             .on_click = cx.listener(
                                 [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                     // Works on the slot as it is at the moment of the click, not
                                     // on the entry drawn here. If the catalogue's entry has
                                     // changed, the slot is filled again and this dialog is drawn
                                     // with the new permissions.
                                     approve_and_install_pending_plugin(self, c);
                                 })},
                 .top_padding = 8},
                r));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

// Ties the dialog to the overlay table: the two slots decide whether it is open, closing empties
// them, and render_plugin_consent draws it. There is no separate open flag that could disagree
// with the slots.
Overlay plugin_consent_overlay() {
    return Overlay{
        .id = "plugin-consent",
        .is_open =
            [](const AppWindow& w, const ui::App&) {
                // Either slot is enough. Testing only one would leave the other question waiting
                // without ever being drawn.
                return w.marketplace->consent.pending_plugin_install.has_value() ||
                       w.marketplace->consent.pending_network_approval.has_value();
            },
        .close =
            [](AppWindow& w, Overlay::Cx&) {
                // Closing drops both questions, whereas the refuse button drops only the one on
                // screen. Clearing just the install here would let a waiting network question
                // appear in its place, and the dialog would seem not to close.
                w.marketplace->consent.pending_plugin_install.reset();
                w.marketplace->consent.pending_network_approval.reset();
            },
        .render = &render_plugin_consent,
        // Keys go to the window while it asks, not to the search field
        // beneath it.
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::Root,
        .focus_rank = 0,
        // Above the marketplace and the preferences: one Escape closes it alone.
        .escape_priority = 9,
    };
}

}  // namespace ombrix::app
