/*
 * Covers the templates a vault offers: the built-in ones in two languages, those read from its
 * Templates folder, and the filling of their placeholders. The listing puts the folder's notes
 * first in byte order and the built-ins after them in fixed order. Short built-in bodies are
 * pinned byte for byte, longer ones by pieces that must follow one another, and the English set is
 * held against the Chinese one by counting the same markers in both.
 */
#include <gtest/gtest.h>

#include "ombrix/vault/templates.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace templates_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> names(const std::vector<TemplateEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

// The listing is compared with this element by element, so the order counts too. It is also what a
// call without a language gives, which makes Chinese the default.
const std::vector<std::string> kBuiltinNames = {
    "📝 会议纪要 (Meeting)",
    "🧠 原子笔记 (Zettelkasten)",
    "📚 文献 / 读书笔记",
    "🏛️ 微服务系统设计方案 (System Architecture)",
    "📐 架构评审规范 (RFC / Design Review)",
    "💰 AI 算力与模型配额测算 (AI Quota & Cost)",
    "🚨 线上故障复盘报告 (Post-Mortem)",
};

}  // namespace

TEST(TemplatesTest, WithoutAFolderOnlyTheBuiltinsInOrder) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    auto list = list_templates(vault);
    EXPECT_EQ(names(list), kBuiltinNames);
    for (const auto& t : list) EXPECT_TRUE(t.builtin);
}

TEST(TemplatesTest, FirstThreeBodiesAreExact) {
    const auto& b = builtin_templates();
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(b[0].content,
              "---\ntags:\n  - meeting\ndate: {{date}}\n---\n# {{title}} - 会议纪要\n\n"
              "- 日期: {{date}} {{time}}\n- 参会人: \n\n## 议题与结论\n- \n\n"
              "## 行动项 (Action Items)\n- [ ] \n");
    // The size is in bytes, and a Chinese character takes three of them in UTF-8, so this is more
    // than the number of characters.
    EXPECT_EQ(b[0].content.size(), 170u);
    EXPECT_EQ(b[1].content,
              "---\ntags:\n  - evergreen\ncreated: {{date}}\n---\n# {{title}}\n\n## 核心观点\n\n\n"
              "## 关联思考\n- [[Welcome]]\n");
    EXPECT_EQ(b[1].content.size(), 107u);
    EXPECT_EQ(
        b[2].content,
        "---\ntags:\n  - reading\ncreated: {{date}}\n---\n# {{title}}\n\n> [!QUOTE] 核心摘录\n"
        "> \n\n## 个人批注\n- \n");
    EXPECT_EQ(b[2].content.size(), 104u);
}

TEST(TemplatesTest, LongerBodiesFollowTheirOutline) {
    const auto& b = builtin_templates();
    struct Expect {
        size_t index;
        std::vector<std::string> lines;
    };
    const Expect expects[] = {
        {3,
         {"---\ntags:\n  - architecture\n  - tech-design\nstatus: in-review\ndate: {{date}}\n---\n",
          "# {{title}} 系统设计方案\n", "> [!架构] 核心拓扑\n", "[[{{title}}.canvas]]",
          "## 1. 业务背景与目标\n", "## 2. 系统架构与服务清单\n", "## 3. 容灾与高可用策略\n",
          "> [!风险]", "## 4. 交付与评审待办\n"}},
        {4,
         {"---\ntags:\n  - rfc\n  - review\ndate: {{date}}\n---\n", "# RFC: {{title}}\n",
          "> [!待评审]", "## 方案比对\n", "## 最终评审结论\n"}},
        {5,
         {"---\ntags:\n  - ai\n  - cost\n  - quota\ndate: {{date}}\n---\n",
          "# {{title}} - AI 成本与配额预算表\n", "> [!NOTE] 计费基准\n", "## 模型单价与预估消耗\n",
          "## 降本策略\n"}},
        {6,
         {"---\ntags:\n  - post-mortem\n  - incident\ndate: {{date}}\n---\n",
          "# 事故复盘: {{title}}\n", "> [!风险]", "## 故障时间线\n",
          "## 根本原因 (Root Cause - 5 Whys)\n1. \n", "## 改进行动项 (Action Items)\n"}},
    };
    for (const auto& e : expects) {
        const std::string& body = b[e.index].content;
        // The header has to open the body; the search below would also accept it further down.
        EXPECT_TRUE(body.starts_with(e.lines.front())) << e.index;
        EXPECT_TRUE(body.ends_with("\n")) << e.index;
        // Each search starts behind the previous hit, so the pieces must appear in the listed
        // order, with free text between them. In body 3 the risk callout therefore counts only if
        // it follows the heading of section 3.
        size_t pos = 0;
        for (const auto& piece : e.lines) {
            size_t at = body.find(piece, pos);
            ASSERT_NE(at, std::string::npos) << e.index << ": " << piece;
            pos = at + piece.size();
        }
    }
}

