/*
 * Runs the styling, layering, locking and edge operations of BoardModel from one table, plus the
 * function that steps an edge label through its quick choices. Each table row selects something,
 * calls one operation, and is then judged by its own check and by rules shared by all rows: a real
 * change gives one undo entry and one Changed event, and a call with no effect gives neither. The
 * rows rely on the positions, sizes, colour and lock state in kBoard, so changing that text shifts
 * the expected numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ombrix/canvas/board_model.hpp"

namespace board_styling_test {

using namespace ombrix::canvas;

namespace {

// Card a has a colour to clear, l is locked, and e has a label to replace but no arrow, dash or
// routing set. The array order a, b, g, l is the starting point of the layer cases.
const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 10, "y": 10, "width": 200, "height": 100, "color": "1"},
    {"id": "b", "type": "text", "x": 300, "y": 10, "width": 200, "height": 100},
    {"id": "g", "type": "group", "x": 0, "y": 0, "width": 900, "height": 700},
    {"id": "l", "type": "text", "x": 600, "y": 10, "width": 200, "height": 100, "locked": true}
  ],
  "edges": [{"id": "e", "fromNode": "a", "toNode": "b", "label": "x"}]
})";

BoardModel loaded() {
    BoardModel board({.id_seed = 5});
    board.load_json(kBoard);
    (void)board.take_outbox();
    return board;
}

// Layering is the order of the node array itself: the first id is at the back and the last at the
// front.
std::vector<std::string> order(const BoardModel& b) {
    std::vector<std::string> ids;
    for (const auto& n : b.document().nodes) ids.push_back(n.id);
    return ids;
}

}  // namespace

// An operation that cannot change anything, such as one without a selection or a nudge of a locked
// card, must not add an undo step that appears to do nothing.
TEST(BoardStylingTest, EachOperationIsOneStepOrNothing) {
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> run;
        std::function<void(const BoardModel&)> check;
        bool edits;
    } cases[] = {
        {"nudge",
         [](BoardModel& b) {
             // Card a starts at (10, 10), so the offsets give 10 + 28 = 38 and 10 - 5 = 5.
             b.select_node("a");
             b.move_selected_nudge(28, -5);
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.find_node("a")->x, 38.0f);
             EXPECT_EQ(b.find_node("a")->y, 5.0f);
         },
         true},
        {"nudge snapped",
         [](BoardModel& b) {
             // With snapping on, the sum is rounded and not just the offset: 10 + 28 = 38 lies
             // nearer to 28 than to 56.
             b.set_snap_to_grid(true);
             b.select_node("a");
             b.move_selected_nudge(28, 0);
         },
         [](const BoardModel& b) { EXPECT_EQ(b.find_node("a")->x, 28.0f); }, true},
        {"nudge locked",
         [](BoardModel& b) {
             b.select_node("l");
             b.move_selected_nudge(28, 0);
         },
         [](const BoardModel&) {}, false},
        {"resize within limits",
         [](BoardModel& b) {
             // The arguments are differences, clamped after adding: 200 - 300 = -100 is raised to
             // the minimum width 160, and 100 + 1000 = 1100 is cut to the maximum height 480.
             b.select_node("a");
             b.resize_selected(-300, 1000);
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.find_node("a")->width, 160.0f);
             EXPECT_EQ(b.find_node("a")->height, 480.0f);
         },
         true},
        {"resize group",
         [](BoardModel& b) {
             // Groups have larger upper limits than cards: 900 + 300 = 1200 is cut to 960, and 700
             // + 300 = 1000 is cut to 720.
             b.select_node("g");
             b.resize_selected(300, 300);
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.find_node("g")->width, 960.0f);
             EXPECT_EQ(b.find_node("g")->height, 720.0f);
         },
         true},
        {"lock all when one is unlocked",
         [](BoardModel& b) {
             // A mixed selection is locked as a whole. Flipping each card on its own would unlock
             // l here.
             b.select_node("a");
             b.toggle_node_selection("l");
             b.toggle_lock_selected();
         },
         [](const BoardModel& b) {
             EXPECT_TRUE(b.find_node("a")->locked);
             EXPECT_TRUE(b.find_node("l")->locked);
         },
         true},
        {"unlock when all are locked",
         [](BoardModel& b) {
             // Locking stops a card from being nudged, but the lock toggle must still reach it, or
             // it could never be unlocked.
             b.select_node("l");
             b.toggle_lock_selected();
         },
         [](const BoardModel& b) { EXPECT_FALSE(b.find_node("l")->locked); }, true},
        {"colour cleared",
         [](BoardModel& b) {
             // An empty optional removes the colour, which is different from setting another
             // palette code.
             b.select_node("a");
             b.set_selected_node_color({});
         },
         [](const BoardModel& b) { EXPECT_FALSE(b.find_node("a")->color); }, true},
        {"colour without selection", [](BoardModel& b) { b.set_selected_node_color("3"); },
         [](const BoardModel&) {}, false},
        {"to front",
         [](BoardModel& b) {
             b.select_node("a");
             b.move_selected_layer(LayerMove::ToFront);
         },
         [](const BoardModel& b) {
             EXPECT_EQ(order(b), (std::vector<std::string>{"b", "g", "l", "a"}));
         },
         true},
        {"forward",
         [](BoardModel& b) {
             // Forward moves the card past one neighbour, here b, while ToFront above goes past
             // all of them.
             b.select_node("a");
             b.move_selected_layer(LayerMove::Forward);
         },
         [](const BoardModel& b) {
             EXPECT_EQ(order(b), (std::vector<std::string>{"b", "a", "g", "l"}));
         },
         true},
        {"backward at the back",
         [](BoardModel& b) {
             // Card a is already first, so the order cannot change and no undo entry is expected.
             b.select_node("a");
             b.move_selected_layer(LayerMove::Backward);
         },
         [](const BoardModel&) {}, false},
        {"to back",
         [](BoardModel& b) {
             // Card l is locked and still changes layer, so the lock does not cover stacking
             // order.
             b.select_node("l");
             b.move_selected_layer(LayerMove::ToBack);
         },
         [](const BoardModel& b) {
             EXPECT_EQ(order(b), (std::vector<std::string>{"l", "a", "b", "g"}));
         },
         true},
        {"arrow",
         [](BoardModel& b) {
             b.select_edge("e", false);
             b.set_selected_edge_arrow("both");
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.document().edges[0].arrow, std::optional<std::string>("both"));
         },
         true},
        {"dashed",
         [](BoardModel& b) {
             b.select_edge("e", false);
             b.toggle_selected_edge_dashed();
         },
         [](const BoardModel& b) { EXPECT_TRUE(b.document().edges[0].dashed); }, true},
        {"routing",
         [](BoardModel& b) {
             // The edge has no routing in kBoard, and the first toggle from that state must give
             // "orthogonal".
             b.select_edge("e", false);
             b.toggle_selected_edge_routing();
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.document().edges[0].routing, std::optional<std::string>("orthogonal"));
         },
         true},
        {"edge colour",
         [](BoardModel& b) {
             b.select_edge("e", false);
             b.set_selected_edge_color("4");
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.document().edges[0].color, std::optional<std::string>("4"));
         },
         true},
        {"label first line trimmed",
         [](BoardModel& b) {
             // Only the text before the line break counts, and the spaces around it are trimmed,
             // so "  uses \r\nmore" is stored as "uses".
             b.select_edge("e", false);
             b.apply_selected_edge_label("  uses \r\nmore");
         },
         [](const BoardModel& b) {
             EXPECT_EQ(b.document().edges[0].label, std::optional<std::string>("uses"));
         },
         true},
        {"blank label clears",
         [](BoardModel& b) {
             // Text that is blank after trimming removes the label "x" and does not store an empty
             // string.
             b.select_edge("e", false);
             b.apply_selected_edge_label("   ");
         },
         [](const BoardModel& b) { EXPECT_FALSE(b.document().edges[0].label); }, true},
        {"no edge selected", [](BoardModel& b) { b.toggle_selected_edge_dashed(); },
         [](const BoardModel&) {}, false},
    };
    for (const auto& c : cases) {
        BoardModel board = loaded();
        CanvasDocument before = board.document();
        c.run(board);
        BoardOutbox out = board.take_outbox();
        int changed = 0;
        for (const auto& e : out.events)
            changed += std::holds_alternative<CanvasBoardEvent::Changed>(e);
        EXPECT_EQ(changed, c.edits ? 1 : 0) << c.name;
        EXPECT_EQ(board.undo_stack().size(), c.edits ? 1u : 0u) << c.name;
        // The check runs before the undo below, which takes the operation back. Rows without an
        // edit have an empty check, since comparing the whole document covers them.
        c.check(board);
        if (!c.edits) {
            EXPECT_EQ(board.document(), before) << c.name;
            continue;
        }
        board.undo();
        EXPECT_EQ(board.document(), before) << c.name << " undo";
    }
}

// The choices run from no label through three fixed ones and back to none. The input is trimmed
// first, so " " counts as no label, and a label outside the list goes to none.
TEST(BoardStylingTest, LabelCycle) {
    struct Case {
        std::optional<std::string> in;
        bool chinese;
        std::optional<std::string> out;
    } cases[] = {{std::nullopt, true, "关联"},
                 {" ", true, "关联"},
                 {"关联", true, "依赖"},
                 {" 依赖 ", true, "输出"},
                 {"输出", true, std::nullopt},
                 {"other", true, std::nullopt},
                 {std::nullopt, false, "Related"},
                 {"Related", false, "Depends on"},
                 {"Depends on", false, "Output"},
                 {"Output", false, std::nullopt},
                 // A quick label of the other language steps on in the one asked for.
                 {"关联", false, "Depends on"},
                 {"Depends on", true, "输出"},
                 {"other", false, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(next_edge_label_cycle(c.in, c.chinese), c.out)
            << c.in.value_or("-") << " " << c.chinese;
    }
}
}  // namespace board_styling_test
