#pragma once

// The local calendar date and time of day, and the provider the program
// reads them through, so that tests can fix "now".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ombrix::core {

// A moment on the local wall clock. Fields are not range-checked: a
// provider gives what the clock said.
struct LocalDateTime {
    int32_t year = 1970;
    uint8_t month = 1;  // 1-12
    uint8_t day = 1;    // 1-31
    uint8_t hour = 0;   // 0-23
    uint8_t minute = 0;
    uint8_t second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Answers "what is the local date and time now"; none when the clock could
// not be read (callers then use their documented fallback).
using DateProvider = std::function<std::optional<LocalDateTime>()>;

// The system clock in the local time zone; none only when the C library
// cannot convert the current time.
std::optional<LocalDateTime> system_local_time();

// "YYYY-MM-DD", the year zero-padded to four digits.
std::string format_ymd(const LocalDateTime& t);

// "HH:MM", both zero-padded.
std::string format_hm(const LocalDateTime& t);

// A provider that always answers `t`; for tests and benchmarks.
DateProvider fixed_date_provider(LocalDateTime t);

}  // namespace ombrix::core
