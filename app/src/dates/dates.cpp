/*
 * Calendar arithmetic on plain year, month and day numbers, with no clock or time zone. The month
 * length, which depends on the leap-year rule, is what the rest builds on: the grid uses it to
 * fill its cells, the parser to reject impossible dates and the shifter to cross month ends. No
 * state is kept between calls, and bad input comes back as none, 0 or a clamped month.
 */
#include "dates/dates.hpp"

#include <charconv>
#include <limits>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

bool is_leap_year(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t days_in_month(int32_t year, uint32_t month) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return is_leap_year(year) ? 29 : 28;
        default:
            return 0;
    }
}

// Sunday is 0 in the weekday sum, so `w` is also the number of blank cells before day 1. For
// February 2024, `y` is 2023 and the sum is 2023 + 505 - 20 + 5 + 3 + 1 = 2517, which leaves 4: a
// Thursday. Four blanks and 29 days make 33 cells, padded to 35.
std::vector<std::optional<uint32_t>> build_month_grid(int32_t year, uint32_t month) {
    static constexpr int64_t t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    uint32_t m = month < 1 ? 1 : (month > 12 ? 12 : month);
    // January and February count with the year before, so a leap day only moves the months after
    // it.
    int64_t y = m <= 2 ? static_cast<int64_t>(year) - 1 : year;
    int64_t w = (y + y / 4 - y / 100 + y / 400 + t[m - 1] + 1) % 7;
    // `%` keeps the sign of the sum, and a negative `w` cast to size_t would ask for an enormous
    // vector.
    if (w < 0) w += 7;
    std::vector<std::optional<uint32_t>> cells(static_cast<size_t>(w));
    uint32_t days = days_in_month(year, m);
    for (uint32_t d = 1; d <= days; ++d) cells.emplace_back(d);
    while (cells.size() % 7 != 0) cells.emplace_back();
    return cells;
}

namespace {

template <typename T>
std::optional<T> parse_part(std::string_view part) {
    // from_chars does not accept a leading "+", so one is taken off here; a second sign is then
    // refused.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty() || part.front() == '-' || part.front() == '+') return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Fails on a value too large for T and on trailing characters: "12a" stops before the end of
    // the part.
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Ymd> parse_ymd(std::string_view text) {
    std::string_view t = core::trim(text);
    std::string_view parts[3];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        size_t dash = t.find('-', start);
        // Tested before the write, so a fourth piece never lands past the end of `parts`. A
        // leading "-" makes an empty first piece, which is why negative years do not parse.
        if (count == 3) return std::nullopt;
        parts[count++] =
            t.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (count != 3) return std::nullopt;
    auto year = parse_part<int32_t>(parts[0]);
    auto month = parse_part<uint32_t>(parts[1]);
    auto day = parse_part<uint32_t>(parts[2]);
    if (!year || !month || !day) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))
        return std::nullopt;
    return Ymd{*year, *month, *day};
}

std::optional<Ymd> shift_ymd(int32_t year, uint32_t month, uint32_t day, int64_t delta) {
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
    int64_t y = year;
    uint32_t m = month;
    uint32_t d = day;
    // Reads `y` and `m` by reference, so it gives the length of whichever month the loops have
    // reached.
    auto length = [&] { return days_in_month(static_cast<int32_t>(y), m); };
    // Whole months at a time where possible; the result is the same as
    // stepping one day at a time.
    while (delta > 0) {
        int64_t left_in_month = static_cast<int64_t>(length() - d);
        if (delta <= left_in_month) {
            d += static_cast<uint32_t>(delta);
            delta = 0;
            break;
        }
        // The extra 1 is the step onto the first of the next month. January 30 plus 5: one day is
        // left, delta becomes 3, and February 1 plus 3 is February 4.
        delta -= left_in_month + 1;
        d = 1;
        if (++m > 12) {
            m = 1;
            // `y` is 64 bits wide, so it can pass the limit and be caught here before it is
            // narrowed again.
            if (++y > std::numeric_limits<int32_t>::max()) return std::nullopt;
        }
    }
    while (delta < 0) {
        if (-delta < static_cast<int64_t>(d)) {
            d -= static_cast<uint32_t>(-delta);
            delta = 0;
            break;
        }
        // Taking off `d` days lands on the last day of the month before. March 3, 2024 minus 5
        // leaves -2 at February 29, then February 27.
        delta += static_cast<int64_t>(d);
        if (--m < 1) {
            m = 12;
            if (--y < std::numeric_limits<int32_t>::min()) return std::nullopt;
        }
        // Must follow the month and year change, or it would give the length of the month just
        // left.
        d = length();
    }
    return Ymd{static_cast<int32_t>(y), m, d};
}

}  // namespace ombrix::app
