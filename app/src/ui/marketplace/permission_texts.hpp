#pragma once

// How the marketplace and the consent dialog name a plugin's permissions
// and placements, and how risky each permission is.

#include <string_view>

#include "ombrix/plugins/manifest.hpp"
#include "ombrix/ui/color.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

enum class PermissionRisk : uint8_t {
    Standard,   // canvaswrite, vaultread
    Sensitive,  // vaultwrite, networkproxy
    Dangerous,  // agentspawn
};

PermissionRisk permission_risk(plugins::PluginPermission permission);

// "标准权限", "敏感权限", "高危执行权限" (in English when not `zh`).
std::string_view risk_label(PermissionRisk risk, bool zh);

// Teal, peach and red roles.
ui::Rgba risk_color(PermissionRisk risk, const ThemeRoles& roles);

// Text on a badge filled with `background`: of the panel and body text
// colours the one further from it in lightness (the pale peach of light
// themes takes dark text, the darker teal and red take light text).
ui::Rgba text_on(ui::Rgba background, const ThemeRoles& roles);

// The consent dialog's row texts: "画布节点写入 (canvas:write)" and what it
// allows, in English when not `zh`.
std::string_view permission_label(plugins::PluginPermission permission, bool zh);
std::string_view permission_description(plugins::PluginPermission permission, bool zh);

// "画布浮动栏", "工作区视图", "侧边栏面板", "悬浮气泡", "居中弹窗" (in
// English when not `zh`).
std::string_view placement_label(plugins::PluginPlacement placement, bool zh);

}  // namespace ombrix::app
