// Where the floating selection bar and the toolbar's dropdowns sit: a
// dropdown hangs below the bar (and its colour row) while the bar is shown,
// so that it never hides the bar.

#include "ombrix/canvas/chrome_placement.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace chrome_placement_test {

using namespace ombrix::canvas;

namespace {

const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 10, "y": 10, "width": 200, "height": 100, "text": "A"},
    {"id": "b", "type": "text", "x": 300, "y": 10, "width": 200, "height": 100, "text": "B"}
  ],
  "edges": [{"id": "ab", "fromNode": "a", "toNode": "b"}]
})";

TEST(ChromePlacement, DropdownsHangBelowTheFloatingBar) {
    const float bar = kFloatingBarTop + kFloatingBarRowHeight;
    const float colors = kFloatingBarGap + kFloatingColorRowHeight;
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> setup;
        const char* card;       // the bar's card, if any
        const char* connector;  // the bar's connector, if any
        float bar_bottom;
    } cases[] = {
        {"nothing selected", [](BoardModel&) {}, nullptr, nullptr, 0},
        {"a card", [](BoardModel& m) { m.select_node("a"); }, "a", nullptr, bar},
        {"a card with the colour row",
         [](BoardModel& m) {
             m.select_node("a");
             m.toggle_menu(BoardMenu::ColorRow);
         },
         "a", nullptr, bar + colors},
        {"a card with the image picker open",
         [](BoardModel& m) {
             m.select_node("a");
             m.toggle_menu(BoardMenu::ImagePicker);
         },
         "a", nullptr, bar},
        {"a connector", [](BoardModel& m) { m.select_edge("ab", false); }, nullptr, "ab", bar},
        {"the colour row with nothing selected",
         [](BoardModel& m) { m.toggle_menu(BoardMenu::ColorRow); }, nullptr, nullptr, 0},
        {"a card and a connector: the card's bar",
         [](BoardModel& m) {
             m.select_edge("ab", false);
             m.toggle_node_selection("b");
         },
         "b", nullptr, bar},
        {"the selected connector removed",
         [](BoardModel& m) {
             m.select_edge("ab", false);
             m.remove_edge("ab");
         },
         nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel board({.id_seed = 3});
        board.load_json(kBoard);
        c.setup(board);
        FloatingBarTarget target = floating_bar_target(board);
        EXPECT_EQ(target.card ? target.card->id : "", c.card ? c.card : "");
        EXPECT_EQ(target.connector ? target.connector->id : "", c.connector ? c.connector : "");
        EXPECT_EQ(floating_bar_bottom(board), c.bar_bottom);
        EXPECT_EQ(dropdown_top(board), c.bar_bottom + kDropdownGap);
        // Nothing selected: the dropdowns hang where they always did.
        if (!target.shown()) {
            EXPECT_EQ(dropdown_top(board), 8.0f);
        }
    }
}

}  // namespace
}  // namespace chrome_placement_test
