#include "ui/right_sidebar/row_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace row_window_test {

using namespace ombrix::app;

namespace {

// 100 rows of 20 px, 4 px apart, the list's top at 50 in the content.
ListGeometry uniform_rows(size_t count = 100) {
    ListGeometry g;
    g.reset_rows(1, count);
    for (float& h : g.heights) h = 20;
    g.typical = 20;
    g.top = 50;
    g.top_known = true;
    return g;
}

// Whole-list height by the spacers and the built rows, as the layout adds
// them up: children of the list column `gap` apart.
float laid_out_height(const ListGeometry& g, size_t count, float gap, const RowWindow& w) {
    float total = 0;
    size_t children = 0;
    if (w.first > 0) {
        total += w.space_before;
        ++children;
    }
    for (size_t i = w.first; i < w.last; ++i) {
        total += g.height_of(i);
        ++children;
    }
    if (w.last < count) {
        total += w.space_after;
        ++children;
    }
    return total + gap * static_cast<float>(children - 1);
}

TEST(RowWindowTest, BuildsTheRowsOverlappingTheWidenedViewport) {
    struct Case {
        std::string what;
        float view_top;
        float view_height;
        float margin;
        RowWindow want;
    };
    // Row i spans [50 + 24 i, 50 + 24 i + 20) in the content; the list ends
    // at 50 + 2396 = 2446.
    const std::vector<Case> cases{
        {"top of the content", 0, 100, 0, {0, 3, 0, 99 * 24 - 3 * 24 + 20}},
        {"middle", 50 + 24 * 40, 48, 0, {40, 42, 40 * 24 - 4, 2396 - 42 * 24}},
        {"a row just touched at its bottom gap is not built",
         50 + 24 * 40 - 4,
         4,
         0,
         {40, 41, 40 * 24 - 4, 2396 - 41 * 24}},
        {"margin widens both ways", 50 + 24 * 40, 48, 24, {39, 43, 39 * 24 - 4, 2396 - 43 * 24}},
        {"bottom", 2446 - 30, 100, 0, {98, 100, 98 * 24 - 4, 0}},
        {"viewport below the list builds its last row", 5000, 100, 0, {99, 100, 99 * 24 - 4, 0}},
        {"viewport above the list builds its first row", -500, 100, 0, {0, 1, 0, 2396 - 24}},
    };
    const ListGeometry g = uniform_rows();
    for (const Case& c : cases) {
        RowWindow got = row_window(g, 100, 4, c.view_top, c.view_height, c.margin);
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_FLOAT_EQ(laid_out_height(g, 100, 4, got), 2396) << c.what;
    }
}

TEST(RowWindowTest, UnmeasuredRowsTakeTheDrawnRowsHeight) {
    ListGeometry g;
    g.reset_rows(7, 1000);
    EXPECT_FLOAT_EQ(g.height_of(500), kEstimatedRowHeight);
    g.heights[3] = 40;  // a wrapped row
    g.typical = 18;
    EXPECT_FLOAT_EQ(g.height_of(3), 40);
    EXPECT_FLOAT_EQ(g.height_of(500), 18);

    // The wrapped row pushes the rows after it down by its extra height.
    RowWindow w = row_window(g, 1000, 2, 4 * 20 + 22, 20, 0);
    EXPECT_EQ(w.first, 4u);
    EXPECT_FLOAT_EQ(w.space_before, 3 * 20 + 42 - 2);
    EXPECT_FLOAT_EQ(laid_out_height(g, 1000, 2, w), 999 * 18 + 40 + 999 * 2);

    // A new set of rows forgets the heights but keeps the typical one.
    g.reset_rows(8, 10);
    EXPECT_FLOAT_EQ(g.height_of(3), 18);
    EXPECT_EQ(g.heights.size(), 10u);
}

TEST(RowWindowTest, EmptyAndUnplacedLists) {
    ListGeometry g;
    EXPECT_EQ(row_window(g, 0, 4, 0, 800, 800), (RowWindow{}));
    // Before the list's top is known it is taken to start the content.
    g.reset_rows(1, 500);
    RowWindow w = row_window(g, 500, 0, 0, 240, 0);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.last, 10u);
}

}  // namespace
}  // namespace row_window_test
