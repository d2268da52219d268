/*
 * Checks the Markdown block parser by comparing a short description of the parsed blocks with
 * expected strings. Most rules are rows of input and result, grouped by block kind and fed to one
 * parameterised test. The tests after them cover what those rows do not show: inline spans and how
 * long they stay valid, block ids, the line each block starts on, and the static helpers that read
 * a single line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ombrix/markdown/markdown_parser.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::block_parser_test {
namespace {

using testing::describe;
using Blocks = std::vector<std::string>;

// `expected` holds one string per block: the kind, details in square or round brackets where there
// are some, and the block's text between the angle quotes, as in Image[pic.png](Alt
// text)«pic.png».
struct BlockCase {
    std::string input;
    Blocks expected;
};

// Adds nothing to the fixture; it exists to carry the case as its parameter.
class BlockRules : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockRules, ParsesToExpectedBlocks) {
    // Each case gets a parser of its own. The ids it hands out do not appear in the expected
    // strings.
    MarkdownParser parser(core::UuidGenerator(7));
    EXPECT_EQ(describe(parser.parse(GetParam().input)), GetParam().expected)
        << "input: " << GetParam().input;
}

// Input with nothing in it still gives one empty paragraph rather than an empty list.
INSTANTIATE_TEST_SUITE_P(Empty, BlockRules,
                         ::testing::Values(BlockCase{"", {"Paragraph«»"}},
                                           BlockCase{"\n\n  \n", {"Paragraph«»"}},
                                           BlockCase{"\r\n", {"Paragraph«»"}}));

// The contents marker ignores case and blanks around it. A rule takes exactly three marks, so four
// dashes are text, and a rule line directly below a paragraph's text stays part of that paragraph.
INSTANTIATE_TEST_SUITE_P(TocAndRules, BlockRules,
                         ::testing::Values(BlockCase{"[TOC]", {"Toc«»"}},
                                           BlockCase{"  [toc]  ", {"Toc«»"}},
                                           BlockCase{"[[_toc_]]", {"Toc«»"}},
                                           BlockCase{"---", {"Rule«»"}},
                                           BlockCase{"***\n___", {"Rule«»", "Rule«»"}},
                                           BlockCase{"----", {"Paragraph«----»"}},
                                           BlockCase{"text\n---", {"Paragraph«text\n---»"}}));

// A note continues on lines indented by four spaces or a tab, and that indent is removed; two
// spaces are not enough and begin a paragraph. A label that is empty or holds a blank makes the
// line ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Footnotes, BlockRules,
    ::testing::Values(
        BlockCase{"[^a]: first\n    second\n\tthird", {"Footnote[a]«first\nsecond\nthird»"}},
        BlockCase{"[^a b]: x", {"Paragraph«[^a b]: x»"}},
        BlockCase{"[^]: x", {"Paragraph«[^]: x»"}},
        BlockCase{"[^n-1_x]:   spaced  ", {"Footnote[n-1_x]«spaced»"}},
        BlockCase{"[^a]:", {"Footnote[a]«»"}},
        BlockCase{"[^a]: x\n  two spaces", {"Footnote[a]«x»", "Paragraph«  two spaces»"}}));

// The language is trimmed and lower-cased. A closing fence may be indented and may have a word
// after it, as "```js" shows by ending the block, and a fence left open runs to the end of the
// text. Mermaid is a kind of its own, whatever the case of its name.
INSTANTIATE_TEST_SUITE_P(
    Fences, BlockRules,
    ::testing::Values(BlockCase{"```python\nx = 1\n  y\n```", {"Code[python]«x = 1\n  y»"}},
                      BlockCase{"```Python\nunclosed\n# not a heading",
                                {"Code[python]«unclosed\n# not a heading»"}},
                      BlockCase{"```\na\n```js\nafter", {"Code[]«a»", "Paragraph«after»"}},
                      BlockCase{"````  Rust  \nfn\n   ````", {"Code[rust]«fn»"}},
                      BlockCase{"```mermaid\ngraph TD\n```", {"Mermaid«graph TD»"}},
                      BlockCase{"```MERMAID\nA\n```", {"Mermaid«A»"}},
                      BlockCase{"```\n```", {"Code[]«»"}}));

// A fence closes only with a run of at least as many backticks as opened it,
// so a note can show Markdown that holds fences of its own.
INSTANTIATE_TEST_SUITE_P(
    FenceLengths, BlockRules,
    ::testing::Values(BlockCase{"````md\n```js\nx\n```\n````\nafter",
                                {"Code[md]«```js\nx\n```»", "Paragraph«after»"}},
                      BlockCase{"`````\n````\n`````", {"Code[]«````»"}},
                      BlockCase{"````\nkept\n```", {"Code[]«kept\n```»"}},
                      BlockCase{"```\nx\n`````\nafter", {"Code[]«x»", "Paragraph«after»"}},
                      BlockCase{"````mermaid\nsequenceDiagram\n```\nA->>B: hi\n````",
                                {"Mermaid«sequenceDiagram\n```\nA->>B: hi»"}},
                      BlockCase{"```\n~~~\n```", {"Code[]«~~~»"}}));

// A formula may open and close on one line. In the form over several lines, text beside the
// opening or closing marker is dropped: from "$$ lost", "body" and "$$ rest" only "body" remains.
// Without a closing marker the block runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Math, BlockRules,
    ::testing::Values(BlockCase{"$$\na+b\n$$", {"Math«a+b»"}}, BlockCase{"$$$\nx\n$$", {"Math«x»"}},
                      BlockCase{"$$$$", {"Math«»"}}, BlockCase{"$$ a $$", {"Math«a»"}},
                      BlockCase{"$$ lost\nbody\n$$ rest", {"Math«body»"}},
                      BlockCase{"$$\nopen to end\nmore", {"Math«open to end\nmore»"}}));

// A heading is one to six '#' followed by a space and text; a tab does not count as the space.
// Closing '#' marks are kept, so "# Title #" reads "Title #".
INSTANTIATE_TEST_SUITE_P(Headings, BlockRules,
                         ::testing::Values(BlockCase{"# Title #", {"Heading1«Title #»"}},
                                           BlockCase{"###### six", {"Heading6«six»"}},
                                           BlockCase{"####### seven", {"Paragraph«####### seven»"}},
                                           BlockCase{"#Title", {"Paragraph«#Title»"}},
                                           BlockCase{"#", {"Paragraph«#»"}},
                                           BlockCase{"  ##   spaced  ", {"Heading2«spaced»"}},
                                           BlockCase{"#\tTab", {"Paragraph«#\tTab»"}}));

// A task needs '-' and text behind its box, and just one blank after the box is removed. A '-'
// followed by '[' that is no task becomes a paragraph, while '*' makes a bullet of the same text.
// Numbers must fit 64 bits: 18446744073709551615 is the largest that does, and one more turns the
// line into a paragraph.
INSTANTIATE_TEST_SUITE_P(
    ListItems, BlockRules,
    ::testing::Values(
        BlockCase{"- [ ] open", {"Todo[ ]«open»"}}, BlockCase{"- [x] done", {"Todo[x]«done»"}},
        BlockCase{"  - [X]  two blanks", {"Todo[x]« two blanks»"}},
        BlockCase{"- [ ]", {"Paragraph«- [ ]»"}}, BlockCase{"- [ ] ", {"Paragraph«- [ ] »"}},
        BlockCase{"- [link](x)", {"Paragraph«- [link](x)»"}}, BlockCase{"- item", {"Bullet«item»"}},
        BlockCase{"* item", {"Bullet«item»"}}, BlockCase{"* [ ] x", {"Bullet«[ ] x»"}},
        BlockCase{"+ item", {"Paragraph«+ item»"}},
        BlockCase{"- a\n- b", {"Bullet«a»", "Bullet«b»"}},
        BlockCase{"12. item", {"Numbered12«item»"}}, BlockCase{"007. bond", {"Numbered7«bond»"}},
        BlockCase{"1.", {"Paragraph«1.»"}}, BlockCase{"1.item", {"Paragraph«1.item»"}},
        BlockCase{"18446744073709551615. max", {"Numbered18446744073709551615«max»"}},
        BlockCase{"18446744073709551616. over", {"Paragraph«18446744073709551616. over»"}}));

// The embed must fill the whole line and name a target. An empty "()" in the result means an alt
// text that is present but empty: "![[pic.png|]]" has one, while "![](  u  )" counts as having
// none.
INSTANTIATE_TEST_SUITE_P(
    Images, BlockRules,
    ::testing::Values(BlockCase{"![[pic.png]]", {"Image[pic.png]«pic.png»"}},
                      BlockCase{"![[pic.png|]]", {"Image[pic.png]()«pic.png»"}},
                      BlockCase{"![[ pic.png | Alt text ]]", {"Image[pic.png](Alt text)«pic.png»"}},
                      BlockCase{"![alt](http://x/y.png)",
                                {"Image[http://x/y.png](alt)«http://x/y.png»"}},
                      BlockCase{"![](  u  )", {"Image[u]«u»"}},
                      BlockCase{"![[]]", {"Paragraph«![[]]»"}},
                      BlockCase{"![](  )", {"Paragraph«![](  )»"}},
                      BlockCase{"![a](b) after", {"Paragraph«![a](b) after»"}},
                      BlockCase{"![[|alt]]", {"Paragraph«![[|alt]]»"}}));

// A header row becomes a table only with a separator row below it; otherwise each of the lines is
// its own paragraph. Rows keep the cells they have, so one and three cells both stand under a
// two-column header. The block's text is the header cells joined by " | ".
INSTANTIATE_TEST_SUITE_P(
    Tables, BlockRules,
    ::testing::Values(BlockCase{"| a |\n| x |", {"Paragraph«| a |»", "Paragraph«| x |»"}},
                      BlockCase{"| a |\n|---|\n| 1 |\n", {"Table[a][1]«a»"}},
                      BlockCase{"| a | b |\n| --- | :-: |\n| 1 |\n| 2 | 3 | 4 |\ntext",
                                {"Table[a,b][1][2,3,4]«a | b»", "Paragraph«text»"}},
                      BlockCase{"|a||b|\n|:|:|:|", {"Table[a,,b]«a |  | b»"}},
                      BlockCase{"| a |\n| |", {"Paragraph«| a |»", "Paragraph«| |»"}},
                      BlockCase{"| h |\n|-|\n\n| not a row |",
                                {"Table[h]«h»", "Paragraph«| not a row |»"}}));

// A quote line is a lone '>' or '>' with a space, and one level of marker is removed. So "> > b"
// keeps its inner '>', and ">> b" ends a plain quote, though inside a callout it continues the
// body and loses both markers. The callout's name is put in capitals, and its title loses blanks
// at its ends but not within. A line without a marker ends the quote.
INSTANTIATE_TEST_SUITE_P(
    Quotes, BlockRules,
    ::testing::Values(
        BlockCase{"> [!note] Title\n> body\n>> deeper", {"Callout[NOTE](Title)«body\ndeeper»"}},
        BlockCase{"> [!tip]", {"Callout[TIP]«»"}},
        BlockCase{"> [!warn no bracket", {"Quote«[!warn no bracket»"}},
        BlockCase{"> [!Info]   spaced   title \n>\n> x", {"Callout[INFO](spaced   title)«\nx»"}},
        BlockCase{"> a\n> > b", {"Quote«a\n> b»"}},
        BlockCase{"> a\n>> b", {"Quote«a»", "Paragraph«>> b»"}},
        BlockCase{">text", {"Paragraph«>text»"}}, BlockCase{">\n> a\n>", {"Quote«\na\n»"}},
        BlockCase{"> a\nlazy", {"Quote«a»", "Paragraph«lazy»"}}));

// Indents and trailing blanks inside a paragraph are kept. A line that starts another block ends
// the paragraph, and so does a line beginning with '#' or '|' that turns out to be no heading or
// table, whereas '+' and '$ ' lines continue it. Carriage returns before a line end are removed,
// even two in a row.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, BlockRules,
    ::testing::Values(BlockCase{"  one\n    two  \n+ three\n$ four",
                                {"Paragraph«  one\n    two  \n+ three\n$ four»"}},
                      BlockCase{"a\n# h", {"Paragraph«a»", "Heading1«h»"}},
                      BlockCase{"a\n#tag", {"Paragraph«a»", "Paragraph«#tag»"}},
                      BlockCase{"a\n1. x", {"Paragraph«a»", "Numbered1«x»"}},
                      BlockCase{"a\n- x", {"Paragraph«a»", "Bullet«x»"}},
                      BlockCase{"a\n|x", {"Paragraph«a»", "Paragraph«|x»"}},
                      BlockCase{"a\n![[i]]", {"Paragraph«a»", "Image[i]«i»"}},
                      BlockCase{"a\n[^f]: n", {"Paragraph«a»", "Footnote[f]«n»"}},
                      BlockCase{"a\n[toc]", {"Paragraph«a»", "Toc«»"}},
                      BlockCase{"a\n```\nc\n```", {"Paragraph«a»", "Code[]«c»"}},
                      BlockCase{"a\n$$x$$", {"Paragraph«a»", "Math«x»"}},
                      BlockCase{"a\n> q", {"Paragraph«a»", "Quote«q»"}},
                      BlockCase{"a\n\nb", {"Paragraph«a»", "Paragraph«b»"}},
                      BlockCase{"a\r\nb\r\n", {"Paragraph«a\nb»"}},
                      BlockCase{"a\r\r\nb\r", {"Paragraph«a\nb»"}},
                      // Line ends that change inside one paragraph; a carriage
                      // return inside a line stays.
                      BlockCase{"a\nb\r\nc\nd", {"Paragraph«a\nb\nc\nd»"}},
                      BlockCase{"a\r\nb\nc", {"Paragraph«a\nb\nc»"}},
                      BlockCase{"a\rb\n c \r", {"Paragraph«a\rb\n c »"}},
                      // White space outside ASCII around a line's markers.
                      BlockCase{"\u3000# Title\u3000", {"Heading1«Title»"}},
                      BlockCase{"\u00a0- item\nnext", {"Bullet«item»", "Paragraph«next»"}},
                      BlockCase{"a\n\u2003\u3000\nb", {"Paragraph«a»", "Paragraph«b»"}},
                      BlockCase{"---\ntitle: front matter\n---",
                                {"Rule«»", "Paragraph«title: front matter\n---»"}}));

TEST(BlockParser, BlocksCarryTheirInlineSpans) {
    MarkdownParser parser;
    auto blocks = parser.parse("# A **b**\n\n```\n`x`\n```");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(describe(blocks[0].spans), "Text«A » Bold«b»");
    // The text of a fenced block is read for inline marks as well, so the backticks inside it
    // become a code span.
    EXPECT_EQ(describe(blocks[1].spans), "Code«x»");
}

// A block's spans view text kept with them: a block copied or moved out of
// its list (short texts move with the block itself) reads them after the
// list and the text it was read from are gone.
TEST(BlockParser, SpansOutliveTheListAndTheTextRead) {
    MarkdownParser parser;
    // Held on the heap so that it can be freed while the blocks live on. The 30 letters make the
    // middle text too long for the in-place buffer of common std::string implementations, while
    // the first and last texts are short, so both ways of storing are moved.
    auto text = std::make_unique<std::string>("a *b*\n\n" + std::string(30, 'x') +
                                              " **a bold run long enough**\n\n`c`");
    std::vector<Block> kept;
    {
        std::vector<Block> blocks = parser.parse(*text);
        ASSERT_EQ(blocks.size(), 3u);
        // The three blocks leave the list by different routes: a copy, a move, and a move followed
        // by a copy. Spans have to stay valid through each of them.
        kept.push_back(blocks[0]);
        kept.push_back(std::move(blocks[1]));
        Block moved = std::move(blocks[2]);
        kept.push_back(moved);
    }
    // With the list already gone, a span that still pointed into the source text would now view
    // freed memory.
    text.reset();
    // Asking for four times the present capacity makes the vector reallocate; a request it could
    // already meet would leave the blocks in place.
    kept.reserve(kept.capacity() * 4);  // the kept blocks move once more
    EXPECT_EQ(describe(kept[0].spans), "Text«a » Italic«b»");
    EXPECT_EQ(describe(kept[1].spans),
              "Text«" + std::string(30, 'x') + " » Bold«a bold run long enough»");
    EXPECT_EQ(describe(kept[2].spans), "Code«c»");
}

// One parser reads the same text twice, so the ids can be compared within a parse and across the
// two.
TEST(BlockParser, IdsAreFreshVersionFourUuids) {
    MarkdownParser parser;
    auto first = parser.parse("a\n\nb");
    auto second = parser.parse("a\n\nb");
    ASSERT_EQ(first.size(), 2u);
    for (const auto* blocks : {&first, &second}) {
        for (const auto& block : *blocks) {
            // The high half of byte 6 holds the UUID version.
            EXPECT_EQ(block.id[6] >> 4, 4);
            // The top two bits of byte 8 must be 1 and 0, the standard variant: a byte of 0xA7
            // masked with 0xC0 gives 0x80.
            EXPECT_EQ(block.id[8] & 0xC0, 0x80);
        }
    }
    // Ids differ between blocks and between parses even for equal text, while the text, spans and
    // kind compared below must agree.
    EXPECT_NE(first[0].id, first[1].id);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_NE(first[1].id, second[1].id);
    EXPECT_EQ(first[0].text, second[0].text);
    EXPECT_EQ(first[0].spans, second[0].spans);
    EXPECT_EQ(first[0].kind, second[0].kind);
}

// A table row as written and the cells it should split into.
struct RowCase {
    std::string line;
    std::vector<std::string> cells;
};

TEST(BlockParser, BlockFirstLinesFollowEveryBlockKind) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> lines;
    };
    const std::vector<Case> cases = {
        {"empty text", "", {0}},
        {"blank lines are skipped", "\n\n# H\n\n\npara\n", {2, 5}},
        {"multi-line blocks span their lines",
         "```\n- [ ] in code\n```\n- [ ] task\n> quote\n> more\n- [x] done\n",
         {0, 3, 4, 6}},
        {"paragraph continuation and footnote body",
         "one\ntwo\n[^a]: note\n    - [ ] kept in note\n- [ ] real\n",
         {0, 2, 4}},
        {"tables and CRLF", "| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n\r\n---\r\n", {0, 4}},
    };
    for (const auto& c : cases) {
        MarkdownParser parser(core::UuidGenerator(3));
        auto lines = parser.block_first_lines(c.text);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(lines.size(), parser.parse(c.text).size()) << c.name;
    }
}

// Cells come back trimmed, and the outer bars are optional. Backslashes are doubled in these
// literals: two in the text escape each other, so the bar after them still splits, while a single
// one keeps the bar in the cell. Brackets protect a bar only as a complete link; "[[" without its
// "]]", or with a backslash before it, does not.
TEST(BlockParser, SplitTableRow) {
    for (const auto& c :
         std::vector<RowCase>{{"| a | b |", {"a", "b"}},
                              {"|a||b|", {"a", "", "b"}},
                              {"|", {""}},
                              {"||", {""}},
                              {"a | b", {"a", "b"}},
                              // An escaped bar, or one inside a
                              // link, stays in its cell as written.
                              {"| a \\| b |", {"a \\| b"}},
                              {"| x | ![[image.jpg|100]] |", {"x", "![[image.jpg|100]]"}},
                              {"| [[Note\\|alias]] | [[a|b]] |", {"[[Note\\|alias]]", "[[a|b]]"}},
                              {"| a \\\\| b |", {"a \\\\", "b"}},
                              {"| a \\|", {"a \\|"}},
                              {"| [[open | b |", {"[[open", "b"}},
                              {"| \\[[a | b]] |", {"\\[[a", "b]]"}}}) {
        EXPECT_EQ(MarkdownParser::split_table_row(c.line), c.cells) << c.line;
    }
}

// A separator has bars, and its cells hold dashes, colons and blanks. A colon alone is enough, as
// is a dash with blanks between, but one blank cell makes the whole row fail, as in "|---| |".
TEST(BlockParser, TableSeparator) {
    for (std::string yes : {"| --- | :-: |", "|:|", "|---|", "|- -|---:|"}) {
        EXPECT_TRUE(MarkdownParser::is_table_separator(yes)) << yes;
    }
    for (std::string no : {"", "| |", "|", "---", "| a |", "|---| |", "|-x-|"}) {
        EXPECT_FALSE(MarkdownParser::is_table_separator(no)) << no;
    }
}

TEST(BlockParser, LineHelpers) {
    // The label ends at the first "]:", so a later one belongs to the note's text.
    auto fn = MarkdownParser::parse_footnote_def_line("[^x]: a ]: b");
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->first, "x");
    EXPECT_EQ(fn->second, "a ]: b");
    EXPECT_FALSE(MarkdownParser::parse_footnote_def_line("[^x] a"));

    // The number ends at the first full stop, and further ones stay in the item's text.
    auto item = MarkdownParser::parse_numbered_list_line("3. a. b");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->first, 3u);
    EXPECT_EQ(item->second, "a. b");
    // There must be at least one digit, and nothing but digits, before the full stop.
    EXPECT_FALSE(MarkdownParser::parse_numbered_list_line("a1. x"));
    EXPECT_FALSE(MarkdownParser::parse_numbered_list_line(". x"));

    // The alt text ends at the first "](" and the target runs to the closing ')' at the line's
    // end, so the target may itself contain "](". The target comes first in the pair and the alt
    // text second.
    auto img = MarkdownParser::parse_image_embed_line("![a](b](c)");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->first, "b](c");
    EXPECT_EQ(img->second, "a");
}

}  // namespace
}  // namespace ombrix::markdown::block_parser_test
