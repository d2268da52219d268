/*
 * Turns plugin permissions and placements into what the marketplace and the consent dialog show. A
 * permission is first graded by `permission_risk`; the grade then picks a badge's words through
 * `risk_label` and its fill through `risk_color`, and `text_on` finds a text colour that reads
 * well on that fill. Labels and descriptions are looked up directly from the permission or
 * placement. The functions share no state and can be called in any order, and the returned views
 * point at string literals, so they stay valid after the call.
 */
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
    // Reached only by a value that none of the cases names. It gets the highest grade, so an
    // unknown permission is never shown as milder than it may be.
    return PermissionRisk::Dangerous;
}

std::string_view risk_label(PermissionRisk risk, bool zh) {
    switch (risk) {
        case PermissionRisk::Standard:
            return zh ? "标准权限" : "Standard";
        case PermissionRisk::Sensitive:
            return zh ? "敏感权限" : "Sensitive";
        case PermissionRisk::Dangerous:
            return zh ? "高危执行权限" : "Dangerous: runs programs";
    }
    // An unknown risk reads as dangerous here and in `risk_color`, so words and colour still
    // agree.
    return zh ? "高危执行权限" : "Dangerous: runs programs";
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
    // The weights add up to 1, so a grey gets its own channel value: 0.5 in all three channels
    // gives 0.5. Green counts most and blue least. The channels are used as stored, without
    // undoing any gamma.
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace

ui::Rgba text_on(ui::Rgba background, const ThemeRoles& r) {
    const float l = lightness(background);
    // The larger distance wins, and a tie goes to the panel colour. With a background of 0.7, a
    // panel of 1.0 and text of 0.2, the distances are 0.3 and 0.5, so the text colour is taken.
    return std::abs(lightness(r.panel) - l) >= std::abs(lightness(r.text) - l) ? r.panel : r.text;
}

std::string_view permission_label(PluginPermission permission, bool zh) {
    switch (permission) {
        case PluginPermission::CanvasWrite:
            return zh ? "画布节点写入 (canvas:write)" : "Write canvas nodes (canvas:write)";
        case PluginPermission::VaultRead:
            return zh ? "读取全库待办与笔记 (vault:read)" : "Read notes and tasks (vault:read)";
        case PluginPermission::VaultWrite:
            return zh ? "创建与修改笔记文件 (vault:write)"
                      : "Create and change notes (vault:write)";
        case PluginPermission::NetworkProxy:
            return zh ? "经宿主发送网络请求 (network:proxy)"
                      : "Web requests through the host (network:proxy)";
        case PluginPermission::AgentSpawn:
            return zh ? "调用本机 ACP 智能体进程 (agent:spawn)"
                      : "Run local ACP agent programs (agent:spawn)";
    }
    // A value without a case gives an empty text rather than a wrong name.
    return "";
}

std::string_view permission_description(PluginPermission permission, bool zh) {
    switch (permission) {
        case PluginPermission::CanvasWrite:
            return zh ? "允许在画布创建、修改白板节点与连线，不影响底层笔记文件"
                      : "May create and change canvas cards and connectors; note files stay "
                        "untouched";
        case PluginPermission::VaultRead:
            return zh ? "允许读取全库 Markdown 笔记与待办任务清单（离线分析与流转）"
                      : "May read every Markdown note and the task list (offline analysis)";
        case PluginPermission::VaultWrite:
            return zh ? "允许在知识库中创建、写入或归档笔记文件（需谨慎核验）"
                      : "May create, write or archive note files in the vault (check carefully)";
        case PluginPermission::NetworkProxy:
            return zh ? "允许经宿主向任意 http:// 或 https:// 网址发送请求并读取回应；不限定网址，"
                        "也不记录请求"
                      : "May send requests through the host to any http:// or https:// address "
                        "and read the answers; no list of addresses limits it and the requests "
                        "are not logged";
        case PluginPermission::AgentSpawn:
            return zh ? "⚠️ 高危：允许调用本机命令行进程或 ACP "
                        "智能体守护进程"
                      : "⚠️ Dangerous: may run local command-line programs or ACP agent "
                        "daemons";
    }
    return "";
}

std::string_view placement_label(PluginPlacement placement, bool zh) {
    switch (placement) {
        case PluginPlacement::CanvasBar:
            return zh ? "画布浮动栏" : "Canvas Bar";
        case PluginPlacement::View:
            return zh ? "工作区视图" : "Workspace View";
        case PluginPlacement::Sidebar:
            return zh ? "侧边栏面板" : "Sidebar Panel";
        case PluginPlacement::Popup:
            return zh ? "悬浮气泡" : "Popup";
        case PluginPlacement::Modal:
            return zh ? "居中弹窗" : "Dialog";
    }
    return "";
}

}  // namespace ombrix::app
