/*
 * Builds the fixed list of agents and plugins offered even when no feed can be read. Two helpers
 * turn positional arguments into entries and preference fields, and one function appends the
 * entries in display order and returns a new list on each call. The strings here are also keys
 * elsewhere: consents given at install are recorded under the id, and a plugin's installed state
 * is found through its file name. Changing either one therefore cuts the link to what users
 * already have installed or approved.
 */
#include <string>
#include <vector>

#include "builtin_content.hpp"
#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::marketplace {

namespace {

using plugins::PluginPermission;
using plugins::PluginPlacement;
using plugins::PluginPreference;
using plugins::PluginPrefType;

// Fields not named here, such as the download address, keep the defaults of the struct. The
// designated initialisers must follow the order in which the struct declares its members, or the
// code does not compile.
RegistryPluginEntry entry(std::string id, std::string name, std::string kind,
                          std::string description, std::string command,
                          std::vector<PluginPlacement> placements,
                          std::vector<PluginPermission> permissions,
                          std::vector<PluginPreference> preferences = {}) {
    return {.id = std::move(id),
            .name = std::move(name),
            .kind = std::move(kind),
            .description = std::move(description),
            .command_or_script = std::move(command),
            .placements = std::move(placements),
            .permissions = std::move(permissions),
            .preferences = std::move(preferences)};
}

// Defaults are text whatever the type, since preference values are stored as strings: a checkbox
// uses "true" or "false". nullopt means that no default is offered. Only dropdowns pass options,
// and each default in this list repeats one of its options exactly, so a renamed option needs the
// same change in its default.
PluginPreference pref(std::string name, std::string title, std::string description,
                      PluginPrefType type, bool required, std::optional<std::string> default_value,
                      std::vector<std::string> options = {}) {
    return {.name = std::move(name),
            .title = std::move(title),
            .description = std::move(description),
            .type = type,
            .required = required,
            .default_value = std::move(default_value),
            .options = std::move(options)};
}

}  // namespace

