#include "ui/marketplace/permission_texts.hpp"

#include <cmath>

namespace ombrix::app {

using plugins::PluginPermission;
using plugins::PluginPlacement;

PermissionRisk permission_risk(PluginPermission permission) {
    switch (permission) {
        case PluginPermission::CanvasWrite:
        case PluginPermission::VaultRead:
            return PermissionRisk::Standard;
        case PluginPermission::VaultWrite:
        case PluginPermission::NetworkProxy:
            return PermissionRisk::Sensitive;
        case PluginPermission::AgentSpawn:
            return PermissionRisk::Dangerous;
    }
    return PermissionRisk::Dangerous;
}

std::string_view risk_label(PermissionRisk risk) {
    switch (risk) {
        case PermissionRisk::Standard:
            return "标准权限";
        case PermissionRisk::Sensitive:
            return "敏感权限";
        case PermissionRisk::Dangerous:
            return "高危执行权限";
    }
    return "高危执行权限";
}

ui::Rgba risk_color(PermissionRisk risk, const ThemeRoles& r) {
    switch (risk) {
        case PermissionRisk::Standard:
            return r.teal;
        case PermissionRisk::Sensitive:
            return r.peach;
        case PermissionRisk::Dangerous:
            return r.danger;
    }
    return r.danger;
}

namespace {

float lightness(ui::Rgba c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace

ui::Rgba text_on(ui::Rgba background, const ThemeRoles& r) {
    const float l = lightness(background);
    return std::abs(lightness(r.panel) - l) >= std::abs(lightness(r.text) - l) ? r.panel : r.text;
}

std::string_view permission_label(PluginPermission permission) {
    switch (permission) {
        case PluginPermission::CanvasWrite:
            return "画布节点写入 (canvas:write)";
        case PluginPermission::VaultRead:
            return "读取全库待办与笔记 (vault:read)";
        case PluginPermission::VaultWrite:
            return "创建与修改笔记文件 (vault:write)";
        case PluginPermission::NetworkProxy:
            return "宿主安全代理网络请求 (network:proxy)";
        case PluginPermission::AgentSpawn:
            return "调用本机 ACP 智能体进程 (agent:spawn)";
    }
    return "";
}

std::string_view permission_description(PluginPermission permission) {
    switch (permission) {
        case PluginPermission::CanvasWrite:
            return "允许在画布创建、修改白板节点与连线，不影响底层笔记文件";
        case PluginPermission::VaultRead:
            return "允许读取全库 Markdown 笔记与待办任务清单（离线分析与流转）";
        case PluginPermission::VaultWrite:
            return "允许在知识库中创建、写入或归档笔记文件（需谨慎核验）";
        case PluginPermission::NetworkProxy:
            return "允许宿主安全代理向外部端点发送 HTTP 请求（受白名单审计隔离）";
        case PluginPermission::AgentSpawn:
            return "⚠️ 高危：允许调用本机命令行进程或 ACP 智能体守护进程";
    }
    return "";
}

std::string_view placement_label(PluginPlacement placement) {
    switch (placement) {
        case PluginPlacement::CanvasBar:
            return "画布浮动栏";
        case PluginPlacement::View:
            return "工作区视图";
        case PluginPlacement::Sidebar:
            return "侧边栏面板";
        case PluginPlacement::Popup:
            return "悬浮气泡";
        case PluginPlacement::Modal:
            return "居中弹窗";
    }
    return "";
}

}  // namespace ombrix::app
