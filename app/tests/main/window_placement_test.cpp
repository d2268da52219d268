/*
 * Checks the starting window rectangle computed from a screen's free area, case by case. The
 * expected values pin exact placement, and the edge checks after them hold the result inside the
 * area.
 */
#include "main/window_placement.hpp"

#include <gtest/gtest.h>

namespace window_placement_test {

using namespace ombrix;
using namespace ombrix::app;

// The window opens whole on the screen: its content and the title bar above
// it stay inside the free area.
TEST(WindowPlacementTest, OpensInsideTheScreensFreeArea) {
    struct Case {
        const char* name;
        ui::Bounds available;
        ui::Bounds expected;
    };
    // A 1280 x 800 window is centred after 32 px are kept back for height: on 1920 x 1080, x is
    // (1920 - 1280) / 2 = 320 and y is (1080 - 32 - 800) / 2 = 124.
    const Case cases[] = {
        {"1280 x 800 screen", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 768}}},
        {"1280 x 800 under a 28 px panel", {{0, 28}, {1280, 772}}, {{0, 28}, {1280, 740}}},
        {"large screen", {{0, 0}, {1920, 1080}}, {{320, 124}, {1280, 800}}},
        {"second screen to the right", {{1920, 0}, {1920, 1200}}, {{2240, 184}, {1280, 800}}},
        {"tiny screen", {{0, 0}, {600, 400}}, {{0, 0}, {600, 400}}},
        {"no screen", {{0, 0}, {0, 0}}, {{0, 0}, {1280, 800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::Bounds placed = initial_window_bounds(c.available);
        EXPECT_EQ(placed, c.expected);
        // An empty area cannot contain the 1280 x 800 fallback, so the edge checks would fail.
        if (c.available.empty()) continue;
        EXPECT_GE(placed.left(), c.available.left());
        EXPECT_LE(placed.right(), c.available.right());
        EXPECT_GE(placed.top(), c.available.top());
        EXPECT_LE(placed.bottom(), c.available.bottom());
    }
}

}  // namespace window_placement_test
