/*
 * Pins the status helpers in one table: the sort rank, the next status in the cycle and the badge
 * are checked for the same input string.
 */
#include <gtest/gtest.h>

#include "ombrix/bases/base_status.hpp"

namespace base_status_test {

namespace {

using namespace ombrix::bases;

TEST(BaseStatusTest, Vocabulary) {
    struct Case {
        std::string_view status;
        uint8_t rank;
        std::string_view next;
        std::string_view badge;
        uint32_t color;
    };
    const Case cases[] = {
        {"todo", 0, "doing", "📝 todo", 0xf9e2af},
        {"TODO", 0, "doing", "📝 todo", 0xf9e2af},
        {" Doing ", 1, "done", "🚧 doing", 0x89b4fa},
        {"in-progress", 1, "todo", "in-progress", 0xcba6f7},
        {" In_Progress\t", 1, "todo", "In_Progress", 0xcba6f7},
        {"done", 2, "todo", "✅ done", 0xa6e3a1},
        {"", 3, "todo", "○ 未设置", 0x6c7086},
        {" \u3000 ", 3, "todo", "○ 未设置", 0x6c7086},
        {" blocked ", 4, "todo", "blocked", 0xcba6f7},
        {"进行中", 4, "todo", "进行中", 0xcba6f7},
        {"todo list", 4, "todo", "todo list", 0xcba6f7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(status_sort_rank(c.status), c.rank);
        EXPECT_EQ(next_status_cycle(c.status), c.next);
        EXPECT_EQ(status_badge_style(c.status), (StatusBadge{std::string(c.badge), c.color}));
    }
}

}  // namespace
}  // namespace base_status_test
