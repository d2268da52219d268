#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/markdown/markdown_parser.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::serializer_test {
namespace {

using testing::describe;

struct SerializeCase {
    std::string input;
    std::string written;
};

class NormalForm : public ::testing::TestWithParam<SerializeCase> {};

// Parsing then writing gives the normal form, and the normal form reads back
// into the same blocks.
TEST_P(NormalForm, WritesNormalFormThatReadsBack) {
    MarkdownParser parser(core::UuidGenerator(3));
    auto blocks = parser.parse(GetParam().input);
    std::string written = MarkdownParser::serialize(blocks);
    EXPECT_EQ(written, GetParam().written) << "input: " << GetParam().input;
    EXPECT_EQ(describe(parser.parse(written)), describe(blocks)) << "input: " << GetParam().input;
    // Saving again without an edit changes nothing.
    EXPECT_EQ(MarkdownParser::serialize(parser.parse(written)), written)
        << "input: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalForm,
    ::testing::Values(
        SerializeCase{"", "\n"}, SerializeCase{"### A", "### A\n"},
        SerializeCase{"- a\n- b", "- a\n\n- b\n"}, SerializeCase{"* a", "- a\n"},
        SerializeCase{"\n\n\npara one\n  indented\n\n\n\n# h\n\n", "para one\n  indented\n\n# h\n"},
        SerializeCase{"  # h\n  - b\n  > q\n  | t |\n  |---|\n  ```\n  code\n  ```\n  ***",
                      "# h\n\n- b\n\n> q\n\n| t |\n| --- |\n\n```\n  code\n```\n\n---\n"},
        SerializeCase{"- [X] done\n- [ ] open", "- [x] done\n\n- [ ] open\n"},
        SerializeCase{"[[_TOC_]]", "[TOC]\n"}, SerializeCase{"007. x", "7. x\n"},
        SerializeCase{"````  PY \nx\n```` trailing", "```py\nx\n```\n"},
        // A fence longer than every backtick run that starts a code line.
        SerializeCase{"````md\n```js\nx\n```\n````", "````md\n```js\nx\n```\n````\n"},
        SerializeCase{"`````\n  ````\n`````", "`````\n  ````\n`````\n"},
        SerializeCase{"```\nin `code` ``\n```", "```\nin `code` ``\n```\n"},
        SerializeCase{"```mermaid\nA-->B\n```", "```mermaid\nA-->B\n```\n"},
        SerializeCase{"$$x$$", "$$\nx\n$$\n"}, SerializeCase{"$$ lost\na\n$$", "$$\na\n$$\n"},
        SerializeCase{"> [!tip]   Be   careful \n>> deep\n> two",
                      "> [!TIP] Be   careful\n> deep\n> two\n"},
        SerializeCase{"> [!faq]", "> [!FAQ]\n"}, SerializeCase{"> a\n>\n> b", "> a\n> \n> b\n"},
        SerializeCase{"| a | b |\n|:--|--:|\n|1|\n| 2 | 3 | 4 |",
                      "| a | b |\n| --- | --- |\n| 1 |\n| 2 | 3 | 4 |\n"},
        SerializeCase{"![](url)", "![[url]]\n"},
        SerializeCase{"![[file|alias]]", "![alias](file)\n"},
        SerializeCase{"![alt](pic.png)", "![alt](pic.png)\n"},
        SerializeCase{"[^n]: text", "[^n]: text\n"}, SerializeCase{"---\n___", "---\n\n---\n"},
        SerializeCase{"12. twelve\n\n\n> q", "12. twelve\n\n> q\n"}));

// Cases where the plain normal form would not read back as the same blocks;
// the writer picks a form that does.
INSTANTIATE_TEST_SUITE_P(
    KeepsBlocks, NormalForm,
    ::testing::Values(
        // A "* [" bullet written "- [" would read back as a task or paragraph.
        SerializeCase{"* [ ] x", "* [ ] x\n"}, SerializeCase{"* [link](u)", "* [link](u)\n"},
        // Footnote continuation lines stay indented.
        SerializeCase{"[^a]: first\n    second\n\tthird", "[^a]: first\n    second\n    third\n"},
        // A trailing empty quote line, and a quote of one empty line, are kept.
        SerializeCase{"> a\n>", "> a\n> \n"}, SerializeCase{">", "> \n"},
        SerializeCase{"> [!note] t\n> a\n>", "> [!NOTE] t\n> a\n> \n"},
        // A quote whose first line looks like a callout header.
        SerializeCase{">  [!tip] x", ">  [!tip] x\n"},
        // A one-line formula that starts with "$$".
        SerializeCase{"$$$$x$$", "$$$$x$$\n"},
        // An embed source with '|' can only be written in the bracket form.
        SerializeCase{"![](a|b)", "![](a|b)\n"},
        // An alt text with "](" can only be written in the embed form.
        SerializeCase{"![[pic| a](b ]]", "![[pic|a](b]]\n"}));

// CommonMark example 138: the info string of "``` ```" begins with a
// backtick, which the reader would take as part of the fence if it were
// written right after the opening backticks.
TEST(Serializer, ALanguageStartingWithABacktickReadsBackTheSame) {
    MarkdownParser parser(core::UuidGenerator(5));
    for (const char* input : {"``` ```\naaa\n```\n", "``` `x\ncode\n```\n"}) {
        auto blocks = parser.parse(input);
        ASSERT_EQ(blocks.size(), 1u) << input;
        const auto* code = blocks[0].kind.get_if<BlockKind::CodeBlock>();
        ASSERT_NE(code, nullptr) << input;
        ASSERT_TRUE(code->language.starts_with('`')) << code->language;
        std::string written = MarkdownParser::serialize(blocks);
        auto again = parser.parse(written);
        ASSERT_EQ(again.size(), 1u) << written;
        EXPECT_EQ(again[0].kind, blocks[0].kind) << written;
        EXPECT_EQ(again[0].text, blocks[0].text) << written;
        EXPECT_EQ(MarkdownParser::serialize(again), written);
    }
}

// An empty alt comes back as none, in a form that then writes back the same
// (the first fault the Markdown fuzz target found: "![[im;g09.png| ]]" was
// written "![](im;g09.png)", which was written "![[im;g09.png]]" next time).
TEST(Serializer, EmptyAltComesBackWithoutAltAndStaysPut) {
    MarkdownParser parser;
    for (const char* input : {"![[pic.png|]]", "![[im;g09.png| ]]", "![[a b.png |  ]]"}) {
        auto blocks = parser.parse(input);
        ASSERT_EQ(blocks.size(), 1u) << input;
        std::string written = MarkdownParser::serialize(blocks);
        auto again = parser.parse(written);
        ASSERT_EQ(again.size(), 1u) << written;
        const auto* image = again[0].kind.get_if<BlockKind::Image>();
        ASSERT_NE(image, nullptr) << written;
        EXPECT_EQ(image->src, blocks[0].kind.get_if<BlockKind::Image>()->src) << written;
        EXPECT_FALSE(image->alt.has_value()) << written;
        EXPECT_EQ(MarkdownParser::serialize(again), written) << input;
    }
    EXPECT_EQ(MarkdownParser::serialize(parser.parse("![[pic.png|]]")), "![[pic.png]]\n");
    // A source with '|' keeps the bracket form.
    core::UuidGenerator ids(1);
    std::vector<Block> piped;
    piped.push_back(Block::create(BlockKind::Image{"a|b.png", std::string()}, "", ids));
    std::string written = MarkdownParser::serialize(piped);
    EXPECT_EQ(written, "![](a|b.png)\n");
    EXPECT_EQ(MarkdownParser::serialize(parser.parse(written)), written);
}

TEST(Serializer, WritesPayloadNotText) {
    core::UuidGenerator ids(1);
    std::vector<Block> blocks;
    blocks.push_back(Block::create(BlockKind::Table{{"h"}, {{"r"}}}, "ignored", ids));
    blocks.push_back(Block::create(BlockKind::Image{"s.png", std::nullopt}, "ignored", ids));
    blocks.push_back(Block::create(BlockKind::Toc{}, "ignored", ids));
    blocks.push_back(Block::create(BlockKind::HorizontalRule{}, "ignored", ids));
    blocks.push_back(Block::create(BlockKind::NumberedItem{18446744073709551615ULL}, "big", ids));
    EXPECT_EQ(MarkdownParser::serialize(blocks),
              "| h |\n| --- |\n| r |\n\n![[s.png]]\n\n[TOC]\n\n---\n\n18446744073709551615. big\n");
}

}  // namespace
}  // namespace ombrix::markdown::serializer_test
