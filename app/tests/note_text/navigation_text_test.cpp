/*
 * Checks the text helpers behind block editing, quick capture, templates, hover cards and agent
 * chats. The block tests parse a body into a document tree and use the block's index there to find
 * its bytes in the source, so parser and source ranges must number blocks alike. The other tests
 * feed short strings to functions that build or trim text and compare the exact result, down to
 * newlines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "note_text/agent_text.hpp"
#include "note_text/block_edits.hpp"
#include "note_text/hover_card_text.hpp"
#include "note_text/quick_capture_text.hpp"
#include "note_text/template_text.hpp"
#include "ombrix/markdown/document_tree.hpp"

namespace ombrix::app::navigation_text_test {
namespace {

// The index of the first task block of `body`, as the preview numbers them.
std::optional<size_t> first_task_block(std::string_view body) {
    auto doc = markdown::DocumentTree::from_markdown(body);
    for (size_t i = 0; i < doc.blocks.size(); ++i) {
        if (doc.blocks[i].kind.is<markdown::BlockKind::Todo>()) return i;
    }
    return std::nullopt;
}

TEST(BlockSources, OneEntryPerParsedBlockCoveringItsLines) {
    std::string body =
        "# Title\n\n  - nested\n    - deeper\n\n| a   | b |\n|:---|--:|\n| 1 | 2 |\n";
    auto doc = markdown::DocumentTree::from_markdown(body);
    auto sources = block_sources(body);
    // An index from the parsed tree is used directly on this list, so one entry too many or too
    // few would shift later edits to the wrong block.
    ASSERT_EQ(sources.size(), doc.blocks.size());
    // The end is exclusive and stops before the line break, so replacing a block leaves its
    // newline in place.
    EXPECT_EQ(body.substr(sources[0].start, sources[0].end - sources[0].start), "# Title");
    // The table block covers its three lines exactly as written.
    const BlockSource& table = sources.back();
    EXPECT_EQ(body.substr(table.start, table.end - table.start),
              "| a   | b |\n|:---|--:|\n| 1 | 2 |");
}

TEST(ToggleTask, FlipsOnlyTheBoxOfThatBlock) {
    struct Case {
        std::string body;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"- [ ] a\n", "- [x] a\n"},     {"- [x] a\n", "- [ ] a\n"},
        {"- [X] a\r\n", "- [ ] a\r\n"}, {"  - [ ] indented\n", "  - [x] indented\n"},
        {"- plain\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // The plain bullet has no task block, so index 0 is used and points at an existing block
        // that is not a task; the result must be empty rather than a changed body.
        auto block = first_task_block(c.body).value_or(0);
        EXPECT_EQ(toggle_task_in_body(c.body, block), c.expected) << c.body;
    }
    // An index past the last block gives no result either.
    EXPECT_EQ(toggle_task_in_body("- [ ] a\n", 9), std::nullopt);
}

TEST(ToggleTask, KeepsEveryOtherByteOfAMixedNote) {
    // Nested bullets, an aligned table, trailing blanks and odd spacing
    // are all kept; only one byte changes.
    std::string body =
        "Intro  with  spaces\n\n* star bullet\n    * four-space child\n\n| col   | x "
        "|\n|:------|--:|\n"
        "| 1     | 2 |\n\n1) odd list\n\n- [ ] first task\n- [ ] second task\n\n\n";
    auto doc = markdown::DocumentTree::from_markdown(body);
    std::vector<size_t> tasks;
    for (size_t i = 0; i < doc.blocks.size(); ++i)
        if (doc.blocks[i].kind.is<markdown::BlockKind::Todo>()) tasks.push_back(i);
    ASSERT_EQ(tasks.size(), 2u);
    // Ticks the second task, so that a toggle which merely took the first box in the text would be
    // caught.
    auto ticked = toggle_task_in_body(body, tasks[1]);
    ASSERT_TRUE(ticked);
    std::string expected = body;
    // The five bytes of "- [ ]" are replaced by five others, so everything after them keeps its
    // offset.
    expected.replace(expected.find("- [ ] second"), 5, "- [x]");
    EXPECT_EQ(*ticked, expected);
}

TEST(SpliceBlock, ReplacesOnlyThatBlocksBytes) {
    std::string body = "one\n\n  two\n  more\n\n\nthree\n";
    auto doc = markdown::DocumentTree::from_markdown(body);
    ASSERT_EQ(doc.blocks.size(), 3u);
    // The block's range starts at its line's indentation and runs over both lines, so "  two\n
    // more" goes as a whole, while the blank lines around it stay.
    EXPECT_EQ(splice_block(body, 1, "TWO"), "one\n\nTWO\n\n\nthree\n");
    EXPECT_EQ(splice_block(body, 2, "3"), "one\n\n  two\n  more\n\n\n3\n");
    EXPECT_EQ(splice_block(body, 3, "x"), std::nullopt);
}

TEST(AppendAfterTrimmed, ForNotesEndingInBlankLines) {
    // Trailing blank lines are dropped and one newline joins the parts. A text that is blank
    // throughout yields just the line, without a leading newline, and no newline is added at the
    // end.
    const std::pair<std::string, std::string> cases[] = {
        {"", "L"}, {"  \n\n", "L"}, {"a", "a\nL"}, {"a\n", "a\nL"}, {"a\n\n\n  \n", "a\nL"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(append_after_trimmed(text, "L"), expected);
}

TEST(QuickCaptureLine, TheThreeForms) {
    // The input is trimmed before its marker is looked for, which is why "  [] spaced" is a task.
    // A marker with nothing after it is kept as ordinary text, as with "[]".
    const std::pair<std::string, std::string> cases[] = {
        {"- [ ] buy milk", "- [ ] **09:30** buy milk"},
        {"[] call   ", "- [ ] **09:30** call"},
        {"  [] spaced", "- [ ] **09:30** spaced"},
        {"plain thought", "- **09:30** plain thought"},
        // Only the marker: trimmed to five bytes, so not a task.
        {"- [ ] ", "- **09:30** - [ ]"},
        // Brackets with a space and no dash stay a plain line.
        {"[ ] kept", "- **09:30** [ ] kept"},
        {"[]", "- **09:30** []"},
        {"速记 中文", "- **09:30** 速记 中文"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(quick_capture_line(text, "09:30"), expected) << text;
}

TEST(QuickCaptureLine, AppendsAfterTheLastNonBlankCharacter) {
    // The result ends in a newline here, unlike append_after_trimmed, whether or not the old text
    // had one.
    EXPECT_EQ(append_capture_line("", "- x"), "- x\n");
    EXPECT_EQ(append_capture_line("# Day\n\n\n\n", "- x"), "# Day\n- x\n");
    EXPECT_EQ(append_capture_line("# Day\n- a", "- x"), "# Day\n- a\n- x\n");
    EXPECT_TRUE(daily_note_template("2026-03-05").starts_with("---\ntitle: 2026-03-05 日记\n"));
}

TEST(TemplateMerge, HeaderRules) {
    std::string with_header = "---\ntags:\n  - meeting\n---\n# Notes\n";
    // A note without a header takes the template's; the body is inserted.
    TemplateMerge bare = merge_template(with_header, false);
    ASSERT_TRUE(bare.frontmatter);
    EXPECT_EQ(bare.frontmatter->tags, std::vector<std::string>{"meeting"});
    ASSERT_TRUE(bare.header);
    EXPECT_TRUE(bare.header->find("meeting") != std::string::npos);
    EXPECT_EQ(bare.insert, "# Notes\n");
    // A note with its own header keeps it; only the body goes in.
    TemplateMerge kept = merge_template(with_header, true);
    EXPECT_FALSE(kept.frontmatter);
    EXPECT_FALSE(kept.header);
    EXPECT_EQ(kept.insert, "# Notes\n");
    // A template without a header is inserted whole.
    TemplateMerge plain = merge_template("just text\n", false);
    EXPECT_FALSE(plain.header);
    EXPECT_EQ(plain.insert, "just text\n");
}

TEST(TemplateText, PreviewLine) {
    // The first line that is neither blank nor a "---" marker is shown with its indentation kept;
    // a lone carriage return counts as blank. With only markers there is no preview.
    const std::pair<std::string, std::string> previews[] = {
        {"\n\n  # Title\nrest", "  # Title"},
        {"---\ntags:\n---\n", "tags:"},
        {"---\n---\n", ""},
        {std::string(70, 'a'), std::string(64, 'a')},
        {"\r\n汉字汉字", "汉字汉字"},
    };
    for (const auto& [content, expected] : previews)
        EXPECT_EQ(template_preview_line(content), expected) << content;
    std::string wide;
    for (int i = 0; i < 70; ++i) wide += "汉";
    // The limit is 64 characters, not bytes: each of these takes three bytes, so 192 remain.
    // Cutting at 64 bytes would split a character.
    EXPECT_EQ(template_preview_line(wide).size(), 64u * 3);
}

TEST(HoverCardText, ExcerptAndWords) {
    // Outer whitespace goes, but the double space inside the excerpt is kept and does not add a
    // word.
    EXPECT_EQ(hover_card_text("  \n hello  world \n"), (HoverCardText{"hello  world", 2}));
    EXPECT_EQ(hover_card_text(""), (HoverCardText{"", 0}));
    std::string long_body;
    // Makes 600 characters in 900 bytes, so a limit counted in bytes would give a shorter excerpt
    // than the expected one.
    for (int i = 0; i < 300; ++i) long_body += "é ";
    HoverCardText card = hover_card_text(long_body);
    EXPECT_EQ(card.word_count, 300u);
    EXPECT_EQ(card.excerpt, std::string(first_chars(long_body, kHoverExcerptChars)));
    EXPECT_EQ(first_chars("aé汉b", 3), "aé汉");
    EXPECT_EQ(first_chars("ab", 9), "ab");
}

TEST(AgentText, PromptAndConversationNote) {
    EXPECT_EQ(agent_prompt_for("  line one\nline two \n", true),
              "> line one\nline two\n\n请针对以上选中文档内容进行分析或优化改写：\n");
    EXPECT_TRUE(agent_prompt_for("x", false).ends_with("excerpt above:\n"));
    // Covers the edge cases in one note: an empty model leaves out its line, message text is
    // trimmed, and the role "bot", which is neither user nor agent, gets the neutral heading. The
    // flag chooses Chinese when true and English when false.
    AgentChatNote note{.now = "Now",
                       .command = "agent --acp",
                       .model = "",
                       .messages = {{"user", " hi "}, {"agent", "hello"}, {"bot", "?"}}};
    std::string text = agent_chat_note_text(note, true);
    EXPECT_EQ(text,
              "# 🤖 AI 对话记录 · Now\n\n- **Agent 命令**: `agent --acp`\n\n---\n\n"
              "### 👤 用户提问\n\nhi\n\n---\n\n### 🤖 AI 回复\n\nhello\n\n---\n\n"
              "### 💬 消息\n\n?\n\n---\n\n");
    note.model = "m1";
    EXPECT_NE(agent_chat_note_text(note, true).find("- **模型**: `m1`\n"), std::string::npos);
    EXPECT_EQ(agent_chat_note_text(note, false),
              "# 🤖 AI Conversation · Now\n\n- **Agent command**: `agent --acp`\n"
              "- **Model**: `m1`\n\n---\n\n"
              "### 👤 You\n\nhi\n\n---\n\n### 🤖 Agent\n\nhello\n\n---\n\n"
              "### 💬 Message\n\n?\n\n---\n\n");
}

}  // namespace
}  // namespace ombrix::app::navigation_text_test
