/*
 * Builds the two kinds of box for the marketplace: a card for a registry entry and a row for a
 * locally found plugin. Both are put together from the same small pieces, a one-line label wrapped
 * in a tag or a button, so their heights follow from fixed line heights and paddings. Nothing is
 * kept between calls: whether an entry is installed, its origin and the network state come in as
 * parameters. Clicks go through cx.listener to operations on AppWindow, and the handlers capture
 * copies because they run after the render call has returned.
 */
#include "ui/marketplace/entry_card.hpp"

#include <fmt/core.h>

#include <string>
#include <utility>

#include "i18n/pick_text.hpp"
#include "ombrix/plugins/builtin_plugins.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_ops.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/permission_texts.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using marketplace::RegistryPluginEntry;

// The row heights below build on this value: with a tag's 2 px above and below it makes 20, the
// height of the head row; with a button's 4 px it makes 24, the height of the bottom row. Changing
// it means changing those too.
constexpr float kLine = 16;  // line height of the 12 px texts

// The text is a view and owns nothing. That holds because feature_of fills it only with string
// literals; a string built at run time would be gone before the tag is made.
struct Feature {
    std::string_view text;
    ui::Rgba color;
};

// The Chinese text in a Chinese interface, else the English.
const char* in_language(bool zh, const char* chinese, const char* english) {
    return zh ? chinese : english;
}

// The feature tag: by id for five plugins, else by whether it is an agent.
Feature feature_of(const RegistryPluginEntry& entry, bool zh, const ThemeRoles& r) {
    // The id must match exactly, and it is tested before is_agent(), so an agent that carries one
    // of these ids shows the id's tag and not the bridge tag.
    const std::string& id = entry.id;
    if (id == "plugin-webdav-s3") {
        return {in_language(zh, "🌐 外部多云传输", "🌐 Multi-Cloud Transfer"), r.accent};
    }
    if (id == "plugin-git-sync") {
        return {
            in_language(zh, "⚠️ shell:spawn 宿主权限", "⚠️ shell:spawn Host Access"),
            r.danger};
    }
    if (id == "plugin-mermaid-uml") {
        return {in_language(zh, "🗺️ 本地代码绘图", "🗺️ Local Diagrams"), r.teal};
    }
    if (id == "plugin-ocr-vision") {
        return {in_language(zh, "📷 本地视觉 OCR", "📷 Local OCR"), r.success};
    }
    if (id == "plugin-latex-math") {
        return {in_language(zh, "∑ 本地离线引擎", "∑ Offline Engine"), r.accent_alt};
    }
    if (entry.is_agent())
        return {in_language(zh, "🔌 CLI 进程桥接", "🔌 CLI Process Bridge"), r.warning};
    return {in_language(zh, "🛡️ 沙箱安全隔离", "🛡️ Sandboxed"), r.teal};
}

// The agent test comes first, so an agent whose kind also contains "WASM" is still teal. The
// search is case-sensitive: a kind written "wasm" falls through to the warning colour.
ui::Rgba kind_color(const RegistryPluginEntry& entry, const ThemeRoles& r) {
    if (entry.is_agent()) return r.teal;
    if (entry.kind.find("WASM") != std::string::npos) return r.accent_alt;
    return r.warning;
}

// Keeps the text on one line, since a wrapped second line would break the fixed heights of the
// rows. It returns the div so that callers can add to it, such as a bold weight.
ui::Div label(std::string text, ui::Rgba color) {
    return ui::div()
        .text_size(ui::px(12))
        .line_height(ui::px(kLine))
        .text_color(color)
        .whitespace_nowrap()
        .child(ui::text(std::move(text)));
}

// A small tag: `color` text on the raised surface.
ui::Div tag(std::string text, ui::Rgba color, float px_x, const ThemeRoles& r) {
    // Does not shrink by default, so in a tight row the neighbours give way first. A caller that
    // wants the tag itself to give way calls flex_shrink() on the result.
    return ui::div()
        .flex_shrink_0()
        .px(ui::px(px_x))
        .py(ui::px(2))
        .rounded(ui::px(4))
        .bg(r.surface_raised)
        .child(label(std::move(text), color));
}

