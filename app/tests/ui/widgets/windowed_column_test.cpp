// Which rows of a column of mixed heights are built for a scroll position.

#include <gtest/gtest.h>

#include "ui/widgets/windowed_column.hpp"

namespace windowed_column_test {

using namespace ombrix::app::widgets;

namespace {

// The result is a half-open range of row indexes, so first equal to last means that no row is
// built.
TEST(WindowedColumn, RowsInViewTable) {
    // Rows of 10, 20, 30 and 40 px: tops 0, 10, 30, 60, end 100.
    const std::vector<float> tops = row_tops({10, 20, 30, 40});
    // The tops carry one more entry than there are rows, the end of the last row.
    ASSERT_EQ(tops, (std::vector<float>{0, 10, 30, 60, 100}));
    struct Case {
        const char* what;
        float offset, viewport, overscan;
        size_t first, last;
    } cases[] = {
        {"top, everything fits", 0, 200, 0, 0, 4},
        {"top, first two rows", 0, 25, 0, 0, 2},
        {"a row ending at the view's top is out", 10, 15, 0, 1, 2},
        {"a row starting at the view's bottom is out", 0, 30, 0, 0, 2},
        {"middle", 35, 10, 0, 2, 3},
        {"overscan reaches one row further each way", 35, 10, 20, 1, 4},
        {"past the end", 150, 50, 0, 4, 4},
        {"bottom", 70, 30, 0, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With offset 35 and viewport 10 the view is 35 to 45, inside row 2. An overscan of 20
        // widens it to 15 to 65, which touches rows 1 to 3, giving 1 and 4.
        auto [first, last] = rows_in_view(tops, c.offset, c.viewport, c.overscan);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    EXPECT_EQ(rows_in_view(row_tops({}), 0, 100, 10), (std::pair<size_t, size_t>{0, 0}));
}

}  // namespace
}  // namespace windowed_column_test
