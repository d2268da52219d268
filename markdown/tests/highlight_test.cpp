/*
 * Pins how single Markdown lines, single code lines and whole runs of lines are cut into coloured
 * spans. The single-line tests are tables of input and expected text, with describe turning spans
 * into that text. The multi-line tests add the one thing a lone line cannot show, the open fence
 * that makes later lines follow code rules. The last tests cover the helper that appends spans and
 * the registry that replaces the built-in language definitions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/markdown/custom_syntax.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "ombrix/core/lines.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::highlight_test {
namespace {

using testing::describe;

// Start and end are byte offsets, with end just past the span, and kind is the number of the
// TokenKind. The numbers are written out, so reordering that enum breaks these tables.
struct LineCase {
    std::string line;
    std::string expected;  // "(start,end,kind)" triples
};

class MarkdownLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MarkdownLine, Tokens) {
    EXPECT_EQ(describe(highlight_markdown_line(GetParam().line)), GetParam().expected)
        << "line: " << GetParam().line;
}

// Here 9 marks headings, 10 wiki links, 11 inline code, 12 tags, 13 list markers, 14 quotes, 15
// bold, 16 dollar math and 0 the rest. A mark left open stays plain, as in "**b" and "[[open". A
// task box belongs to its list marker: in "  - [x] done" two spaces and six marker bytes give
// (0,8,13). Chinese characters take three bytes each, so the tag with four of them runs from 2 to
// 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownLine,
    ::testing::Values(
        LineCase{"", ""}, LineCase{"plain", "(0,5,0)"},
        LineCase{"  - [x] done", "(0,8,13) (8,12,0)"}, LineCase{"- item", "(0,2,13) (2,6,0)"},
        LineCase{"* item", "(0,2,13) (2,6,0)"}, LineCase{"- [link](x)", "(0,2,13) (2,11,0)"},
        LineCase{"12. x", "(0,4,13) (4,5,0)"}, LineCase{"1.x", "(0,3,0)"},
        LineCase{"# Title", "(0,7,9)"}, LineCase{"#", "(0,1,9)"},
        LineCase{"###### six", "(0,10,9)"}, LineCase{"####### x", "(0,9,0)"},
        LineCase{"#tag", "(0,4,12)"}, LineCase{"> quote **b**", "(0,13,14)"},
        LineCase{"  >x", "(0,4,14)"}, LineCase{"a **b** c", "(0,2,0) (2,7,15) (7,9,0)"},
        LineCase{"**b", "(0,3,0)"}, LineCase{"****", "(0,4,15)"},
        LineCase{"price $5 and $6", "(0,6,0) (6,14,16) (14,15,0)"}, LineCase{"$$", "(0,2,16)"},
        LineCase{"a `code` b", "(0,2,0) (2,8,11) (8,10,0)"}, LineCase{"`", "(0,1,0)"},
        LineCase{"[[Note|x]] y", "(0,10,10) (10,12,0)"}, LineCase{"[[open", "(0,6,0)"},
        LineCase{"see #tag, ok", "(0,4,0) (4,8,12) (8,12,0)"}, LineCase{"a#b", "(0,3,0)"},
        LineCase{"see # x", "(0,7,0)"}, LineCase{"#!", "(0,1,12) (1,2,0)"},
        LineCase{"x #中文标签 y", "(0,2,0) (2,15,12) (15,17,0)"},
        LineCase{"#a)b", "(0,2,12) (2,4,0)"}, LineCase{"##x", "(0,3,0)"},
        LineCase{"- #t", "(0,2,13) (2,4,12)"},
        LineCase{"x [[a]] `b` $c$ **d** #e",
                 "(0,2,0) (2,7,10) (7,8,0) (8,11,11) (11,12,0) (12,15,16) (15,16,0) (16,21,15) "
                 "(21,22,0) (22,24,12)"}));

// The language is the word as it would stand after a fence, so it may be a short name such as rs
// or py, empty, or one without rules of its own.
struct CodeCase {
    std::string language;
    std::string line;
    std::string expected;
};

class CodeLine : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeLine, Tokens) {
    EXPECT_EQ(describe(highlight_code_line(GetParam().line, GetParam().language)),
              GetParam().expected)
        << GetParam().language << ": " << GetParam().line;
}

// Here 1 marks keywords, 2 strings, 3 comments, 4 numbers, 5 types, 6 functions, 7 attributes and
// macros, 8 operators and 0 the rest. Several cases pair one text with two languages: "#[x]" is a
// comment in Python but an attribute in Rust, and 'abcdefgh' is a string in JavaScript but plain
// in Rust, where a quote may also start a lifetime. An unclosed string runs to the end of its
// line, and a name counts as a function even with a space before its bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeLine,
    ::testing::Values(
        CodeCase{"rust", "", ""}, CodeCase{"rust", "'a'", "(0,3,2)"},
        CodeCase{"rust", "&'a str", "(0,1,8) (1,4,0) (4,7,5)"}, CodeCase{"rs", "'\\n'", "(0,4,2)"},
        CodeCase{"rust", "'abcdefgh'", "(0,10,0)"}, CodeCase{"js", "'abcdefgh'", "(0,10,2)"},
        CodeCase{"python", "# note", "(0,6,3)"},
        CodeCase{"py", "x = 1 # n", "(0,2,0) (2,3,8) (3,4,0) (4,5,4) (5,6,0) (6,9,3)"},
        CodeCase{"rust", "#[derive(Debug)]", "(0,16,7)"}, CodeCase{"js", "  #![x]", "(0,7,7)"},
        CodeCase{"python", "#[x]", "(0,4,3)"}, CodeCase{"sql", "-- c", "(0,4,3)"},
        CodeCase{"js", "a -- b", "(0,2,0) (2,4,8) (4,6,0)"},
        CodeCase{"rust", "Foo(", "(0,3,5) (3,4,0)"}, CodeCase{"rust", "foo (", "(0,3,6) (3,5,0)"},
        CodeCase{"rust", "FOO", "(0,3,0)"}, CodeCase{"rust", "println!(", "(0,8,7) (8,9,0)"},
        CodeCase{"rust", "x -> y && z", "(0,2,0) (2,4,8) (4,7,0) (7,9,8) (9,11,0)"},
        CodeCase{"js", "\"unclosed \\\" str", "(0,16,2)"},
        CodeCase{"js", "\"a\" + 'b'", "(0,3,2) (3,4,0) (4,5,8) (5,6,0) (6,9,2)"},
        CodeCase{"c", "0x1F.5_u8 9", "(0,9,4) (9,10,0) (10,11,4)"},
        CodeCase{"rust", "let mut v: Vec<u8>",
                 "(0,3,1) (3,4,0) (4,7,1) (7,9,0) (9,10,8) (10,11,0) (11,14,5) (14,15,8) (15,17,5) "
                 "(17,18,8)"},
        CodeCase{"python", "def f(self): return None",
                 "(0,3,1) (3,4,0) (4,5,6) (5,6,0) (6,10,1) (10,11,0) (11,12,8) (12,13,0) (13,19,1) "
                 "(19,20,0) (20,24,1)"},
        CodeCase{"bash", "echo $X # c", "(0,4,1) (4,8,0) (8,11,3)"},
        CodeCase{"js", "const x = new Foo()",
                 "(0,5,1) (5,8,0) (8,9,8) (9,10,0) (10,13,1) (13,14,0) (14,17,5) (17,19,0)"},
        CodeCase{"", "fn main() {}", "(0,2,1) (2,3,0) (3,7,6) (7,12,0)"},
        CodeCase{"text", "let 名前 = 1", "(0,3,1) (3,11,0) (11,12,8) (12,13,0) (13,14,4)"},
        CodeCase{"sql", "SELECT a FROM t", "(0,6,1) (6,9,0) (9,13,1) (13,15,0)"},
        CodeCase{"SQL", "Select x -- note", "(0,6,1) (6,9,0) (9,16,3)"},
        CodeCase{"mysql", "Select x -- note", "(0,6,1) (6,9,0) (9,16,3)"},
        CodeCase{"mysql", "varchar VARCHAR", "(0,7,5) (7,8,0) (8,15,5)"},
        CodeCase{"go", "fn string // c", "(0,2,1) (2,3,0) (3,9,5) (9,10,0) (10,14,3)"},
        CodeCase{"zig", "comptime u8", "(0,8,1) (8,9,0) (9,11,5)"}));

TEST(CodeLine, SqlKeywordsIgnoreCaseOnlyThroughTheDefinition) {
    for (std::string word : {"SELECT", "select", "Select"}) {
        auto spans = highlight_code_line(word, "sql");
        // Stops before spans[0] is read if the word gave no span.
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].kind, static_cast<uint8_t>(TokenKind::Keyword)) << word;
    }
    // Without a definition the fixed tables compare exact case.
    EXPECT_EQ(describe(highlight_code_line("LET", "rust")), "(0,3,0)");
    // The same word in lower case is a keyword, so letter case alone explains the plain result
    // above.
    EXPECT_EQ(describe(highlight_code_line("let", "rust")), "(0,3,1)");
}

TEST(MarkdownLines, FencesSwitchToCodeRules) {
    std::vector<std::string_view> lines{"# Head", "```Python",    "# note",  "x = 1",
                                        "```",    "# Head again", "  ```js", "'s' // c"};
    // The open fence is remembered from line to line, so the lines have to be passed together and
    // in order. "# note" is a comment only because the Python fence is open, and "# Head again" is
    // a heading because that fence was closed.
    auto spans = highlight_markdown_lines(lines);
    ASSERT_EQ(spans.size(), lines.size());
    EXPECT_EQ(describe(spans[0]), "(0,6,9)");
    EXPECT_EQ(describe(spans[1]), "(0,9,7)");
    EXPECT_EQ(describe(spans[2]), "(0,6,3)");
    EXPECT_EQ(describe(spans[3]), "(0,2,0) (2,3,8) (3,4,0) (4,5,4)");
    EXPECT_EQ(describe(spans[4]), "(0,3,7)");
    EXPECT_EQ(describe(spans[5]), "(0,12,9)");
    EXPECT_EQ(describe(spans[6]), "(0,7,7)");
    EXPECT_EQ(describe(spans[7]), "(0,3,2) (3,4,0) (4,8,3)");
    // The fence left open ends with the call.
    auto next = highlight_markdown_lines({"# x"});
    EXPECT_EQ(describe(next[0]), "(0,3,9)");
}

// A shorter backtick run inside a fence is code; the run that closes the
// fence is at least as long as the one that opened it.
TEST(MarkdownLines, OnlyALongEnoughRunClosesAFence) {
    std::vector<std::string_view> lines{"````text", "```js", "# in code", "```", "````", "# Head"};
    auto spans = highlight_markdown_lines(lines);
    ASSERT_EQ(spans.size(), lines.size());
    // Taken from the enum, so the fence checks below do not depend on the number.
    const std::string meta = std::to_string(static_cast<int>(TokenKind::Meta));
    EXPECT_EQ(describe(spans[0]), "(0,8," + meta + ")");
    // Inside the block only the wrong results are ruled out: these lines must not be marked as
    // fences or as a heading. How plain code is cut is left to the tables above.
    EXPECT_NE(describe(spans[1]), "(0,5," + meta + ")");
    EXPECT_NE(describe(spans[2]), "(0,9,9)");
    EXPECT_NE(describe(spans[3]), "(0,3," + meta + ")");
    // Four backticks match the four that opened the block, so the next line is Markdown again.
    EXPECT_EQ(describe(spans[4]), "(0,4," + meta + ")");
    EXPECT_EQ(describe(spans[5]), "(0,6,9)");
}

TEST(MarkdownLines, SpansCoverEveryLineWithoutGapsOrRepeatedNeighbours) {
    // Mixes complete marks, a fenced block, Chinese text, a line of two spaces, bytes that are not
    // valid UTF-8 and a last line of marks that are never closed. The rules below have to hold for
    // any of them.
    std::string text =
        "# T\n- [ ] a **b** [[c]] `d` $e$ #f\n> q\n```rust\nfn x<'a>(s: &'a str) -> i32 { 1 }\n"
        "#[attr]\n```\n1. 中文 #标签, x\n  \n\xff\xfe bad\n**[[`$#";
    auto lines = core::split_lines(text, core::LineEnds::LfAfterAnyCrs);
    auto all = highlight_markdown_lines(lines);
    ASSERT_EQ(all.size(), lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const auto& spans = all[k];
        // Only a line without bytes has no spans; the line of two spaces still has to be covered.
        if (lines[k].empty()) {
            EXPECT_TRUE(spans.empty());
            continue;
        }
        ASSERT_FALSE(spans.empty()) << k;
        EXPECT_EQ(spans.front().start, 0u);
        EXPECT_EQ(spans.back().end, lines[k].size()) << k;
        for (size_t s = 0; s < spans.size(); ++s) {
            EXPECT_LT(spans[s].start, spans[s].end);
            EXPECT_LT(spans[s].kind, token_kind_count);
            if (s > 0) {
                // Each span starts where the one before it ends, and since the first starts at 0
                // and the last ends at the line's length, every byte is covered once.
                EXPECT_EQ(spans[s - 1].end, spans[s].start) << k;
                // Two touching spans of one kind should have been joined into one.
                EXPECT_NE(spans[s - 1].kind, spans[s].kind) << k;
            }
        }
    }
}

// The first two calls touch and share a kind, so they become (0,3). The empty span from 3 to 3
// adds nothing. The last one has the same kind as its neighbour but starts at 6, not 5, and the
// gap keeps it apart.
TEST(PushSpan, MergesNeighboursOfTheSameKind) {
    LineSpans spans;
    push_span(spans, 0, 2, TokenKind::Operator);
    push_span(spans, 2, 3, TokenKind::Operator);
    push_span(spans, 3, 3, TokenKind::Keyword);
    push_span(spans, 3, 5, TokenKind::Keyword);
    push_span(spans, 6, 7, TokenKind::Keyword);
    EXPECT_EQ(describe(spans), "(0,3,8) (3,5,1) (6,7,1)");
}

TEST(Registry, FilledRegistryReplacesBuiltInDefinitions) {
    SyntaxRegistry registry;
    EXPECT_FALSE(registry.is_set());
    // Until it is filled, a registry answers from the built-in definitions.
    EXPECT_TRUE(registry.custom_syntax_for("go"));
    SyntaxMap map;
    map["lua"] = CustomSyntaxDef{"lua", {}, {"local"}, {"table"}, std::string("--")};
    registry.set(map);
    EXPECT_TRUE(registry.is_set());
    // Setting a map replaces the built-in definitions as a whole; they are not used for names the
    // map lacks.
    EXPECT_FALSE(registry.custom_syntax_for("go"));
    // The definition supplies both the comment prefix and the keyword, which is matched without
    // regard to case: LOCAL is coloured although the map holds "local".
    EXPECT_EQ(describe(highlight_code_line("LOCAL t -- c", "lua", &registry)),
              "(0,5,1) (5,8,0) (8,12,3)");
    EXPECT_EQ(registry.all_custom_syntaxes().size(), 1u);
}

}  // namespace
}  // namespace ombrix::markdown::highlight_test
