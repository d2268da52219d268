/*
 * Checks the reverse of filling in a template: from a pattern and a finished text, match_template
 * gives back the placeholder values, or nullopt when the fixed parts do not fit.
 */
#include "i18n/text_template.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace ombrix::app::text_template_test {
namespace {

TEST(TextTemplateTest, ReadsTheValuesBack) {
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<TemplateValues> values;
    };
    // An empty map means a match without placeholders. A value ends where the next fixed part
    // first occurs, so "x and y and z" gives "x" and "y and z". "{a}{b}" has nothing between to
    // show where a ends, so it never matches. A brace without its partner is plain text.
    const Case cases[] = {
        {"已断开 ACP 会话。", "已断开 ACP 会话。", TemplateValues{}},
        {"已断开 ACP 会话。", "已断开 ACP 会话", std::nullopt},
        {"连接错误: {message}", "连接错误: 启动失败 (x): gone",
         TemplateValues{{"message", "启动失败 (x): gone"}}},
        {"连接错误: {message}", "连接错误: ", TemplateValues{{"message", ""}}},
        {"连接错误: {message}", "错误: x", std::nullopt},
        {"🔧 工具调用: {title} ({status})", "🔧 工具调用: Read a.md (done)",
         TemplateValues{{"title", "Read a.md"}, {"status", "done"}}},
        {"🔧 工具调用: {title} ({status})", "🔧 工具调用: Read a.md", std::nullopt},
        {"▶ 启动 Agent：{command}（工作目录 {folder}）", "▶ 启动 Agent：gemini ⟨-y⟩（工作目录 /v）",
         TemplateValues{{"command", "gemini ⟨-y⟩"}, {"folder", "/v"}}},
        {"{a}{b}", "xy", std::nullopt},
        {"{a} and {b}", "x and y and z", TemplateValues{{"a", "x"}, {"b", "y and z"}}},
        {"literal {brace", "literal {brace", TemplateValues{}},
        {"", "", TemplateValues{}},
        {"", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(match_template(c.pattern, c.text), c.values) << c.pattern << " / " << c.text;
    }
}

}  // namespace
}  // namespace ombrix::app::text_template_test
