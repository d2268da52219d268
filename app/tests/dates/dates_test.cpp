/*
 * Checks the calendar functions: the month grid, the parsing of year-month-day text and the
 * shifting of a date by days. Parsing and shifting give no value when the date is not real,
 * whereas the grid brings a month outside 1 to 12 back into that range.
 */
#include <gtest/gtest.h>

#include "dates/dates.hpp"

namespace ombrix::app::dates_test {
namespace {

// Builds the grid from counts given by hand, so the expectation does not depend on the code under
// test. Both the leading cells and those added by resize() are empty optionals.
std::vector<std::optional<uint32_t>> expected_grid(size_t blanks, uint32_t days, size_t total) {
    std::vector<std::optional<uint32_t>> cells(blanks);
    for (uint32_t d = 1; d <= days; ++d) cells.emplace_back(d);
    cells.resize(total);
    return cells;
}

TEST(MonthGrid, LeadingBlanksDaysAndPadding) {
    // Weeks start on Sunday. 1 February 2024 is a Thursday, hence 4 blanks, and 4 + 29 = 33 cells
    // are padded to 35.
    EXPECT_EQ(build_month_grid(2024, 2), expected_grid(4, 29, 35));
    // A 28-day month starting on a Sunday fills four weeks exactly and gets no padding.
    EXPECT_EQ(build_month_grid(2015, 2), expected_grid(0, 28, 28));
    EXPECT_EQ(build_month_grid(1900, 2), expected_grid(4, 28, 35));  // not a leap year
    EXPECT_EQ(build_month_grid(2000, 2), expected_grid(2, 29, 35));
    EXPECT_EQ(build_month_grid(2024, 0), build_month_grid(2024, 1));
    EXPECT_EQ(build_month_grid(2024, 13), build_month_grid(2024, 12));
    EXPECT_EQ(build_month_grid(2024, 9), expected_grid(0, 30, 35));  // a Sunday first
    EXPECT_EQ(build_month_grid(-1, 3).size() % 7, 0u);
}

TEST(ParseYmd, AcceptsRealDatesOnly) {
    EXPECT_EQ(parse_ymd(" 2024-02-29 "), (Ymd{2024, 2, 29}));
    EXPECT_EQ(parse_ymd("2024-1-5"), (Ymd{2024, 1, 5}));
    // One plus sign before a number is accepted; the list below shows that two are not.
    EXPECT_EQ(parse_ymd("+2024-+1-+5"), (Ymd{2024, 1, 5}));
    EXPECT_EQ(parse_ymd("2000-02-29"), (Ymd{2000, 2, 29}));
    for (const char* bad : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-1-0",
                            "2024-01", "2024-01-05-x", "2024-01-05-", "-2024-01-05", "2024--01-05",
                            "++2024-1-1", "2024-1-1x", "99999999999-1-1", "2024-04-31", ""}) {
        EXPECT_FALSE(parse_ymd(bad)) << bad;
    }
}

TEST(ShiftYmd, StepsAcrossMonthsAndYears) {
    EXPECT_EQ(shift_ymd(2024, 12, 31, 1), (Ymd{2025, 1, 1}));
    EXPECT_EQ(shift_ymd(2024, 3, 1, -1), (Ymd{2024, 2, 29}));
    EXPECT_EQ(shift_ymd(2023, 3, 1, -1), (Ymd{2023, 2, 28}));
    EXPECT_EQ(shift_ymd(2024, 1, 15, 0), (Ymd{2024, 1, 15}));
    EXPECT_EQ(shift_ymd(2024, 1, 1, 366), (Ymd{2025, 1, 1}));
    EXPECT_EQ(shift_ymd(2025, 1, 1, -366), (Ymd{2024, 1, 1}));
    // 29 days lead from 31 January to 29 February in a leap year, so the thirtieth lands on 1
    // March.
    EXPECT_EQ(shift_ymd(2024, 1, 31, 30), (Ymd{2024, 3, 1}));
    EXPECT_EQ(shift_ymd(2024, 1, 1, -1), (Ymd{2023, 12, 31}));
    EXPECT_FALSE(shift_ymd(2024, 2, 30, 1));
    // The start date is checked even when there is nothing to shift.
    EXPECT_FALSE(shift_ymd(2024, 2, 30, 0));
    EXPECT_FALSE(shift_ymd(2024, 13, 1, 1));
    // The following day would need a year above the largest 32-bit signed integer.
    EXPECT_FALSE(shift_ymd(2147483647, 12, 31, 1));
    // Day-by-day agreement over two leap cycles.
    Ymd day{2023, 1, 1};
    for (int i = 0; i < 3000; ++i) {
        auto next = shift_ymd(day.year, day.month, day.day, 1);
        ASSERT_TRUE(next);
        // Compares one long jump with the sum of single steps, then jumps back by the same
        // distance to the start.
        EXPECT_EQ(shift_ymd(2023, 1, 1, i + 1), *next);
        EXPECT_EQ(shift_ymd(next->year, next->month, next->day, -(i + 1)), (Ymd{2023, 1, 1}));
        day = *next;
    }
}

}  // namespace
}  // namespace ombrix::app::dates_test