// A card button: 12 px text, hover background or dimming.
ui::Div button(std::string id, std::string text, ui::Rgba background, ui::Rgba color, float px_x,
               const ThemeRoles& r) {
    // Carries no click handler; the caller chains on_click to the returned div. The hover colour
    // is copied into the lambda, because the theme reference may no longer be valid when the
    // pointer arrives.
    return ui::div()
        .id(std::move(id))
        .flex_shrink_0()
        .px(ui::px(px_x))
        .py(ui::px(4))
        .rounded(ui::px(6))
        .bg(background)
        .cursor_pointer()
        .hover([bg = r.border_strong](ui::StyleBuilder& s) { s.bg(bg); })
        .child(label(std::move(text), color));
}

// The right end of a local row: ready, or the network approval's state.
ui::Div local_plugin_state(const plugins::PluginManifest& manifest, LocalPluginNetwork network,
                           std::string_view locale, const ThemeRoles& r, Cx& cx) {
    auto say = [&](std::string_view zh, std::string_view en) {
        return std::string(pick_text(locale, zh, en));
    };
    // Approved and Asking return their own tag from inside the switch; None leaves it and reaches
    // the ready tag at the end. Only the Asking tag has an id and a click handler, which starts
    // the approval for its own copy of the manifest.
    switch (network) {
        case LocalPluginNetwork::None:
            break;
        case LocalPluginNetwork::Approved:
            return tag(say("🌐 已授权联网", "🌐 Network approved"), r.success, 8, r);
        case LocalPluginNetwork::Asking:
            return ui::div()
                .id(fmt::format("registry-local-net-{}", manifest.id))
                .flex_shrink_0()
                .px(ui::px(8))
                .py(ui::px(2))
                .rounded(ui::px(4))
                .bg(r.peach)
                .cursor_pointer()
                .child(label(say("🌐 授权联网…", "🌐 Allow network…"), text_on(r.peach, r)))
                .on_click(cx.listener(
                    [manifest](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                        ask_plugin_network_approval(self, manifest, c);
                    }));
    }
    return tag(std::string(pick_text(locale, "✓ 本地就绪", "✓ Ready Locally")), r.success, 8, r);
}

}  // namespace

// Uses the same test as the badge row in render_entry_card, and the two must stay in step. Without
// badges the card loses that row's 20 px and one 8 px gap, 28 px in all; if only one side changed,
// the card would be clipped or left with a hole.
float entry_card_height(const RegistryPluginEntry& entry) {
    return entry.placements.empty() && entry.permissions.empty() ? kEntryCardHeightWithoutBadges
                                                                 : kEntryCardHeight;
}

