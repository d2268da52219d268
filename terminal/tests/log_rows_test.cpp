/*
 * Checks how the log is cut into rows that fit a width given in columns. wrap_log works out where
 * the rows begin, and row_segments then builds the styled pieces of one row from the same lines
 * and that result. The tests compare row texts, the styles kept across a cut, and that a very long
 * line loses no characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/terminal/log_rows.hpp"

namespace log_rows_test {

using namespace ombrix::terminal;

namespace {

TerminalLine plain(std::string text) {
    return TerminalLine{{TerminalSegment{std::move(text), std::nullopt, false}},
                        TerminalLineKind::Stdout};
}

// The texts of every row, each row's segments joined with "|".
std::vector<std::string> row_texts(const std::deque<TerminalLine>& lines, size_t columns) {
    auto rows = wrap_log(lines, columns);
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string text;
        auto segments = row_segments(lines, rows, i);
        for (size_t k = 0; k < segments.size(); ++k) {
            if (k > 0) text += "|";
            text += segments[k].text;
        }
        out.push_back(text);
    }
    return out;
}

}  // namespace

// Widths are display columns, not bytes: héllo wörld has 13 bytes but fits in 11 columns. Four
// wide characters at width 5 make two rows of 4 columns, leaving one free instead of splitting a
// character. The tab after abcdefgh opens the next row and fills it up to the stop at 8, which
// pushes x to a third row. The literal holding \x07 is in two parts because the hex escape would
// otherwise take the following c as a digit.
TEST(LogRowsTest, WrappingTable) {
    struct Case {
        const char* name;
        std::deque<TerminalLine> lines;
        size_t columns;
        std::vector<std::string> rows;
    } cases[] = {
        {"short lines are one row each", {plain("ab"), plain("cd")}, 4, {"ab", "cd"}},
        {"an empty line is one empty row", {plain(""), plain("x")}, 4, {"", "x"}},
        {"a long line is cut at the width", {plain("abcdefghij")}, 4, {"abcd", "efgh", "ij"}},
        {"exactly the width is one row", {plain("abcd")}, 4, {"abcd"}},
        {"wide characters take two columns", {plain("中文字符")}, 5, {"中文", "字符"}},
        {"a wide character never straddles a row", {plain("a中文")}, 4, {"a中", "文"}},
        {"a wide character wider than the row gets a row of its own",
         {plain("中文")},
         1,
         {"中", "文"}},
        {"a combining mark stays with its letter", {plain("abe\u0301c")}, 3, {"abe\u0301", "c"}},
        {"tabs run to the next stop and count", {plain("a\tb")}, 8, {"a       ", "b"}},
        {"tabs restart from each row's start",
         {plain("abcdefgh\tx")},
         8,
         {"abcdefgh", "        ", "x"}},
        {"control characters show nothing and take no room",
         {plain("a\rb\x07"
                "c\x1b(d")},
         10,
         {"abc(d"}},
        {"the width is at least one column", {plain("ab")}, 0, {"a", "b"}},
        {"multi-byte text within the byte count still fits",
         {plain("héllo wörld")},
         11,
         {"héllo wörld"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row_texts(c.lines, c.columns), c.rows) << c.name;
    }
}

TEST(LogRowsTest, RowsKeepEachSegmentsStyleAcrossCuts) {
    std::deque<TerminalLine> lines{TerminalLine{
        {{"red", 0xf38ba8, false}, {"BOLD", std::nullopt, true}, {"", 0x89b4fa, false}},
        TerminalLineKind::Stdout}};
    auto rows = wrap_log(lines, 5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (LogRow{0, 1, 2}));
    EXPECT_EQ(row_segments(lines, rows, 0),
              (std::vector<TerminalSegment>{{"red", 0xf38ba8, false}, {"BO", std::nullopt, true}}));
    EXPECT_EQ(row_segments(lines, rows, 1),
              (std::vector<TerminalSegment>{{"LD", std::nullopt, true}}));
    // The rows are 0 and 1; an index past the end gives an empty list.
    EXPECT_TRUE(row_segments(lines, rows, 2).empty());
}

TEST(LogRowsTest, ALineOfSixtyFourKibibytesIsCutIntoRowsThatKeepEveryCharacter) {
    std::string text(64 * 1024, 'x');
    std::deque<TerminalLine> lines{plain(text)};
    auto rows = wrap_log(lines, 100);
    // 65,536 characters at 100 a row fill 655 rows and leave 36 for one more.
    ASSERT_EQ(rows.size(), 656u);
    size_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const auto& s : row_segments(lines, rows, i)) total += s.text.size();
    }
    EXPECT_EQ(total, text.size());
}
}  // namespace log_rows_test
