#pragma once

// The calendar tab's data: which notes are daily notes, the month grid in
// weeks, month stepping, the marks and looks of a day cell, and the month's
// list of daily notes. Plain data in, plain data out.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/local_time.hpp"

namespace ombrix::app {

// A month of a year; `month` is 1 to 12.
struct YearMonth {
    int32_t year = 2026;
    uint32_t month = 1;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// Whether a file stem names a daily note: four, two and two digits joined
// by hyphens ("2026-03-07") and a day that exists ("2026-02-30" does not).
bool is_daily_note_name(std::string_view stem);

// "YYYY-MM-DD" and "YYYY-MM-", zero-padded.
std::string date_key(int32_t year, uint32_t month, uint32_t day);
std::string month_prefix(YearMonth month);

// Today as "YYYY-MM-DD", or "Today" when the clock could not be read (a
// text no day cell ever equals).
std::string today_text(const std::optional<core::LocalDateTime>& now);

// The month `delta` months away: December + 1 is January of the next year.
YearMonth step_month(YearMonth month, int32_t delta);

// The month grid cut into weeks, Sunday first; blanks before the 1st and
// after the last day.
std::vector<std::array<std::optional<uint32_t>, 7>> month_weeks(YearMonth month);

// What is known of one day.
struct DayMarks {
    bool selected = false;  // the open note is named after it
    bool today = false;
    bool noted = false;  // a daily note of that day exists
};
DayMarks day_marks(std::string_view key, std::string_view open_title, std::string_view today,
                   const std::set<std::string>& dates);

// How a day cell looks, by mark; the view maps each to a colour role.
enum class DayFill : uint8_t { Selected, Noted, Plain };
enum class DayBorder : uint8_t { Today, Noted, Plain };
enum class DayNumber : uint8_t { OnSelected, Noted, Today, Plain };
struct DayLook {
    DayFill fill = DayFill::Plain;
    DayBorder border = DayBorder::Plain;
    DayNumber number = DayNumber::Plain;
    bool bold = false;
    friend bool operator==(const DayLook&, const DayLook&) = default;
};
DayLook day_look(const DayMarks& marks);

// The daily-note dates of the month, newest first.
std::vector<std::string> month_note_list(const std::set<std::string>& dates, YearMonth month);

}  // namespace ombrix::app