// Stacks up to four rows: head, badges if there are any, description, and a bottom row with the id
// and the buttons. Their heights 20, 20, 16 and 24 with three gaps of 8 and 12 px of padding at
// both ends come to 128 px, before the border.
ui::Div render_entry_card(const RegistryPluginEntry& entry, bool installed,
                          marketplace::EntryOrigin origin, bool zh, const ThemeRoles& r, Cx& cx) {
    const Feature feature = feature_of(entry, zh, r);
    // The texts shown; the buttons act on the entry as it is.
    const RegistryPluginEntry shown = zh ? entry : marketplace::english_entry(entry);
    // The name is the part that gives way: it may shrink to nothing and is truncated, while the
    // tags after it keep their width. The zero minimum width lets the whole group shrink too, so
    // the installed tag stays visible at the right.
    ui::Div names = ui::div()
                        .flex_1()
                        .min_w(ui::px(0))
                        .overflow_hidden()
                        .flex_row()
                        .items_center()
                        .gap(ui::px(8))
                        .child(ui::div()
                                   .flex_shrink()
                                   .min_w(ui::px(0))
                                   .text_size(ui::px(12))
                                   .line_height(ui::px(kLine))
                                   .font_weight(uint16_t{700})
                                   .text_color(r.text)
                                   .truncate()
                                   .child(ui::text(shown.name)));
    // An entry only the vault's cache lists is no entry of the program:
    // anyone who shares the vault may have written it.
    if (origin == marketplace::EntryOrigin::Cache) {
        names.child(
            tag(in_language(zh, "📦 来自本仓库缓存", "📦 From this vault's cache"), r.warning, 6, r)
                .id(fmt::format("registry-from-cache-{}", entry.id)));
    }
    // The text comes from the translated copy but the colour from the entry itself, so the search
    // for "WASM" in kind_color does not depend on the interface language.
    names.child(tag(shown.kind, kind_color(entry, r), 6, r))
        .child(tag(std::string(feature.text), feature.color, 6, r));
    ui::Div head =
        ui::div()
            .h(ui::px(20))
            .flex_row()
            .items_center()
            .justify_between()
            .gap(ui::px(8))
            .child(std::move(names))
            .child(installed ? tag(in_language(zh, "✓ 已安装", "✓ Installed"), r.success, 8, r)
                             : tag(in_language(zh, "未安装", "Not Installed"), r.text_faint, 8, r));

    // The height is set from outside rather than by the content, and overflow is hidden, so
    // anything taller than entry_card_height allows is cut off. An installed entry differs here
    // only by its stronger border.
    ui::Div card = ui::div()
                       .id(fmt::format("registry-item-{}", entry.id))
                       .w_full()
                       .h(ui::px(entry_card_height(entry)))
                       .flex_shrink_0()
                       .p(ui::px(12))
                       .rounded(ui::px(8))
                       .bg(r.chrome)
                       .border_1()
                       .border_color(installed ? r.border_strong : r.border)
                       .hover([bg = r.surface](ui::StyleBuilder& s) { s.bg(bg); })
                       .flex_col()
                       .gap(ui::px(8))
                       .overflow_hidden()
                       .child(std::move(head));

    if (!entry.placements.empty() || !entry.permissions.empty()) {
        // Wrapping together with the 20 px height hides badges that do not fit: they move to a
        // second line, which is clipped, instead of being squeezed into the first.
        ui::Div badges = ui::div()
                             .h(ui::px(20))
                             .overflow_hidden()
                             .flex_row()
                             .flex_wrap()
                             .items_center()
                             .gap(ui::px(6));
        for (auto placement : entry.placements) {
            // Built by hand because it has a border: 1 px of padding plus 1 px of border on each
            // side gives the same 20 px as a tag with its 2 px of padding.
            badges.child(
                ui::div()
                    .flex_shrink_0()
                    .px(ui::px(6))
                    .py(ui::px(1))
                    .rounded(ui::px(4))
                    .bg(r.chrome)
                    .border_1()
                    .border_color(r.border)
                    .child(label(fmt::format("📍 {}", placement_label(placement, zh)), r.sky)));
        }
        // Adds one badge per permission without merging, so two permissions of the same risk show
        // the same text twice.
        for (auto permission : entry.permissions) {
            PermissionRisk risk = permission_risk(permission);
            badges.child(tag(fmt::format("🔒 {}", risk_label(risk, zh)), risk_color(risk, r), 6, r));
        }
        card.child(std::move(badges));
    }

    // Limited to one line; a longer description is truncated, which keeps the card at its computed
    // height.
    card.child(ui::div()
                   .h(ui::px(kLine))
                   .text_size(ui::px(12))
                   .line_height(ui::px(kLine))
                   .text_color(r.text_muted)
                   .truncate()
                   .child(ui::text(shown.description)));

    ui::Div buttons = ui::div().flex_shrink_0().flex_row().items_center().gap(ui::px(6));
    // Offered whether or not the entry is installed. The command and name are taken from the entry
    // itself, not from the English copy made for display.
    if (entry.is_agent()) {
        buttons.child(button(fmt::format("registry-use-{}", entry.id),
                             in_language(zh, "⚡ 立即连接 Agent", "⚡ Connect Agent"), r.border,
                             r.accent, 10, r)
                          .on_click(cx.listener(
                              [command = entry.command_or_script, name = entry.name](
                                  AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                  connect_marketplace_agent(self, command, name, c);
                              })));
    }
    // Not made with button(), because its hover dims the whole box and so keeps the green or
    // raised background. The handler is the same in both states, so install_marketplace_entry is
    // also called for an entry that is already installed.
    buttons.child(
        ui::div()
            .id(fmt::format("registry-install-{}", entry.id))
            .flex_shrink_0()
            .px(ui::px(10))
            .py(ui::px(4))
            .rounded(ui::px(6))
            .bg(installed ? r.surface_raised : r.success)
            .cursor_pointer()
            .hover([](ui::StyleBuilder& s) { s.opacity(0.85f); })
            .child(label(installed ? in_language(zh, "✓ 已就绪", "✓ Ready")
                                   : in_language(zh, "一键安装", "Install"),
                         installed ? r.success : r.panel)
                       .font_weight(uint16_t{700}))
            .on_click(cx.listener([entry](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                          Cx& c) { install_marketplace_entry(self, entry, c); })));
    // Needs both conditions: an entry without preferences has nothing to set, and one that is not
    // installed gets no settings button even if it declares some.
    if (installed && !entry.preferences.empty()) {
        buttons.child(button(fmt::format("registry-prefs-{}", entry.id),
                             in_language(zh, "⚙️ 设置", "⚙️ Settings"), r.border,
                             r.accent, 8, r)
                          .on_click(cx.listener(
                              [entry](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                  open_marketplace_entry_settings(self, entry, c);
                              })));
    }
    // Captures just the id and the name, unlike the install and settings handlers, which take a
    // copy of the whole entry.
    if (installed) {
        buttons.child(button(fmt::format("registry-uninstall-{}", entry.id),
                             in_language(zh, "卸载", "Uninstall"), r.border, r.danger, 8, r)
                          .on_click(cx.listener(
                              [id = entry.id, name = entry.name](
                                  AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                  uninstall_marketplace_entry(self, id, name, c);
                              })));
    }
    // The later flex_shrink() overrides the flex_shrink_0() set inside tag(), so a long id is
    // clipped while the buttons keep their full width.
    card.child(ui::div()
                   .h(ui::px(24))
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .gap(ui::px(8))
                   .child(tag(fmt::format("ID: {}", entry.id), r.text_faint, 8, r)
                              .flex_shrink()
                              .min_w(ui::px(0))
                              .overflow_hidden())
                   .child(std::move(buttons)));
    return card;
}

