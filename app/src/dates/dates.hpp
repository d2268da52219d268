#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ombrix::app {

struct Ymd {
    int32_t year = 0;
    uint32_t month = 1;  // 1..12
    uint32_t day = 1;    // 1..length of the month

    friend bool operator==(const Ymd&, const Ymd&) = default;
};

bool is_leap_year(int32_t year);
// 0 for a month outside 1..12.
uint32_t days_in_month(int32_t year, uint32_t month);

// A calendar month as cells (blank or day number), Sunday first; the length
// is a multiple of 7. The month is limited to 1..12.
std::vector<std::optional<uint32_t>> build_month_grid(int32_t year, uint32_t month);

// "YYYY-M-D" (each part may carry one "+"), a real date; else none.
std::optional<Ymd> parse_ymd(std::string_view text);

// The date `delta` days from a valid date; none for an invalid start or a
// year outside the 32-bit range.
std::optional<Ymd> shift_ymd(int32_t year, uint32_t month, uint32_t day, int64_t delta);

}  // namespace ombrix::app
