/*
 * Checks how parse_inlines cuts a run of Markdown text into typed spans. A table of input and
 * expected pairs feeds one parameterized test, which turns the spans into a string with describe
 * and compares the strings. The separate tests cover invalid bytes, unclosed openers, openers at
 * many offsets and the lifetime of the text. Spans view the parsed string, so it has to outlive
 * them, while a markdown::InlineSpans list keeps a copy of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ombrix/markdown/inline_span.hpp"
#include "test_support.hpp"

namespace ombrix::markdown::inline_parser_test {
namespace {

using testing::describe;

// The expected string names each span's kind with its text in «», joined by spaces. Neighbouring
// Text spans are not merged, so the table also pins where plain text is cut: "**a" gives "Text«*»
// Text«*a»".
struct InlineCase {
    std::string input;
    std::string expected;
};

// Inside this namespace the fixture hides markdown::InlineSpans, so a test that wants the list
// type has to write the qualified name.
class InlineSpans : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineSpans, ParsesToExpectedSpans) {
    EXPECT_EQ(describe(parse_inlines(GetParam().input)), GetParam().expected)
        << "input: " << GetParam().input;
}

// An opener takes the nearest closer: in "***x***" the first two stars open, the "**" after "*x"
// closes, and one star is left as text. A "**" without a closer gives up one star and the scan
// goes on at the next, so "**a*" is a plain star and then an italic "a". Empty content is accepted
// in "****", "``" and "[[]]" but not between two single dollars, which is why "$$x$$" yields Math
// around x with a plain dollar on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineSpans,
    ::testing::Values(
        InlineCase{"", ""}, InlineCase{"plain text", "Text«plain text»"},
        InlineCase{"a **b** c", "Text«a » Bold«b» Text« c»"},
        InlineCase{"***x***", "Bold«*x» Text«*»"}, InlineCase{"**", "Text«*» Text«*»"},
        InlineCase{"**a", "Text«*» Text«*a»"}, InlineCase{"**a*", "Text«*» Italic«a»"},
        InlineCase{"****", "Bold«»"}, InlineCase{"*it* x", "Italic«it» Text« x»"},
        InlineCase{"a*", "Text«a» Text«*»"}, InlineCase{"x [[a", "Text«x » Text«[[a»"},
        InlineCase{"[[Note#Part|shown]]", "WikiLink«Note#Part»|«shown»"},
        InlineCase{"[[ a | ]]", "WikiLink«a»|«»"}, InlineCase{"[[]]", "WikiLink«»"},
        InlineCase{"see [[ Target ]] now", "Text«see » WikiLink«Target» Text« now»"},
        InlineCase{"[[a|b|c]]", "WikiLink«a»|«b|c»"},
        InlineCase{"$5 and $6", "Math«5 and » Text«6»"},
        InlineCase{"$$x$$", "Text«$» Math«x» Text«$»"}, InlineCase{"$", "Text«$»"},
        InlineCase{"``", "Code«»"}, InlineCase{"a`b", "Text«a» Text«`b»"},
        InlineCase{"`x` y", "Code«x» Text« y»"}, InlineCase{"`**not bold**`", "Code«**not bold**»"},
        InlineCase{"#tag", "Tag«tag»"}, InlineCase{"see #tag", "Text«see » Tag«tag»"},
        InlineCase{"line\n#tag", "Text«line\n» Tag«tag»"}, InlineCase{"a#tag", "Text«a#tag»"},
        InlineCase{"# title", "Text«# title»"}, InlineCase{"#a/b", "Tag«a» Text«/b»"},
        InlineCase{"x #", "Text«x #»"},
        InlineCase{"#项目-计划_1 end", "Tag«项目-计划_1» Text« end»"},
        InlineCase{"全角\u3000#标签", "Text«全角\u3000» Tag«标签»"},
        InlineCase{"[^note-1]", "FootnoteRef«note-1»"},
        InlineCase{"x[^1] y", "Text«x» FootnoteRef«1» Text« y»"},
        InlineCase{"[^a b]", "Text«[^a b]»"}, InlineCase{"[^]", "Text«[^]»"},
        InlineCase{"[text](url)", "Text«[text](url)»"}, InlineCase{"_x_", "Text«_x_»"},
        // A backslash makes the punctuation after it plain and is not shown;
        // before anything else it is plain text.
        InlineCase{"\\*x\\*", "Text«*x» Text«*»"},
        InlineCase{"\\*\\*not bold\\*\\*", "Text«*» Text«*not bold» Text«*» Text«*»"},
        InlineCase{"\\**b**", "Text«*» Italic«b» Text«*»"},
        InlineCase{"\\\\*i*", "Text«\\» Italic«i»"}, InlineCase{"*a\\*b*", "Italic«a*b»"},
        InlineCase{"**a \\** b**", "Bold«a ** b»"}, InlineCase{"*a\\\\*b", "Italic«a\\» Text«b»"},
        InlineCase{"\\[[w]] \\#t \\`c` \\$m$",
                   "Text«[[w]] » Text«#t » Text«`c» Text«` » Text«$m$»"},
        InlineCase{"C:\\Users\\me", "Text«C:\\Users\\me»"}, InlineCase{"end\\", "Text«end\\»"},
        InlineCase{"`a\\*b`", "Code«a\\*b»"}, InlineCase{"$a\\$b", "Math«a\\» Text«b»"},
        InlineCase{"[[Note\\|alias]]", "WikiLink«Note»|«alias»"},
        InlineCase{"中\\*文*", "Text«中» Text«*文» Text«*»"},
        InlineCase{"**b** and *i* and `c` and $m$ and [[w]] #t [^f]",
                   "Bold«b» Text« and » Italic«i» Text« and » Code«c» Text« and » Math«m» "
                   "Text« and » WikiLink«w» Text« » Tag«t» Text« » FootnoteRef«f»"}));

// The stray \xc3 also ends the tag, so it comes back as a Text span of its own.
TEST(InlineParser, InvalidUtf8IsKeptAsPlainBytes) {
    std::string text = "a\xff\xfe **b** #t\xc3";
    auto spans = parse_inlines(text);
    EXPECT_EQ(describe(spans), "Text«a\xff\xfe » Bold«b» Text« » Tag«t» Text«\xc3»");
}

// Joining works only for input with no backslash and no closed pair, since an escape drops its
// backslash and a closed span drops its markers.
TEST(InlineParser, SpanTextsConcatenateBackToTheInputForPlainRuns) {
    // Splitting by an unclosed opener never loses or duplicates bytes.
    std::string text = "left ** [[ ` $ right";
    std::string joined;
    // Each span has to be Text here, because the result of get_if is dereferenced directly.
    for (const auto& span : parse_inlines(text)) joined += span.get_if<InlineSpan::Text>()->text;
    EXPECT_EQ(joined, text);
}

TEST(InlineParser, SpansAreFoundAtEveryOffsetOfALongLine) {
    // The openers land at every position of the blocks the scanner reads at
    // once, after ASCII and after multi-byte characters.
    for (std::string unit : {std::string("x"), std::string("知")}) {
        // The leads are 0 to 39 bytes long for "x", and 0 to 117 bytes in steps of three for the
        // other character.
        for (size_t count = 0; count < 40; ++count) {
            std::string lead;
            for (size_t k = 0; k < count; ++k) lead += unit;
            // The space after lead keeps the first Text span present when lead is empty, and the
            // space before #t is what lets the tag start.
            std::string text = lead + " **b** `c` $m$ [[w]] #t [^f] *i*" + lead;
            std::string expected = fmt::format(
                "Text«{} » Bold«b» Text« » Code«c» Text« » Math«m» Text« » "
                "WikiLink«w» Text« » Tag«t» Text« » FootnoteRef«f» Text« » Italic«i»",
                lead);
            // No empty Text span is produced, so a last one is expected only when lead has bytes.
            if (!lead.empty()) expected += fmt::format(" Text«{}»", lead);
            EXPECT_EQ(describe(parse_inlines(text)), expected) << text;
        }
    }
}

TEST(InlineParser, ThousandsOfUnclosedOpenersStayPlain) {
    std::string text;
    for (int k = 0; k < 5000; ++k) text += "[[x ";
    text += "**tail";
    auto spans = parse_inlines(text);
    std::string joined;
    for (const auto& span : spans) {
        // A fatal check, so the loop stops before the next line would dereference null.
        ASSERT_NE(span.get_if<InlineSpan::Text>(), nullptr) << describe(span);
        joined += span.get_if<InlineSpan::Text>()->text;
    }
    EXPECT_EQ(joined, text);
}

// A list made from spans copies the text they view; its copies share it.
TEST(InlineParser, SpanListKeepsTheTextItsSpansView) {
    // Held by pointer so that the source text can be destroyed while the list is still in use.
    auto text = std::make_unique<std::string>("see `some code` and [[Target|alias]] #tag");
    markdown::InlineSpans spans = parse_inlines(*text);
    text.reset();
    const std::string expected =
        "Text«see » Code«some code» Text« and » WikiLink«Target»|«alias» Text« » Tag«tag»";
    EXPECT_EQ(describe(spans), expected);
    markdown::InlineSpans copy = spans;
    // Drops the first list's hold on the shared text; the copy must still be readable on its own.
    spans = markdown::InlineSpans();
    EXPECT_TRUE(spans.empty());
    EXPECT_EQ(describe(copy), expected);
    // Equality goes by content: the second list is built separately and shares no text with the
    // copy.
    EXPECT_EQ(copy,
              markdown::InlineSpans(parse_inlines("see `some code` and [[Target|alias]] #tag")));
}

}  // namespace
}  // namespace ombrix::markdown::inline_parser_test
