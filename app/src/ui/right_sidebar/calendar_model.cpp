/*
 * Does the calendar's arithmetic and lookups on dates written as zero-padded text. For four-digit
 * years the padding makes string order equal date order, which month_note_list relies on.
 * day_marks compares such keys and day_look turns the marks into a look. The current time is
 * passed in, not read here.
 */
#include "ui/right_sidebar/calendar_model.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "dates/dates.hpp"

namespace ombrix::app {

bool is_daily_note_name(std::string_view stem) {
    // The length is tested first, so the indexes up to 9 are in range.
    if (stem.size() != 10 || stem[4] != '-' || stem[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (stem[i] < '0' || stem[i] > '9') return false;
    }
    return parse_ymd(stem).has_value();
}

std::string date_key(int32_t year, uint32_t month, uint32_t day) {
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::string month_prefix(YearMonth month) {
    return fmt::format("{:04}-{:02}-", month.year, month.month);
}

std::string today_text(const std::optional<core::LocalDateTime>& now) {
    return now ? core::format_ymd(*now) : std::string("Today");
}

YearMonth step_month(YearMonth month, int32_t delta) {
    // Months counted from year 0, in 64 bits so that the product cannot overflow. January 2026
    // with delta -1 gives 24311, that is year 2025 and rest 11: December 2025.
    int64_t count = int64_t{month.year} * 12 + (int64_t{month.month} - 1) + delta;
    int64_t year = count / 12;
    int64_t rest = count % 12;
    // C++ division rounds toward zero, so a count of -1 gives year 0, rest -1; this makes it year
    // -1, rest 11.
    if (rest < 0) {
        rest += 12;
        --year;
    }
    return {static_cast<int32_t>(year), static_cast<uint32_t>(rest) + 1};
}

std::vector<std::array<std::optional<uint32_t>, 7>> month_weeks(YearMonth month) {
    auto cells = build_month_grid(month.year, month.month);
    std::vector<std::array<std::optional<uint32_t>, 7>> weeks(cells.size() / 7);
    for (size_t i = 0; i < weeks.size() * 7; ++i) weeks[i / 7][i % 7] = cells[i];
    return weeks;
}

DayMarks day_marks(std::string_view key, std::string_view open_title, std::string_view today,
                   const std::set<std::string>& dates) {
    return {.selected = key == open_title,
            .today = key == today,
            .noted = dates.contains(std::string(key))};
}

DayLook day_look(const DayMarks& m) {
    DayLook look;
    // Each part ranks the marks its own way: today with a note gets the Noted fill and number but
    // the Today border.
    look.fill = m.selected ? DayFill::Selected : m.noted ? DayFill::Noted : DayFill::Plain;
    look.border = m.today ? DayBorder::Today : m.noted ? DayBorder::Noted : DayBorder::Plain;
    look.number = m.selected ? DayNumber::OnSelected
                  : m.noted  ? DayNumber::Noted
                  : m.today  ? DayNumber::Today
                             : DayNumber::Plain;
    look.bold = m.today || m.noted;
    return look;
}

std::vector<std::string> month_note_list(const std::set<std::string>& dates, YearMonth month) {
    std::string prefix = month_prefix(month);
    std::vector<std::string> out;
    // The bare prefix sorts just before the month's first day, so the walk covers that month
    // alone.
    for (auto it = dates.lower_bound(prefix); it != dates.end() && it->starts_with(prefix); ++it)
        out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace ombrix::app
