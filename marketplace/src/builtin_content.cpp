/*
 * Supplies the JavaScript that plugin entries run. Five ids have a fixed script, found through a
 * table; for other plugins stub_script builds a small one around the plugin's name. Every script
 * defines run(input, ctx) and reaches the program through host_ functions. The stub puts the name
 * into a comment and a string literal, and each place needs its own treatment to keep the script
 * valid.
 */
#include "builtin_content.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "ombrix/core/quoted_text.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::marketplace {

namespace {

// Half the card's size is subtracted from the viewport centre to centre it: at centre (500, 300)
// the 180 by 80 card starts at (410, 260).
constexpr std::string_view kHelloScript = R"js(// QuickJS 示例节点插件
function run(input, ctx) {
    const trimmed = String(input || "").trim();
    const title = trimmed.length > 0 ? trimmed : "QuickJS 示例节点";
    const cx = ctx.viewport_center[0];
    const cy = ctx.viewport_center[1];
    host_add_node(JSON.stringify({
        id: "qjs-demo-" + Date.now(),
        type: "text",
        x: cx - 90,
        y: cy - 40,
        width: 180,
        height: 80,
        text: title,
        color: "#a6e3a1"
    }));
    host_notify("⚡ QuickJS 插件已生成节点：" + title);
}
)js";

// Cards 170 wide are placed 210 apart, which leaves gaps of 40: their left edges are at cx - 280,
// cx - 70 and cx + 140. The three share one timestamp, so the index keeps their ids distinct.
constexpr std::string_view kArchScript = R"js(// QuickJS 架构三层卡片
function run(input, ctx) {
    const cx = ctx.viewport_center[0];
    const cy = ctx.viewport_center[1];
    const texts = ["接入网关", "核心服务", "数据存储"];
    const colors = ["#89b4fa", "#a6e3a1", "#f9e2af"];
    const now = Date.now();
    for (let i = 0; i < 3; i++) {
        host_add_node(JSON.stringify({
            id: "arch-" + i + "-" + now,
            type: "text",
            x: cx - 280 + 210 * i,
            y: cy - 40,
            width: 170,
            height: 80,
            text: texts[i],
            color: colors[i]
        }));
    }
    host_notify("⚡ QuickJS 已生成三层架构卡片");
}
)js";

// In this raw string \n stays a backslash and an n, which JavaScript then reads as a line break.
constexpr std::string_view kMermaidScript = R"js(// Mermaid & PlantUML 代码绘图器
function run(input, ctx) {
    const trimmed = String(input || "").trim();
    const raw = trimmed.length > 0
        ? trimmed
        : "sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi";
    const cx = ctx.viewport_center[0];
    const cy = ctx.viewport_center[1];
    host_add_node(JSON.stringify({
        id: "uml-" + Date.now(),
        type: "text",
        x: cx - 130,
        y: cy - 45,
        width: 260,
        height: 90,
        text: "```mermaid\n" + raw + "\n```",
        color: "#89b4fa"
    }));
    host_notify("🧜 Mermaid/UML 插件已生成时序架构节点");
}
)js";

constexpr std::string_view kOcrScript = R"js(// 本地图片与截图 OCR 识别提取
function run(input, ctx) {
    host_notify("👁️ 视觉 OCR 插件: 正在对目标图片/手绘草稿进行离线文字提取...");
}
)js";

constexpr std::string_view kExportScript = R"js(// Pro 高级导出
function run(input, ctx) {
    host_notify("📑 Pro 格式导出插件: 正在将当前文档及嵌入白板打包导出为高质量排版报告...");
}
)js";

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kScripts = {{
    {"qjs-hello", kHelloScript},
    {"qjs-arch-cards", kArchScript},
    {"plugin-mermaid-uml", kMermaidScript},
    {"plugin-ocr-vision", kOcrScript},
    {"plugin-export-pro", kExportScript},
}};

}  // namespace

// The view refers to a constant, so it does not expire. An id without a script gives nullopt, not
// an empty script.
std::optional<std::string_view> builtin_script(std::string_view id) {
    for (const auto& [key, script] : kScripts) {
        if (key == id) return script;
    }
    return std::nullopt;
}

// Line separators are escaped because JavaScript before ES2019 ends a string literal at U+2028 and
// U+2029.
std::string js_string_literal(std::string_view text) {
    return core::quote_escaped(text, {.control = core::QuoteOptions::Control::FourDigits,
                                      .invalid_byte = core::QuoteOptions::InvalidByte::Replacement,
                                      .escape_line_separators = true});
}

std::string stub_script(std::string_view name) {
    // The comment runs to the end of its line: every line terminator
    // JavaScript knows becomes a blank.
    std::string comment_name;
    size_t i = 0;
    while (i < name.size()) {
        size_t start = i;
        auto cp = core::decode_utf8(name, i);
        if (!cp) {
            comment_name += ' ';
            // One undecodable byte becomes one blank, and decoding resumes at the very next byte,
            // so valid characters after it are kept.
            i = start + 1;
            continue;
        }
        bool line_break = *cp == '\n' || *cp == '\r' || *cp == 0x2028 || *cp == 0x2029;
        if (line_break) {
            comment_name += ' ';
        } else {
            comment_name.append(name.substr(start, i - start));
        }
    }
    // The message takes the original name, since js_string_literal escapes the line breaks that
    // the comment cannot hold.
    std::string message = "⚡ 插件「" + std::string(name) + "」已触发";
    return "// Ombrix 扩展插件: " + comment_name +
           "\nfunction run(input, ctx) {\n    host_notify(" + js_string_literal(message) +
           ");\n}\n";
}

}  // namespace ombrix::marketplace
