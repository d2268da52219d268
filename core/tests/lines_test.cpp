/*
 * Pins the line splitting and joining helpers with tables of small texts. Expected results for the
 * split are written out by hand, and the line count and the cursor must then agree with it. The
 * results are views into the text, so each text has to outlive what was split from it. Splitting
 * at line feeds is a separate operation with its own rule for the last piece.
 */
#include "ombrix/core/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix::core::lines_test {
namespace {

using Views = std::vector<std::string_view>;

// The two rules differ in how many carriage returns leave with a line feed: at most one, or the
// whole run. So "a\r\r\nb" begins with "a\r" under the first and "a" under the second. A final
// line feed opens no further line.
TEST(Lines, LineEndsDifferOnlyInCarriageReturns) {
    struct Case {
        std::string_view text;
        Views lf_or_crlf;
        Views lf_after_any_crs;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"\n", {""}, {""}},
        {"a", {"a"}, {"a"}},
        {"a\n", {"a"}, {"a"}},
        {"a\n\n", {"a", ""}, {"a", ""}},
        {"a\nb", {"a", "b"}, {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"a\r\r\nb", {"a\r", "b"}, {"a", "b"}},
        {"a\r", {"a\r"}, {"a"}},
        {"a\rb\n", {"a\rb"}, {"a\rb"}},
        {"\r\n", {""}, {""}},
        {"\r", {"\r"}, {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_lines(c.text, LineEnds::LfOrCrLf), c.lf_or_crlf) << c.text;
        EXPECT_EQ(split_lines(c.text, LineEnds::LfAfterAnyCrs), c.lf_after_any_crs) << c.text;
        // The count takes no rule, because both rules find the same number of lines and differ
        // only in their content.
        EXPECT_EQ(count_lines(c.text), c.lf_or_crlf.size()) << c.text;
    }
}

TEST(Lines, WalkGivesOffsetsAndNumbersAndStops) {
    std::string_view text = "one\r\ntwo\n\nfour";
    std::vector<TextLine> seen;
    for_each_line<LineEnds::LfOrCrLf>(text, [&](const TextLine& line) { seen.push_back(line); });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].text, "two");
    // Offsets count bytes from 0 and include line ends: "one\r\n" fills bytes 0 to 4, so "two"
    // starts at 5. Numbers start at 1.
    EXPECT_EQ(seen[1].start, 5u);
    EXPECT_EQ(seen[1].number, 2u);
    EXPECT_EQ(seen[3].text, "four");
    EXPECT_EQ(text.substr(seen[3].start), "four");

    size_t calls = 0;
    for_each_line<LineEnds::LfOrCrLf>(text, [&](const TextLine& line) {
        ++calls;
        return line.number < 2;
    });
    EXPECT_EQ(calls, 2u);
}

TEST(Lines, CursorMatchesTheSplitAndPeeks) {
    // Lines of every length around the 16-byte steps and the 64 bytes the
    // cursor reads before it calls out for a line's end.
    std::vector<std::string> texts{"", "a", "a\r\r\nb\r", "a\n\nb\n", "\n\n"};
    std::string lengths;
    // Lines of even length hold only carriage returns, so they come out empty under the rule used
    // below.
    for (size_t n = 0; n < 140; ++n) lengths += std::string(n, n % 2 ? 'x' : '\r') + "\n";
    texts.push_back(lengths);
    texts.push_back(std::string(200, 'y'));
    // The first line puts its carriage return at offset 63 and its line feed at 64, on either side
    // of the 64-byte mark.
    texts.push_back(std::string(63, 'a') + "\r\n" + std::string(64, 'b') + "\n" +
                    std::string(65, 'c'));
    for (std::string_view text : texts) {
        LineCursor<LineEnds::LfAfterAnyCrs> cursor(text);
        Views walked;
        for (; !cursor.done(); cursor.advance()) {
            // Peeking comes before the current line is read, which shows that it does not move the
            // cursor.
            auto next = cursor.peek();
            EXPECT_EQ(cursor.index(), walked.size()) << text;
            walked.push_back(cursor.line());
            Views rest = split_lines(text, LineEnds::LfAfterAnyCrs);
            if (walked.size() < rest.size()) {
                ASSERT_TRUE(next.has_value()) << text;
                EXPECT_EQ(*next, rest[walked.size()]) << text;
            } else {
                EXPECT_FALSE(next.has_value()) << text;
            }
        }
        EXPECT_EQ(walked, split_lines(text, LineEnds::LfAfterAnyCrs)) << text;
    }
}

// Carriage returns stay in the pieces, and a final line feed leaves an empty last piece, unlike in
// split_lines. That is what lets joining restore the exact text.
TEST(Lines, PiecesAtLineFeedsJoinBackToTheText) {
    struct Case {
        std::string_view text;
        Views pieces;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb", {"a\r", "b"}},
        {"\n\n", {"", "", ""}},
    };
    for (const auto& c : cases) {
        Views pieces = split_at_line_feeds(c.text);
        EXPECT_EQ(pieces, c.pieces) << c.text;
        EXPECT_EQ(join_with_line_feeds(pieces), c.text);
    }
    EXPECT_EQ(join_with_line_feeds(std::vector<std::string>{}), "");
    EXPECT_EQ(join_with_line_feeds(std::vector<std::string>{"x", "y"}), "x\ny");
}

TEST(Lines, LeadingBlanksAreSpacesAndTabs) {
    EXPECT_EQ(leading_blanks(" \t x "), " \t ");
    EXPECT_EQ(leading_blanks("x"), "");
    // The ideographic space U+3000 is not counted as a blank.
    EXPECT_EQ(leading_blanks("\u3000x"), "");
    EXPECT_EQ(leading_blanks("   "), "   ");
}

}  // namespace
}  // namespace ombrix::core::lines_test
