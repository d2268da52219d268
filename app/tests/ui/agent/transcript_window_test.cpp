// Which children of a long column are built near the viewport, and the
// spacers that stand for the others.

#include "ui/agent/transcript_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ombrix::app::transcript_window_test {
namespace {

TEST(TranscriptWindow, BuildsTheChildrenOverlappingTheRange) {
    // Children at 0-10, 12-32, 34-64, 66-76, 78-118 (gap 2); height 118.
    const std::vector<float> heights{10, 20, 30, 10, 40};
    struct Case {
        float top, bottom;
        ColumnWindow expected;
    };
    const Case cases[] = {
        {0, 5, {0, 1, 0, 106}},     // only the first
        {11, 12, {1, 2, 10, 84}},   // a gap before the second: from the second
        {15, 70, {1, 4, 10, 40}},   // the second to the fourth
        {70, 1000, {3, 5, 64, 0}},  // to the end
        {500, 600, {4, 5, 76, 0}},  // past the end: the last one
        {-50, 1000, {0, 5, 0, 0}},  // everything
    };
    for (const Case& c : cases) {
        const ColumnWindow w = column_window(heights, 2, c.top, c.bottom);
        EXPECT_EQ(w.first, c.expected.first) << c.top;
        EXPECT_EQ(w.last, c.expected.last) << c.top;
        EXPECT_FLOAT_EQ(w.before, c.expected.before) << c.top;
        EXPECT_FLOAT_EQ(w.after, c.expected.after) << c.top;
        // Spacers, gaps and built children add up to the whole column.
        float built = 0;
        for (size_t i = w.first; i < w.last; ++i) built += heights[i];
        const float gaps =
            static_cast<float>(w.last - w.first - 1 + (w.first > 0) + (w.last < heights.size()));
        EXPECT_FLOAT_EQ(w.before + built + w.after + 2 * gaps, column_height(heights, 2));
    }
}

TEST(TranscriptWindow, EmptyColumnBuildsNothing) {
    const ColumnWindow w = column_window({}, 4, 0, 100);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.last, 0u);
    EXPECT_FLOAT_EQ(column_height({}, 4), 0);
}

}  // namespace
}  // namespace ombrix::app::transcript_window_test
