#include "ui/marketplace/entry_card.hpp"

#include <fmt/core.h>

#include <string>
#include <utility>

#include "i18n/pick_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_ops.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/permission_texts.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using marketplace::RegistryPluginEntry;

constexpr float kLine = 16;  // line height of the 12 px texts

struct Feature {
    std::string_view text;
    ui::Rgba color;
};

// The feature tag: by id for five plugins, else by whether it is an agent.
Feature feature_of(const RegistryPluginEntry& entry, const ThemeRoles& r) {
    const std::string& id = entry.id;
    if (id == "plugin-webdav-s3") return {"🌐 外部多云传输", r.accent};
    if (id == "plugin-git-sync") return {"⚠️ shell:spawn 宿主权限", r.danger};
    if (id == "plugin-mermaid-uml") return {"🗺️ 本地代码绘图", r.teal};
    if (id == "plugin-ocr-vision") return {"📷 本地视觉 OCR", r.success};
    if (id == "plugin-latex-math") return {"∑ 本地离线引擎", r.accent_alt};
    if (entry.is_agent()) return {"🔌 CLI 进程桥接", r.warning};
    return {"🛡️ 沙箱安全隔离", r.teal};
}

ui::Rgba kind_color(const RegistryPluginEntry& entry, const ThemeRoles& r) {
    if (entry.is_agent()) return r.teal;
    if (entry.kind.find("WASM") != std::string::npos) return r.accent_alt;
    return r.warning;
}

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
    return tag("✓ 本地就绪", r.success, 8, r);
}

}  // namespace

float entry_card_height(const RegistryPluginEntry& entry) {
    return entry.placements.empty() && entry.permissions.empty() ? kEntryCardHeightWithoutBadges
                                                                 : kEntryCardHeight;
}

ui::Div render_entry_card(const RegistryPluginEntry& entry, bool installed, const ThemeRoles& r,
                          Cx& cx) {
    const Feature feature = feature_of(entry, r);
    ui::Div head = ui::div()
                       .h(ui::px(20))
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .gap(ui::px(8))
                       .child(ui::div()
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
                                             .child(ui::text(entry.name)))
                                  .child(tag(entry.kind, kind_color(entry, r), 6, r))
                                  .child(tag(std::string(feature.text), feature.color, 6, r)))
                       .child(installed ? tag("✓ 已安装", r.success, 8, r)
                                        : tag("未安装", r.text_faint, 8, r));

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
        ui::Div badges = ui::div()
                             .h(ui::px(20))
                             .overflow_hidden()
                             .flex_row()
                             .flex_wrap()
                             .items_center()
                             .gap(ui::px(6));
        for (auto placement : entry.placements) {
            badges.child(ui::div()
                             .flex_shrink_0()
                             .px(ui::px(6))
                             .py(ui::px(1))
                             .rounded(ui::px(4))
                             .bg(r.chrome)
                             .border_1()
                             .border_color(r.border)
                             .child(label(fmt::format("📍 {}", placement_label(placement)), r.sky)));
        }
        for (auto permission : entry.permissions) {
            PermissionRisk risk = permission_risk(permission);
            badges.child(tag(fmt::format("🔒 {}", risk_label(risk)), risk_color(risk, r), 6, r));
        }
        card.child(std::move(badges));
    }

    card.child(ui::div()
                   .h(ui::px(kLine))
                   .text_size(ui::px(12))
                   .line_height(ui::px(kLine))
                   .text_color(r.text_muted)
                   .truncate()
                   .child(ui::text(entry.description)));

    ui::Div buttons = ui::div().flex_shrink_0().flex_row().items_center().gap(ui::px(6));
    if (entry.is_agent()) {
        buttons.child(button(fmt::format("registry-use-{}", entry.id), "⚡ 立即连接 Agent", r.border,
                             r.accent, 10, r)
                          .on_click(cx.listener(
                              [command = entry.command_or_script, name = entry.name](
                                  AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                  connect_marketplace_agent(self, command, name, c);
                              })));
    }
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
            .child(label(installed ? "✓ 已就绪" : "一键安装", installed ? r.success : r.panel)
                       .font_weight(uint16_t{700}))
            .on_click(cx.listener([entry](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                          Cx& c) { install_marketplace_entry(self, entry, c); })));
    if (installed && !entry.preferences.empty()) {
        buttons.child(button(fmt::format("registry-prefs-{}", entry.id), "⚙️ 设置", r.border,
                             r.accent, 8, r)
                          .on_click(cx.listener(
                              [entry](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                  open_marketplace_entry_settings(self, entry, c);
                              })));
    }
    if (installed) {
        buttons.child(
            button(fmt::format("registry-uninstall-{}", entry.id), "卸载", r.border, r.danger, 8, r)
                .on_click(
                    cx.listener([id = entry.id, name = entry.name](
                                    AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                        uninstall_marketplace_entry(self, id, name, c);
                    })));
    }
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

ui::Div render_local_plugin_row(const plugins::PluginManifest& manifest, LocalPluginNetwork network,
                                std::string_view locale, const ThemeRoles& r, Cx& cx) {
    std::string_view runtime;
    switch (manifest.runtime) {
        case plugins::PluginRuntimeKind::Builtin:
            runtime = "Builtin 原生扩展";
            break;
        case plugins::PluginRuntimeKind::QuickJs:
            runtime = "QuickJS 本地脚本";
            break;
        case plugins::PluginRuntimeKind::WasmComponent:
            runtime = "Wasm WIT 本地组件";
            break;
    }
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
                              .child(label(manifest.name, r.text).font_weight(uint16_t{700}))
                              .child(tag(std::string(runtime), r.warning, 6, r))
                              .child(tag("📁 本地发现", r.teal, 6, r)))
                   .child(local_plugin_state(manifest, network, locale, r, cx)))
        .child(ui::div()
                   .h(ui::px(kLine))
                   .text_size(ui::px(12))
                   .line_height(ui::px(kLine))
                   .text_color(r.text_muted)
                   .truncate()
                   .child(ui::text(
                       fmt::format("{} (入口: {})", manifest.description, manifest.entry_script))));
}

}  // namespace ombrix::app
