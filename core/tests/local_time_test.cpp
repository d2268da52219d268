/*
 * Checks zero padding in the date and time formats, a provider with a fixed moment, and a loose
 * range for the real clock.
 */
#include "ombrix/core/local_time.hpp"

#include <gtest/gtest.h>

namespace ombrix::core::local_time_test {
namespace {

TEST(LocalTimeTest, FormatsPadDateAndTime) {
    LocalDateTime t{.year = 987, .month = 3, .day = 4, .hour = 5, .minute = 6, .second = 7};
    EXPECT_EQ(format_ymd(t), "0987-03-04");
    EXPECT_EQ(format_hm(t), "05:06");
}

TEST(LocalTimeTest, FixedProviderAnswersItsMoment) {
    LocalDateTime t{.year = 2025, .month = 12, .day = 31, .hour = 23, .minute = 59};
    auto provider = fixed_date_provider(t);
    ASSERT_TRUE(provider());
    // The provider is called a second time here and must give the same moment again.
    EXPECT_EQ(*provider(), t);
}

TEST(LocalTimeTest, SystemClockGivesAPlausibleDate) {
    auto now = system_local_time();
    ASSERT_TRUE(now);
    // The reading changes with every run, so only bounds can be tested.
    EXPECT_GE(now->year, 2020);
    EXPECT_GE(now->month, 1);
    EXPECT_LE(now->month, 12);
}

}  // namespace
}  // namespace ombrix::core::local_time_test
