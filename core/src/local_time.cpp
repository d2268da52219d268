/*
 * Supplies local calendar time and formats it; a fixed provider can stand in for the clock.
 */
#include "ombrix/core/local_time.hpp"

#include <ctime>

#include <fmt/format.h>

namespace ombrix::core {

std::optional<LocalDateTime> system_local_time() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return std::nullopt;
    // `tm` counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return LocalDateTime{
        .year = local.tm_year + 1900,
        .month = static_cast<uint8_t>(local.tm_mon + 1),
        .day = static_cast<uint8_t>(local.tm_mday),
        .hour = static_cast<uint8_t>(local.tm_hour),
        .minute = static_cast<uint8_t>(local.tm_min),
        .second = static_cast<uint8_t>(local.tm_sec),
    };
}

std::string format_ymd(const LocalDateTime& t) {
    // Zero padding makes these strings sort by date for years 0 to 9999: 2024-03-07.
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

std::string format_hm(const LocalDateTime& t) {
    return fmt::format("{:02}:{:02}", t.hour, t.minute);
}

DateProvider fixed_date_provider(LocalDateTime t) {
    // The time is captured by value, so the provider may outlive the argument.
    return [t]() -> std::optional<LocalDateTime> { return t; };
}

}  // namespace ombrix::core