TEST(TemplatesTest, UserTemplatesSortedByBytesBeforeBuiltins) {
    TempFolder dir;
    // The extension matches in either case, so A.MD and Mixed.Md count, while .txt and .markdown
    // do not. Subfolders are not searched, and bad.md drops out because its content is not UTF-8.
    dir.write("Templates/b.md", "bee");
    dir.write("Templates/A.MD", "ay");
    dir.write("Templates/c.txt", "no");
    dir.write("Templates/d.markdown", "no");
    dir.write("Templates/Mixed.Md", "mixed");
    dir.write("Templates/sub/e.md", "not searched");
    dir.write("Templates/bad.md", std::string("\xff"));
    dir.write("Templates/.md", "hidden, no extension");
    // The stem ends in a byte that cannot occur in UTF-8. Such a template is still listed with its
    // content, under a general name in the list's language.
    dir.write("Templates/\xe6\xa8\xa1\xff.md", "stem not UTF-8");
    Vault vault = open_vault(dir);
    auto list = list_templates(vault);
    // Capitals precede small letters in byte order, and multi-byte characters follow both.
    std::vector<std::string> expected = {"A", "Mixed", "b", "模板"};
    expected.insert(expected.end(), kBuiltinNames.begin(), kBuiltinNames.end());
    EXPECT_EQ(names(list), expected);
    EXPECT_EQ(list[0].content, "ay");
    EXPECT_FALSE(list[0].builtin);
    EXPECT_EQ(list[3].content, "stem not UTF-8");
}

TEST(TemplatesTest, FillingPlaceholders) {
    EXPECT_EQ(apply_template_variables("{{title}} {{title}}", "X", "d", "t"), "X X");
    // An unknown placeholder stays in the text as written, braces included.
    EXPECT_EQ(apply_template_variables("no placeholders {{other}}", "X", "d", "t"),
              "no placeholders {{other}}");
    // The title is filled first, so a date placeholder inside it is filled too.
    EXPECT_EQ(apply_template_variables("{{title}}|{{time}}", "{{date}}", "D", "T"), "D|T");
    std::string filled =
        apply_template_variables(builtin_templates()[1].content, "Idea", "2024-01-02", "09:30");
    EXPECT_NE(filled.find("\n# Idea\n"), std::string::npos);
    EXPECT_NE(filled.find("\ncreated: 2024-01-02\n"), std::string::npos);
}

// The English built-ins are the Chinese ones in English: same order, same
// front matter and placeholders, the same headings and tasks, and no
// Chinese character left.
TEST(TemplatesTest, EnglishBuiltinsMirrorTheChineseOnes) {
    const auto& zh = builtin_templates(TemplateLanguage::Chinese);
    const auto& en = builtin_templates(TemplateLanguage::English);
    ASSERT_EQ(en.size(), zh.size());
    auto count = [](const std::string& text, std::string_view what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    for (size_t i = 0; i < en.size(); ++i) {
        SCOPED_TRACE(en[i].name);
        EXPECT_TRUE(en[i].builtin);
        const std::string& body = en[i].content;
        const std::string& chinese = zh[i].content;
        // Everything before the closing line of the front matter must be identical, so tags and
        // keys stay untranslated.
        EXPECT_EQ(body.substr(0, body.find("\n---\n")), chinese.substr(0, chinese.find("\n---\n")));
        // Equal counts stand in for equal structure: a heading, task, link, callout or table added
        // in one language has to be added in the other as well.
        for (std::string_view what :
             {"{{title}}", "{{date}}", "{{time}}", "\n## ", "- [ ] ", "[[", "\n> [!", "| --- |"}) {
            EXPECT_EQ(count(body, what), count(chinese, what)) << what;
        }
        for (const std::string& text : {en[i].name, body}) {
            // Lead bytes 0xe4 to 0xe9 cover U+4000 to U+9FFF, where the common Chinese characters
            // lie. Continuation bytes stay within 0x80 to 0xbf and cannot match. The loop variable
            // must be unsigned, as a signed char would be negative here and pass unnoticed.
            for (unsigned char c : text) EXPECT_FALSE(c >= 0xe4 && c <= 0xe9) << text;
        }
    }
    TempFolder dir;
    dir.write("Templates/\xe6\xa8\xa1\xff.md", "stem not UTF-8");
    Vault vault = open_vault(dir);
    auto list = list_templates(vault, TemplateLanguage::English);
    // One template from the folder and the seven built-ins make eight, the folder's own coming
    // first.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].name, "Template");
    EXPECT_EQ(list[1], en[0]);
}
}  // namespace templates_test
