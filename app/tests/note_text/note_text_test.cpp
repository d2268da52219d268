/*
 * Tests the plain-text helpers for notes: counting, splitting into slides, finding a line's byte
 * range and deriving a title from a selection. Each is given small inputs with exact results,
 * mainly around line endings, empty text and characters of several bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "note_text/note_text.hpp"
#include "note_text/text_metrics.hpp"

namespace ombrix::app::note_text_test {
namespace {

TEST(TextMetrics, CountsLinesWordsCharsAndMinutes) {
    // Values are lines, words, characters and minutes. In the second case each Chinese character
    // is a word and "foo-bar" is two, giving 2 + 1 + 2 = 5; whitespace is left out of the 16
    // characters.
    const std::pair<std::string, TextMetrics> cases[] = {
        {"", {0, 0, 0, 0}},
        {"你好 world_1 foo-bar", {1, 5, 16, 1}},
        {"a\nb", {2, 2, 2, 1}},
        {"a\n", {1, 1, 1, 1}},
        {"a\r\n\r\nb\n", {3, 2, 2, 1}},
        {"  \t ", {1, 0, 0, 0}},
        {"Ｆｕｌｌ，宽", {1, 6, 6, 1}},
        {"x\xE3\x80\x80y", {1, 3, 2, 1}},  // the ideographic space is CJK punctuation
        {"état 123 _", {1, 3, 8, 1}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(compute_text_metrics(text), expected) << text;

    std::string words;
    for (int i = 0; i < 401; ++i) words += "word ";
    // Minutes round up at 200 words each: 401 words need a third minute, 200 exactly one.
    EXPECT_EQ(compute_text_metrics(words).minutes, 3u);
    words.clear();
    for (int i = 0; i < 200; ++i) words += "w ";
    EXPECT_EQ(compute_text_metrics(words).minutes, 1u);
}

TEST(Slides, SplitOutsideFencesOnly) {
    EXPECT_EQ(split_markdown_slides("intro\n---\n# Two\ntext\n  ---  \nthree"),
              (std::vector<std::string>{"intro", "# Two\ntext", "three"}));
    EXPECT_EQ(split_markdown_slides("```\ncode\n---\n```\nafter"),
              (std::vector<std::string>{"```\ncode\n---\n```\nafter"}));
    EXPECT_EQ(split_markdown_slides("~~~\n---\n```\n---\nx"),
              (std::vector<std::string>{"~~~\n---\n```", "x"}));
    // Blank slides are dropped, and if none is left a single placeholder slide stands in, so the
    // result is not empty.
    EXPECT_EQ(split_markdown_slides("---\n---\n  \n---"),
              (std::vector<std::string>{"(空白幻灯片)"}));
    EXPECT_EQ(split_markdown_slides(""), (std::vector<std::string>{"(空白幻灯片)"}));
    EXPECT_EQ(split_markdown_slides("a\r\n---\r\nb"), (std::vector<std::string>{"a", "b"}));
}

TEST(BodyLineRange, FindsTheLineTheEditorNumbers) {
    const std::string body = "first\r\nsecond\nthird\n";
    using Range = std::pair<size_t, size_t>;
    EXPECT_EQ(body_line_range(body, 1), (Range{0, 5}));
    EXPECT_EQ(body_line_range(body, 0), (Range{0, 5}));
    EXPECT_EQ(body_line_range(body, 2), (Range{7, 13}));
    // A number past the end means the last line. The final newline opens an empty one, so the
    // range is empty at the end of the body.
    EXPECT_EQ(body_line_range(body, 99), (Range{body.size(), body.size()}));
    EXPECT_EQ(body_line_range("a\nb", 99), (Range{2, 3}));
    EXPECT_EQ(body_line_range("", 3), (Range{0, 0}));
    // Every carriage return at a line's end stays out, also on the last line.
    EXPECT_EQ(body_line_range("a\r\r\nb\r", 1), (Range{0, 1}));
    EXPECT_EQ(body_line_range("a\r\r\nb\r", 2), (Range{4, 5}));
}

TEST(ExtractedTitle, CleansTheFirstLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"## - [ ] Buy milk: 2 kg.", "Buy milk- 2 kg"},
        {"\n  \n\t\n", "提取笔记"},
        {"", "提取笔记"},
        {"\n\n> quoted <b>?", "quoted -b--"},
        {"- [x] done", "done"},
        {"* - nested", "- nested"},
        {"...", "提取笔记"},
        {"a/b\\c|d\"e", "a-b-c-d-e"},
        // What would break the link to the new note goes too.
        {"#   ### 标题", "--- 标题"},
        {"see [[Other]] and C# ^ref", "see --Other-- and C- -ref"},
    };
    for (const auto& [selection, title] : cases) {
        EXPECT_EQ(derive_extracted_note_title(selection), title) << selection;
    }
    std::string long_line(100, 'x');
    EXPECT_EQ(derive_extracted_note_title(long_line), std::string(60, 'x'));
    std::string cjk;
    for (int i = 0; i < 70; ++i) cjk += "字";
    EXPECT_EQ(derive_extracted_note_title(cjk).size(), 60u * 3);
    // Cutting at 60 characters leaves a space at the end, which is trimmed afterwards, so 59
    // remain.
    EXPECT_EQ(derive_extracted_note_title(std::string(59, 'y') + " z"), std::string(59, 'y'));
}

}  // namespace
}  // namespace ombrix::app::note_text_test
