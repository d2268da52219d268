#include "markdown_editor/soft_wrap.hpp"

#include <gtest/gtest.h>

#include "fixed_width_shaper.hpp"

namespace ombrix::app::soft_wrap_test {
namespace {

using testing::FixedWidthRow;

TEST(SoftWrap, WideCharacterRanges) {
    EXPECT_TRUE(is_cjk_or_fullwidth(U'中'));
    EXPECT_TRUE(is_cjk_or_fullwidth(U'한'));
    EXPECT_TRUE(is_cjk_or_fullwidth(U'，'));
    EXPECT_TRUE(is_cjk_or_fullwidth(U'\U00020001'));
    EXPECT_FALSE(is_cjk_or_fullwidth(U'a'));
    EXPECT_FALSE(is_cjk_or_fullwidth(U'é'));
    EXPECT_FALSE(is_cjk_or_fullwidth(U'\U0001F600'));
}

TEST(SoftWrap, EstimatesRowsFromFixedWidths) {
    EXPECT_EQ(estimate_line_visual_rows("", 300, 14), 1u);
    EXPECT_EQ(estimate_line_visual_rows(std::string(500, 'a'), 40, 14), 1u);    // wrapping off
    EXPECT_EQ(estimate_line_visual_rows(std::string(100, 'a'), 400, 14), 3u);   // 845 px
    EXPECT_EQ(estimate_line_visual_rows("一二三四五六七八九十", 120, 14), 2u);  // 142 px
    EXPECT_EQ(estimate_line_visual_rows(std::string(100, 'a'), 400, 28), 5u);   // twice as wide
    EXPECT_EQ(estimate_line_visual_rows(std::string(10, '\t'), 120, 14), 2u);   // 168 px
}

struct BreakCase {
    std::string text;
    size_t start;
    size_t candidate;
    size_t expected;
};

TEST(SoftWrap, BreakPositions) {
    const std::vector<BreakCase> cases = {
        {"hello world", 0, 8, 6},                 // after the space before the word
        {"hello world", 0, 5, 6},                 // a space at the cut stays up
        {"abcdefghij", 0, 6, 6},                  // one word: cut inside it
        {"/usr/local/share/apps", 0, 14, 11},     // after the last slash
        {"   abcdef", 0, 6, 6},                   // never a blank prefix alone
        {"这是一个很长的句子。后面", 0, 27, 24},  // "。" takes "子" down with it
        {"这是一个很长的句子后面", 0, 12, 12},    // between any two ideographs
        {"ab", 0, 5, 2},                          // past the end
        {"ab", 1, 1, 1},                          // not after the start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_soft_wrap_break(c.text, c.start, c.candidate), c.expected)
            << c.text << " @" << c.candidate;
    }
}

std::vector<RowRange> wrap(std::string_view text, float w, float narrow = 8, float wide = 16) {
    FixedWidthRow row(text, narrow, wide);
    return soft_wrap_rows(text, row, w);
}

TEST(SoftWrap, RowsOfShapedLines) {
    // A long word is cut at the last character that fits.
    EXPECT_EQ(wrap("abcdefghij", 41), (std::vector<RowRange>{{0, 5}, {5, 10}}));
    // Two words: the upper row ends with the space.
    EXPECT_EQ(wrap("hello world", 64), (std::vector<RowRange>{{0, 6}, {6, 11}}));
    // Fits: one row; wrapping off below 41 px.
    EXPECT_EQ(wrap("hello", 64), (std::vector<RowRange>{{0, 5}}));
    EXPECT_EQ(wrap("hello world", 40), (std::vector<RowRange>{{0, 11}}));
    // A grapheme wider than the row still gets a row of its own.
    EXPECT_EQ(wrap("中中", 45, 8, 50), (std::vector<RowRange>{{0, 3}, {3, 6}}));
    // "。" never starts a row.
    auto rows = wrap("一二三四五六七。八", 112);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (RowRange{0, 18}));
    EXPECT_EQ(rows[1], (RowRange{18, 27}));
}

TEST(SoftWrap, RowsCoverTheLineWithoutGaps) {
    const std::string line =
        "Mixed 中文 and English text, 还有更多的汉字，以及 /a/path/to/somewhere 结束。";
    for (float w : {41.0f, 60.0f, 97.0f, 150.0f, 333.0f}) {
        auto rows = wrap(line, w);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().start, 0u);
        EXPECT_EQ(rows.back().end, line.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_LT(rows[i].start, rows[i].end);
            EXPECT_TRUE(core::is_char_boundary(line, rows[i].end));
            if (i > 0) {
                EXPECT_EQ(rows[i].start, rows[i - 1].end);
            }
        }
    }
}

}  // namespace
}  // namespace ombrix::app::soft_wrap_test