std::vector<RegistryPluginEntry> builtin_registry_catalog() {
    using enum PluginPermission;
    using P = PluginPlacement;
    // The kind decides how an entry is handled: with this one it is installed into
    // "agent_servers.json" and classed under Agents, otherwise it is a file in the plugin folder.
    const std::string agent(AGENT_KIND);
    const std::vector<PluginPermission> agent_rights = {AgentSpawn, VaultRead, VaultWrite};

    std::vector<RegistryPluginEntry> list;
    // Matches the number of entries below. A further entry would only cost a reallocation here,
    // but the header of the feed export also states the count.
    list.reserve(17);
    // For an agent the command is a command line, not a file name. Installing drops " (ACP)" from
    // the name, so this one is listed as "Devin CLI".
    list.push_back(entry("devin", "Devin CLI (ACP)", agent,
                         "在右侧栏通过 ACP 运行 Devin CLI（支持浏览器 OAuth 登录与模型选择）",
                         "devin acp", {P::Sidebar}, agent_rights,
                         {pref("defaultModel", "首选模型", "Devin 运行时代默认使用的底座模型版本",
                               PluginPrefType::Text, false, "devin-standard")}));
    list.push_back(entry("claude", "Claude Code (ACP)", agent,
                         "通过 claude-code-acp 接入 Claude Code 编码助手", "claude-code-acp",
                         {P::Sidebar}, agent_rights,
                         {pref("dangerouslySkipPermissions", "跳过文件写入确认",
                               "开启后 Claude Code 编辑库文件不进行二次询问",
                               PluginPrefType::Checkbox, false, "false")}));
    list.push_back(entry(
        "gemini", "Gemini CLI (ACP)", agent,
        "通过 gemini --experimental-acp 接入 Google Gemini CLI", "gemini --experimental-acp",
        {P::Sidebar}, agent_rights,
        {pref("model", "Gemini 模型", "ACP 调用的 Gemini API 预设版本", PluginPrefType::Dropdown,
              false, "gemini-2.5-pro", {"gemini-2.5-pro", "gemini-2.5-flash"})}));
    list.push_back(entry("codex", "Codex CLI (ACP)", agent, "通过 codex-acp 接入 OpenAI Codex CLI",
                         "codex-acp", {P::Sidebar}, agent_rights));
    // Does not use the shared agent rights: this agent asks to start and to read the vault, but
    // not to write to it.
    list.push_back(entry("opencode", "OpenCode (ACP)", agent,
                         "通过 opencode acp 接入开源 OpenCode Agent", "opencode acp", {P::Sidebar},
                         {AgentSpawn, VaultRead}));
    list.push_back(entry("goose", "Block Goose (ACP)", agent,
                         "通过 goose acp 接入 Block Goose 本地 Agent", "goose acp", {P::Sidebar},
                         agent_rights));

    // From here on the command is one plain file name in the plugin folder. Its stem and extension
    // also give the id under which the folder scan finds the plugin: "hello_quickjs.js" becomes
    // "js:hello_quickjs".
    list.push_back(entry("qjs-hello", "QuickJS 示例节点插件", "QuickJS 插件",
                         "向 .plugins/ 安装 hello_quickjs.js，一键在画布中心生成文本节点",
                         "hello_quickjs.js", {P::CanvasBar}, {CanvasWrite}));
    list.push_back(entry("qjs-arch-cards", "QuickJS 架构三层卡片", "QuickJS 插件",
                         "向 .plugins/ 安装 arch_cards.js，一键生成 接入层 → 服务层 → 数据层卡片",
                         "arch_cards.js", {P::CanvasBar}, {CanvasWrite}));
    // The extension sets the prefix of the discovered id, so "latex_math.wasm" is matched to this
    // entry as "wasm:latex_math".
    list.push_back(
        entry("plugin-latex-math", "∑ LaTeX / KaTeX 公式渲染引擎", "WASM 插件",
              "本地高性能 KaTeX/MathML 渲染引擎，实时解析 $$...$$ 与 $...$ "
              "数学/化学公式（科研学术专属）",
              "latex_math.wasm", {P::CanvasBar}, {CanvasWrite},
              {pref("outputFormat", "渲染输出格式", "公式优先输出 SVG 矢量还是 MathML 原生标记",
                    PluginPrefType::Dropdown, false, "SVG", {"SVG", "MathML"})}));
    list.push_back(entry("plugin-mermaid-uml", "🗺️ Mermaid & PlantUML 代码绘图器",
                         "QuickJS 插件",
                         "将 ```mermaid / ```plantuml "
                         "代码块动态渲染为交互式流程图、时序图与状态机（代码绘图专属）",
                         "mermaid_uml.js", {P::CanvasBar}, {CanvasWrite}));
    // NetworkProxy is the permission looked for before a plugin may fetch. An approval recorded
    // under this entry's id also covers the installed plugin, "wasm:git_sync".
    list.push_back(
        entry("plugin-git-sync", "🐙 Git 版本控制与自动备份 (开发者 - 高危权限)", "WASM 插件",
              "执行 git commit / push / pull。需明确授予 shell:spawn 宿主沙箱执行权限",
              "git_sync.wasm", {P::Sidebar, P::Modal}, {VaultRead, VaultWrite, NetworkProxy},
              {pref("remoteUrl", "Git 远端仓库 URL", "同步的上游远程仓库地址 (SSH 或 HTTPS)",
                    PluginPrefType::Text, false, "git@github.com:user/my-vault.git"),
               pref("autoSyncInterval", "自动快照同步策略", "定时自动提交并推送本地笔记与白板修改",
                    PluginPrefType::Dropdown, false, "每10分钟",
                    {"从不", "每5分钟", "每10分钟", "保存时即刻"})}));
    // The provider and endpoint are required but come with defaults, so the form starts filled in.
    // The secret key is a Password field: its value goes to the credential store instead of the
    // preferences file, and it has no default to show.
    list.push_back(entry(
        "plugin-webdav-s3", "☁️ WebDAV / Cloudflare R2 / S3 外部多云同步", "WASM 插件",
        "本地优先同步插件：直连自建 WebDAV、坚果云、AWS S3 或 Cloudflare R2，端到端加密传输",
        "cloud_sync.wasm", {P::Sidebar, P::Modal}, {VaultRead, VaultWrite, NetworkProxy},
        {pref("provider", "云服务协议提供商", "选择存储后端协议", PluginPrefType::Dropdown, true,
              "WebDAV", {"WebDAV", "Cloudflare R2", "AWS S3", "MinIO"}),
         pref("endpoint", "服务器端点 (Endpoint)", "云存储服务器 URL 或 S3 端点",
              PluginPrefType::Text, true, "https://dav.example.com/remote.php/webdav/"),
         pref("secretKey", "访问密钥 / 密码", "用于身份鉴权的密保凭证", PluginPrefType::Password,
              false, std::nullopt)}));
    list.push_back(entry("plugin-ocr-vision", "🔍 本地图片与截图 OCR 识别提取", "QuickJS 插件",
                         "一键识别截图与白板草图中的中英文文字，自动提取并写入 Markdown "
                         "当前光标位置",
                         "ocr_extractor.js", {P::CanvasBar, P::Popup}, {CanvasWrite}));
    list.push_back(
        entry("plugin-export-pro", "📄 Pro 高级导出 (PDF/Word/微信公众号排版)", "QuickJS 插件",
              "自定义 CSS 排版样式、分页控制，批量导出印刷级 PDF、Word (.docx) 与公众号排版",
              "export_pro.js", {P::Modal, P::Sidebar}, {VaultRead},
              {pref("pageSize", "默认导出版面尺寸", "导出 PDF 页面尺寸规约",
                    PluginPrefType::Dropdown, false, "A4", {"A4", "Letter", "16K"})}));
    // Held in a variable because entry() takes no download address; it is set before the entry is
    // moved into the list. No digest is set with it, and a download is accepted only with one, so
    // installing falls back to the built-in module.
    auto gtd = entry(
        "wasm-gtd-workflow", "📋 GTD 待办流转与行动看板 (Wasm)", "Wasm 插件",
        "基于 Wasm 沙箱的高性能 GTD 引擎：全库任务捕获、情境流转与白板看板自动化",
        "gtd_workflow.wasm", {P::CanvasBar, P::Sidebar}, {VaultRead, CanvasWrite},
        {pref("autoArchive", "自动归档已完成待办", "任务标记为 [x] 成功完成后自动收纳到归档卡片",
              PluginPrefType::Checkbox, false, "true"),
         pref("defaultPriority", "默认任务优先级", "从快速收集箱录入的新待办初始优先级标签",
              PluginPrefType::Dropdown, false, "P1 (高)",
              {"P0 (紧急)", "P1 (高)", "P2 (中)", "P3 (低)"})});
    gtd.download_url = std::string(GTD_DOWNLOAD_URL);
    list.push_back(std::move(gtd));
    // Asks for no permissions, and an empty request counts as approved without any record. The
    // file's content is supplied by the window at install time.
    list.push_back(
        entry("plugin-theme-pack", "🎨 极客精选外观主题包 (Tokyo Night / Dracula / Nord / One Dark)",
              "主题插件", "一键扩展 4 套流行极客高对比度主题皮肤，支持实时切换与全 UI 配色深度适配",
              "themes_pack.json", {P::Modal}, {},
              {pref("defaultTheme", "默认预设主题", "安装后默认激活的界面主题方案",
                    PluginPrefType::Dropdown, false, "tokyo-night",
                    {"tokyo-night", "dracula", "nord", "one-dark"})}));
    // The two empty lists are placements and permissions, in that order: this pack has no place of
    // its own in the interface and requests no rights.
    list.push_back(entry("plugin-syntax-pack",
                         "⚡ 现代语言语法高亮扩展 (SQL / Typst / Solidity / Zig / Go)", "语法扩展",
                         "为代码块注入 SQL、Typst、Solidity、Zig、Go 的关键字与类型词法着色扩展",
                         "syntax_pack.json", {}, {}));
    return list;
}

}  // namespace ombrix::marketplace
