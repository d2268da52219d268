// A long code block's lines, indexed as the block grows, and which of them
// a frame builds.

#include "ui/preview/code_block_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/lines.hpp"

namespace ombrix::app::code_block_lines_test {
namespace {

std::vector<std::string_view> lines_of(const CodeLineIndex& index) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < index.size(); ++i) out.push_back(index.line(i));
    return out;
}

TEST(CodeBlockLines, IndexCutsLikeTheLineSplitterAsTheTextGrowsOrChanges) {
    // Each step's text is indexed after the one before; `read` is how many
    // bytes that update looks through.
    struct Step {
        std::string text;
        size_t read;
    };
    const Step steps[] = {
        {"", 0},
        {"int a;", 6},                      // grew from nothing
        {"int a;\n", 1},                    // a line feed: an empty last line
        {"int a;\n  b\r\n\n", 6},           // "\r" stays in its line
        {"int a;\n  b\r\n\nreturn 0;", 9},  // the last line grows
        {"int z;\n", 7},                    // shorter: read whole
        {"int q;\nmore", 11},               // same length start, other text: read whole
    };
    CodeLineIndex index;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        index.update(s.text);
        EXPECT_EQ(lines_of(index), core::split_at_line_feeds(s.text));
        EXPECT_EQ(index.bytes_read(), s.read);
        EXPECT_EQ(index.text(), s.text);
    }
}

TEST(CodeBlockLines, GrowingInChunksReadsEachByteOnce) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "for (int i = 0; i < n; ++i) { a[i] = b[i]; }\n";
    CodeLineIndex index;
    size_t read = 0;
    for (size_t sent = 0; sent < text.size(); sent += 97) {
        index.update(std::string_view(text).substr(0, sent + 97));
        read += index.bytes_read();
    }
    EXPECT_EQ(read, text.size());
    EXPECT_EQ(index.size(), 501u);
    EXPECT_EQ(index.line(499), "for (int i = 0; i < n; ++i) { a[i] = b[i]; }");
    EXPECT_EQ(index.line(500), "");
}

TEST(CodeBlockLines, WindowBuildsTheLinesOverlappingTheRange) {
    // Lines 20 px high, 2 px apart: line i spans [22 i, 22 i + 20).
    struct Case {
        size_t count;
        float top, bottom;
        LineWindow expected;
    };
    const Case cases[] = {
        {0, 0, 100, {0, 0, 0, 0}},          // no lines
        {10, 0, 20, {0, 1, 0, 196}},        // only the first
        {10, 0, 22, {0, 1, 0, 196}},        // the gap after it: still only the first
        {10, 0, 22.5f, {0, 2, 0, 174}},     // into the second
        {10, 20, 44, {1, 2, 20, 174}},      // a top in a gap starts below it
        {10, 19.5f, 44, {0, 2, 0, 174}},    // a top inside a line keeps it
        {10, 44, 110, {2, 5, 42, 108}},     // the third to the fifth
        {10, -500, 5000, {0, 10, 0, 0}},    // everything
        {10, 5000, 6000, {9, 10, 196, 0}},  // past the end: the last one
        {10, -600, -10, {0, 1, 0, 196}},    // above the start: the first one
        {100'000, 1'100'000, 1'100'500, {50'000, 50'023, 1'099'998, 1'099'492}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " lines, " << c.top << " to " << c.bottom);
        const LineWindow w = code_line_window(c.count, c.top, c.bottom);
        EXPECT_EQ(w.first, c.expected.first);
        EXPECT_EQ(w.last, c.expected.last);
        EXPECT_FLOAT_EQ(w.before, c.expected.before);
        EXPECT_FLOAT_EQ(w.after, c.expected.after);
        if (c.count == 0) continue;
        // Spacers, built lines and the gaps beside them make the whole column.
        const size_t built = w.last - w.first;
        const size_t gaps = (w.first > 0) + (w.last < c.count);
        EXPECT_FLOAT_EQ(w.before + code_lines_height(built) + w.after + kCodeLineGap * gaps,
                        code_lines_height(c.count));
    }
}

TEST(CodeBlockLines, KeptBlockMeasuresFromItsLinesTop) {
    KeptCodeBlock kept;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "x\n";
    kept.lines.update(text);  // 301 lines
    // Never drawn: estimated, but the lines' part is exact.
    EXPECT_GT(kept.height(), code_lines_height(301));
    kept.lines_top = 44;
    kept.chrome = 57;
    EXPECT_FLOAT_EQ(kept.height(), 57 + 301 * 22 - 2);
    // [44 + 220, 44 + 440) of the block is [220, 440) of its lines.
    EXPECT_EQ(kept.window(264, 484), (LineWindow{10, 20, 218, 6180}));
}

TEST(CodeBlockLines, NumberColumnWidensPastThreeDigits) {
    EXPECT_FLOAT_EQ(code_line_number_width(1), 24);
    EXPECT_FLOAT_EQ(code_line_number_width(999), 24);
    EXPECT_FLOAT_EQ(code_line_number_width(1000), 29);
    EXPECT_FLOAT_EQ(code_line_number_width(16'385), 37);
}

}  // namespace
}  // namespace ombrix::app::code_block_lines_test
