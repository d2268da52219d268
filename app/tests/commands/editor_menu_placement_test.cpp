/*
 * Checks with one table how place_editor_menu turns a point, a window size and the presence of a
 * selection into the menu's position, greatest height and direction.
 */
#include "commands/editor_menu_placement.hpp"

#include <gtest/gtest.h>

namespace ombrix::app::editor_menu_placement_test {
namespace {

TEST(EditorMenuPlacement, Table) {
    struct Case {
        const char* name;
        float x, y, w, h;
        bool selection;
        EditorMenuPlacement expected;
    };
    // In the rows that open down, max_height is h - top - 16: 800 - 400 - 16 = 384. In those that
    // open up it is y - top: 440 - 70 = 370, or 400 - 12 = 388 once the top stops at 12. The last
    // row would leave just 150 - 12 = 138, so the minimum of 200 applies.
    const Case cases[] = {
        {"middle without a selection opens down",
         300,
         400,
         1200,
         800,
         false,
         {300, 400, 384, false}},
        {"middle with a selection opens up (400 + 440 > 780)",
         300,
         400,
         1200,
         800,
         true,
         {300, 12, 388, true}},
        {"below 54 % opens up", 300, 440, 1200, 800, false, {300, 70, 370, true}},
        {"near the right edge sticks to it", 1100, 100, 1200, 800, false, {924, 100, 684, false}},
        {"a narrow window keeps 8 px on the left", 100, 100, 200, 800, false, {8, 100, 684, false}},
        {"near the left edge", 2, 100, 1200, 800, false, {8, 100, 684, false}},
        {"near the top", 300, 4, 1200, 800, false, {300, 12, 772, false}},
        {"a short window keeps 200 px of height", 300, 150, 1200, 300, true, {300, 12, 200, true}},
    };
    for (const Case& c : cases) {
        auto p = place_editor_menu(c.x, c.y, c.w, c.h, c.selection);
        EXPECT_FLOAT_EQ(p.left, c.expected.left) << c.name;
        EXPECT_FLOAT_EQ(p.top, c.expected.top) << c.name;
        EXPECT_FLOAT_EQ(p.max_height, c.expected.max_height) << c.name;
        EXPECT_EQ(p.upwards, c.expected.upwards) << c.name;
    }
}

}  // namespace
}  // namespace ombrix::app::editor_menu_placement_test
