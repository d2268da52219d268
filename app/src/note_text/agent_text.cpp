/*
 * Builds the Markdown handed to the agent for a note excerpt and the Markdown of a saved
 * conversation. Both functions only format their arguments, and the language flag picks the fixed
 * wording while the user's text, commands and messages pass through untranslated.
 */
#include "note_text/agent_text.hpp"

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string agent_prompt_for(std::string_view text, bool chinese) {
    std::string_view t = core::trim(text);
    if (chinese) return fmt::format("> {}\n\n请针对以上选中文档内容进行分析或优化改写：\n", t);
    return fmt::format("> {}\n\nPlease analyze or improve the selected note excerpt above:\n", t);
}

std::string agent_chat_note_text(const AgentChatNote& note, bool chinese) {
    auto pick = [chinese](std::string_view zh, std::string_view en) { return chinese ? zh : en; };
    std::string text =
        fmt::format("# 🤖 {} · {}\n\n", pick("AI 对话记录", "AI Conversation"), note.now);
    text += fmt::format("- **{}**: `{}`\n", pick("Agent 命令", "Agent command"), note.command);
    if (!note.model.empty())
        text += fmt::format("- **{}**: `{}`\n", pick("模型", "Model"), note.model);
    // The blank line before "---" matters here and after each message: dashes directly under text
    // would turn that text into a Markdown heading instead of drawing a rule.
    text += "\n---\n\n";
    for (const auto& [role, message] : note.messages) {
        std::string_view heading =
            role == "user" ? pick("### 👤 用户提问\n\n", "### 👤 You\n\n")
            // The panel stores the agent's answers as "assistant".
            : role == "agent" || role == "assistant"
                ? pick("### 🤖 AI 回复\n\n", "### 🤖 Agent\n\n")
            : role == "system" ? pick("### ⚙️ 系统消息\n\n", "### ⚙️ System\n\n")
            : role == "tool"   ? pick("### 🛠️ 工具调用\n\n", "### 🛠️ Tool call\n\n")
                               : pick("### 💬 消息\n\n", "### 💬 Message\n\n");
        text += heading;
        // Trimming keeps the spacing around the rules the same whatever blank lines the message
        // carried.
        text += core::trim(message);
        text += "\n\n---\n\n";
    }
    return text;
}

}  // namespace ombrix::app
