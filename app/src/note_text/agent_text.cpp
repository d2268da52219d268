#include "note_text/agent_text.hpp"

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string agent_prompt_for(std::string_view text, bool chinese) {
    std::string_view t = core::trim(text);
    if (chinese) return fmt::format("> {}\n\n请针对以上选中文档内容进行分析或优化改写：\n", t);
    return fmt::format("> {}\n\nPlease analyze or improve the selected note excerpt above:\n", t);
}

std::string agent_chat_note_text(const AgentChatNote& note) {
    std::string text = fmt::format("# 🤖 AI 对话记录 · {}\n\n", note.now);
    text += fmt::format("- **Agent 命令**: `{}`\n", note.command);
    if (!note.model.empty()) text += fmt::format("- **模型**: `{}`\n", note.model);
    text += "\n---\n\n";
    for (const auto& [role, message] : note.messages) {
        std::string_view heading = role == "user"     ? "### 👤 用户提问\n\n"
                                   : role == "agent"  ? "### 🤖 AI 回复\n\n"
                                   : role == "system" ? "### ⚙️ 系统消息\n\n"
                                   : role == "tool"   ? "### 🛠️ 工具调用\n\n"
                                                      : "### 💬 消息\n\n";
        text += heading;
        text += core::trim(message);
        text += "\n\n---\n\n";
    }
    return text;
}

}  // namespace ombrix::app