namespace {

// The built-in plugins' names and descriptions in English
// (english_builtin_manifest); a plugin of the vault's own folder is shown
// as its manifest writes it.
std::pair<std::string, std::string> shown_plugin_texts(const plugins::PluginManifest& manifest,
                                                       bool zh) {
    // Returns copies in either case, so the texts do not depend on the temporary English manifest,
    // which ends with this block.
    if (!zh && manifest.runtime == plugins::PluginRuntimeKind::Builtin) {
        plugins::PluginManifest english = plugins::english_builtin_manifest(manifest);
        return {std::move(english.name), std::move(english.description)};
    }
    return {manifest.name, manifest.description};
}

}  // namespace

// Takes the locale rather than a flag because local_plugin_state picks its texts by locale; the
// texts built here use the flag derived from it.
ui::Div render_local_plugin_row(const plugins::PluginManifest& manifest, LocalPluginNetwork network,
                                std::string_view locale, const ThemeRoles& r, Cx& cx) {
    const bool zh = prefers_chinese(locale);
    const auto [name, description] = shown_plugin_texts(manifest, zh);
    // A view onto the literals chosen below. The switch has no default, so a runtime kind without
    // a case would leave the tag's text empty.
    std::string_view runtime;
    switch (manifest.runtime) {
        case plugins::PluginRuntimeKind::Builtin:
            runtime = in_language(zh, "Builtin 原生扩展", "Built-in Extension");
            break;
        case plugins::PluginRuntimeKind::QuickJs:
            runtime = in_language(zh, "QuickJS 本地脚本", "QuickJS Local Script");
            break;
        case plugins::PluginRuntimeKind::WasmComponent:
            runtime = in_language(zh, "Wasm WIT 本地组件", "Wasm WIT Local Component");
            break;
    }
    // Two lines of 20 and 16 px, a gap of 4 and 12 px of padding at both ends make 64 px before
    // the border, to be matched by kLocalPluginRowHeight. fmt::runtime is needed because the
    // format string is chosen by language at run time; both versions must keep two placeholders,
    // for the description and the entry script.
    return ui::div()
        .id(fmt::format("registry-local-{}", manifest.id))
        .w_full()
        .h(ui::px(kLocalPluginRowHeight))
        .flex_shrink_0()
        .p(ui::px(12))
        .rounded(ui::px(8))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .flex_col()
        .gap(ui::px(4))
        .overflow_hidden()
        .child(ui::div()
                   .h(ui::px(20))
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::div()
                              .flex_row()
                              .items_center()
                              .gap(ui::px(8))
                              .child(label(std::string(name), r.text).font_weight(uint16_t{700}))
                              .child(tag(std::string(runtime), r.warning, 6, r))
                              .child(tag(in_language(zh, "📁 本地发现", "📁 Found Locally"), r.teal,
                                         6, r)))
                   .child(local_plugin_state(manifest, network, locale, r, cx)))
        .child(ui::div()
                   .h(ui::px(kLine))
                   .text_size(ui::px(12))
                   .line_height(ui::px(kLine))
                   .text_color(r.text_muted)
                   .truncate()
                   .child(ui::text(
                       fmt::format(fmt::runtime(in_language(zh, "{} (入口: {})", "{} (entry: {})")),
                                   description, manifest.entry_script))));
}

}  // namespace ombrix::app
