/*
 * Checks the calendar's date logic as plain function calls, with no window or vault. Dates travel
 * as "YYYY-MM-DD" text: the same form names a daily note, keys the set of noted days, and marks a
 * day as selected or today. The month grid and the look of a day are tested as values.
 */
#include <gtest/gtest.h>

#include "ui/right_sidebar/calendar_model.hpp"

namespace calendar_model_test {

using namespace ombrix;
using namespace ombrix::app;

namespace {

TEST(CalendarModelTest, DailyNoteNames) {
    struct Case {
        const char* stem;
        bool daily;
    };
    // A name needs the exact zero-padded shape and must be a real date: 29 February passes in
    // 2024, a leap year, and fails in 2026. "+026-03-07" has the right length, so a number parser
    // that accepts a sign would wrongly let it through.
    const Case cases[] = {
        {"2026-03-07", true},  {"2024-02-29", true},  {"2026-02-29", false},  {"2026-02-30", false},
        {"2026-3-5", false},   {"2026-03-5", false},  {"2026-13-01", false},  {"2026-00-10", false},
        {"+026-03-07", false}, {"2026/03/07", false}, {"2026-03-07 ", false}, {"Today", false},
        {"", false},           {"0001-01-01", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_daily_note_name(c.stem), c.daily) << c.stem;
}

TEST(CalendarModelTest, MonthStepping) {
    struct Case {
        YearMonth from;
        int32_t delta;
        YearMonth to;
    };
    // Steps may exceed one month and years may go below zero. One month before {0, 1} is {-1, 12},
    // which needs division that rounds down; rounding toward zero would keep year 0.
    const Case cases[] = {
        {{2025, 12}, 1, {2026, 1}}, {{2026, 1}, -1, {2025, 12}}, {{2026, 3}, 1, {2026, 4}},
        {{2026, 3}, -1, {2026, 2}}, {{0, 1}, -1, {-1, 12}},      {{2026, 6}, 12, {2027, 6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(step_month(c.from, c.delta), c.to) << c.from.year << "-" << c.from.month;
    }
}

TEST(CalendarModelTest, WeeksAreSundayFirstAndWhole) {
    // March 2026 begins on a Sunday: no leading blank, 31 days, five weeks.
    auto march = month_weeks({2026, 3});
    // Stops the test here if the count is off, as march[4] is indexed below.
    ASSERT_EQ(march.size(), 5u);
    EXPECT_EQ(march[0][0], 1u);
    // Four full weeks hold 28 days, so the 31st is the third cell of the fifth row.
    EXPECT_EQ(march[4][2], 31u);
    EXPECT_FALSE(march[4][3].has_value());
    // December 2025 begins on a Monday.
    auto december = month_weeks({2025, 12});
    EXPECT_FALSE(december[0][0].has_value());
    EXPECT_EQ(december[0][1], 1u);
    // February 2026: 28 days from a Sunday fill exactly four weeks.
    EXPECT_EQ(month_weeks({2026, 2}).size(), 4u);
}

TEST(CalendarModelTest, DayLooksByMarks) {
    struct Case {
        DayMarks marks;
        DayLook look;
    };
    // Selection wins the fill and the number, today wins the border, and a note wins the number
    // over today. The last flag is set by a note or by today, but not by selection alone.
    const Case cases[] = {
        {{}, {DayFill::Plain, DayBorder::Plain, DayNumber::Plain, false}},
        {{.noted = true}, {DayFill::Noted, DayBorder::Noted, DayNumber::Noted, true}},
        {{.today = true}, {DayFill::Plain, DayBorder::Today, DayNumber::Today, true}},
        {{.today = true, .noted = true},
         {DayFill::Noted, DayBorder::Today, DayNumber::Noted, true}},
        {{.selected = true, .noted = true},
         {DayFill::Selected, DayBorder::Noted, DayNumber::OnSelected, true}},
        {{.selected = true, .today = true, .noted = true},
         {DayFill::Selected, DayBorder::Today, DayNumber::OnSelected, true}},
        {{.selected = true}, {DayFill::Selected, DayBorder::Plain, DayNumber::OnSelected, false}},
    };
    for (const auto& c : cases) {
        // The flags print as digits in the order selected, today, noted, so "011" is a noted
        // today.
        EXPECT_EQ(day_look(c.marks), c.look) << c.marks.selected << c.marks.today << c.marks.noted;
    }
}

TEST(CalendarModelTest, MarksKeysAndTheMonthList) {
    // April 2026 and March 2025 are there to be left out: a match on the month or the year alone
    // would let one of them in.
    std::set<std::string> dates{"2026-03-05", "2026-03-20", "2026-04-05", "2025-03-05",
                                "2026-03-01"};
    EXPECT_EQ(date_key(2026, 3, 5), "2026-03-05");
    EXPECT_EQ(month_prefix({2026, 3}), "2026-03-");
    // The list runs newest first, the reverse of the set's own order.
    EXPECT_EQ(month_note_list(dates, {2026, 3}),
              (std::vector<std::string>{"2026-03-20", "2026-03-05", "2026-03-01"}));
    EXPECT_TRUE(month_note_list(dates, {2026, 5}).empty());

    DayMarks m = day_marks("2026-03-05", "2026-03-05", "2026-03-05", dates);
    EXPECT_TRUE(m.selected && m.today && m.noted);
    // The clock's fallback text never equals a day.
    EXPECT_EQ(today_text(std::nullopt), "Today");
    EXPECT_FALSE(day_marks("2026-03-06", "", today_text(std::nullopt), dates).today);
    EXPECT_EQ(today_text(core::LocalDateTime{.year = 2026, .month = 3, .day = 7}), "2026-03-07");
}

}  // namespace
}  // namespace calendar_model_test
