/*
 * Pins the exact card positions produced by the alignment, grid and flow layouts, first on plain
 * card lists and then through BoardModel. Short specs are expanded into cards and connectors, a
 * layout changes the cards in place, and the result is reduced to a map from id to position.
 * Because that map holds the whole board, a comparison also proves that cards which must stay put
 * did not move. The BoardModel tests drain the outbox before the operation, so the events counted
 * afterwards belong to it, and then undo to get the earlier document back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/canvas_layout.hpp"

namespace canvas_layout_test {

using namespace ombrix::canvas;

namespace {

using Spots = std::map<std::string, std::pair<float, float>>;

// The defaults let a case give just id and position. Height is not part of the spec: cards_of
// makes all cards 50 high.
struct CardSpec {
    const char* id;
    float x;
    float y;
    float width = 100.0f;
    bool locked = false;
    const char* type = "text";
};

// Keeps the order of the specs, which matters because cards at equal positions are laid out in
// list order.
CowList<CanvasNode> cards_of(const std::vector<CardSpec>& specs) {
    CowList<CanvasNode> cards;
    for (const CardSpec& s : specs) {
        cards.push_back({.id = s.id,
                         .type = s.type,
                         .x = s.x,
                         .y = s.y,
                         .width = s.width,
                         .height = 50.0f,
                         .locked = s.locked});
    }
    return cards;
}

// Connector ids are the running numbers "0", "1" and so on. The ends are not checked against any
// card list, so a case can name a card that does not exist.
CowList<CanvasEdge> links_of(const std::vector<std::pair<const char*, const char*>>& pairs) {
    CowList<CanvasEdge> edges;
    int n = 0;
    for (auto [from, to] : pairs) {
        edges.push_back({.id = std::to_string(n++), .from_node = from, .to_node = to});
    }
    return edges;
}

// Keyed by id, so the ids within a case must be unique or one card would hide another. Positions
// are compared as exact floats, and the order of the cards is lost.
Spots spots(const CowList<CanvasNode>& cards) {
    Spots out;
    for (const CanvasNode& c : cards) out[c.id] = {c.x, c.y};
    return out;
}

}  // namespace

// The locked card counts towards the target but is not moved, while the group does neither. Left
// therefore lines up on x 10, taken from "l", and not on 100 or on the group's -500. For CenterX
// the mean of 230 puts "a" at 230 - 50 = 180 and "b" at 230 - 100 = 130. In the grid "l" takes up
// no slot, so "a" and "b" get the first two.
TEST(CanvasLayoutTest, WholeBoardAlignment) {
    // "g" is a group, "l" a locked card at the far left.
    std::vector<CardSpec> board{{"a", 100, 40, 100},
                                {"g", -500, -500, 900, false, "group"},
                                {"l", 10, 90, 60, true},
                                {"b", 400, 20, 200}};
    struct Case {
        AlignMode mode;
        Spots expected;
    } cases[] = {
        {AlignMode::Left, {{"a", {10, 40}}, {"g", {-500, -500}}, {"l", {10, 90}}, {"b", {10, 20}}}},
        {AlignMode::Top,
         {{"a", {100, 20}}, {"g", {-500, -500}}, {"l", {10, 90}}, {"b", {400, 20}}}},
        // Centres 150, 40 and 500: mean 230.
        {AlignMode::CenterX,
         {{"a", {180, 40}}, {"g", {-500, -500}}, {"l", {10, 90}}, {"b", {130, 20}}}},
        // Two movable cards: nothing to spread.
        {AlignMode::DistributeX,
         {{"a", {100, 40}}, {"g", {-500, -500}}, {"l", {10, 90}}, {"b", {400, 20}}}},
        {AlignMode::Grid,
         {{"a", {56, 56}}, {"g", {-500, -500}}, {"l", {10, 90}}, {"b", {336, 56}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Built anew for each mode, since the alignment changes the list in place.
        auto cards = cards_of(board);
        align_canvas_nodes(cards, c.mode);
        EXPECT_EQ(spots(cards), c.expected);
    }
}

TEST(CanvasLayoutTest, DistributeKeepsAtLeast260Apart) {
    // The step is the span divided by the number of gaps, but at least 260. For 0, 10, 20 that
    // would be 10, so 260 is used and the row grows past its old right end. For 0, 500, 1500 it is
    // 1500 / 2 = 750, and both outer cards stay where they are.
    struct Case {
        std::vector<float> xs;
        std::vector<float> expected;
    } cases[] = {
        {{0, 10, 20}, {0, 260, 520}},
        {{0, 500, 1500}, {0, 750, 1500}},
        {{1500, 0, 500}, {1500, 0, 750}},  // sorted by x, written back per card
    };
    for (const Case& c : cases) {
        std::vector<CardSpec> specs;
        // Three names, so a case can have at most three x values.
        const char* names[] = {"p", "q", "r"};
        for (std::size_t i = 0; i < c.xs.size(); ++i) specs.push_back({names[i], c.xs[i], 0});
        auto cards = cards_of(specs);
        align_canvas_nodes(cards, AlignMode::DistributeX);
        std::vector<float> got;
        // Read in list order, not by x, which is how the third case shows that each card got its
        // own new place.
        for (const auto& card : cards) got.push_back(card.x);
        EXPECT_EQ(got, c.expected);
    }
}

// Unlike the whole-board alignment, a selection includes its groups: "g" moves from 50 to 20. The
// edge of 20 comes from the locked card "l". Card "o" lies further left at 0 but is not selected,
// so it has no influence.
TEST(CanvasLayoutTest, SelectionAlignmentCountsGroupsAndLockedCards) {
    std::vector<CardSpec> board{{"a", 100, 40},
                                {"g", 50, 300, 200, false, "group"},
                                {"l", 20, 90, 100, true},
                                {"b", 400, 20},
                                {"o", 0, 0}};
    auto cards = cards_of(board);
    align_selected_canvas_nodes(cards, {"a", "g", "l"}, AlignMode::Left);
    EXPECT_EQ(
        spots(cards),
        (Spots{
            {"a", {20, 40}}, {"g", {20, 300}}, {"l", {20, 90}}, {"b", {400, 20}}, {"o", {0, 0}}}));
    // A single selected card has nothing to line up with, so the call leaves the board as it was.
    auto single = cards_of(board);
    align_selected_canvas_nodes(single, {"a"}, AlignMode::Left);
    EXPECT_EQ(spots(single), spots(cards_of(board)));
    // Grid has no effect on a selection, even one with two movable cards.
    auto grid = cards_of(board);
    align_selected_canvas_nodes(grid, {"a", "b"}, AlignMode::Grid);
    EXPECT_EQ(spots(grid), spots(cards_of(board)));
}

TEST(CanvasLayoutTest, GridOfSevenCards) {
    // All cards start at the same point, so the slots follow list order. There are three columns,
    // 280 apart, and rows 180 apart, starting at 56. Card "7" has index 6, which is column 0 and
    // row 2, giving y = 56 + 2 * 180 = 416.
    auto cards = cards_of({{"1", 0, 0},
                           {"2", 0, 0},
                           {"3", 0, 0},
                           {"4", 0, 0},
                           {"5", 0, 0},
                           {"6", 0, 0},
                           {"7", 0, 0}});
    align_canvas_nodes(cards, AlignMode::Grid);
    EXPECT_EQ(spots(cards), (Spots{{"1", {56, 56}},
                                   {"2", {336, 56}},
                                   {"3", {616, 56}},
                                   {"4", {56, 236}},
                                   {"5", {336, 236}},
                                   {"6", {616, 236}},
                                   {"7", {56, 416}}}));
}

// A card's column is the length of the longest connector path leading to it. With these cards,
// columns are 308 apart and rows 168 apart, starting at 56. In "longest path wins", "c" is
// reachable from "a" directly and through "b", so it goes to column 2 at 56 + 2 * 308 = 672. A
// cycle has no card without an incoming connector, so the first card in the list serves as the
// start. Connectors from groups, locked cards, missing cards or a card to itself do not push their
// target to a later column.
TEST(CanvasLayoutTest, FlowLayoutColumnsByLongestPath) {
    struct Case {
        const char* name;
        std::vector<CardSpec> cards;
        std::vector<std::pair<const char*, const char*>> links;
        Spots expected;
    } cases[] = {
        {"chain",
         {{"a", 9, 9}, {"b", 9, 9}, {"c", 9, 9}},
         {{"a", "b"}, {"b", "c"}},
         {{"a", {56, 56}}, {"b", {364, 56}}, {"c", {672, 56}}}},
        {"longest path wins",
         {{"a", 9, 9}, {"b", 9, 9}, {"c", 9, 9}},
         {{"a", "c"}, {"a", "b"}, {"b", "c"}},
         {{"a", {56, 56}}, {"b", {364, 56}}, {"c", {672, 56}}}},
        {"pure cycle starts at the first card",
         {{"a", 9, 9}, {"b", 9, 9}, {"c", 9, 9}},
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"a", {56, 56}}, {"b", {364, 56}}, {"c", {672, 56}}}},
        {"no connectors stack in column 0",
         {{"a", 9, 9}, {"b", 9, 9}, {"c", 9, 9}},
         {},
         {{"a", {56, 56}}, {"b", {56, 224}}, {"c", {56, 392}}}},
        {"groups, locked cards and loops are ignored",
         {{"g", 1, 1, 100, false, "group"}, {"a", 9, 9}, {"l", 5, 5, 100, true}, {"b", 9, 9}},
         {{"g", "a"}, {"l", "b"}, {"a", "a"}, {"missing", "b"}},
         {{"g", {1, 1}}, {"a", {56, 56}}, {"l", {5, 5}}, {"b", {56, 224}}}},
        {"two roots share column 0, a diamond closes in column 2",
         {{"r", 9, 9}, {"s", 9, 9}, {"m", 9, 9}, {"n", 9, 9}, {"z", 9, 9}},
         {{"r", "m"}, {"s", "n"}, {"m", "z"}, {"n", "z"}},
         {{"r", {56, 56}},
          {"s", {56, 224}},
          {"m", {364, 56}},
          {"n", {364, 224}},
          {"z", {672, 56}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cards = cards_of(c.cards);
        // Taken before the call so that the widths can be compared: the layout may move cards but
        // not resize them.
        auto before = cards;
        auto links = links_of(c.links);
        auto_flow_layout(cards, links);
        EXPECT_EQ(spots(cards), c.expected);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].width, before[i].width);
        }
    }
}

TEST(CanvasLayoutTest, BoardAlignmentOperationsAreOneStep) {
    // The y values fall from left to right, so a card moved along the wrong axis would show up in
    // the expected positions.
    const char* text = R"({"nodes": [
        {"id": "a", "type": "text", "x": 100, "y": 40, "width": 100, "height": 50},
        {"id": "b", "type": "text", "x": 400, "y": 20, "width": 100, "height": 50},
        {"id": "c", "type": "text", "x": 700, "y": 0, "width": 100, "height": 50}],
      "edges": [{"id": "e", "fromNode": "a", "toNode": "b"}]})";
    // With fewer than two cards selected, apply_align works on the whole board, so selecting just
    // "b" still aligns all three at x 100. With "b" and "c" selected the edge is 400 and "a"
    // stays. In the flow case "c" has no connector, so it lands in column 0 below "a".
    struct Case {
        const char* name;
        std::function<void(BoardModel&)> run;
        Spots expected;
    } cases[] = {
        {"left with one selected moves the board",
         [](BoardModel& b) {
             b.select_node("b");
             b.apply_align(AlignMode::Left);
         },
         {{"a", {100, 40}}, {"b", {100, 20}}, {"c", {100, 0}}}},
        {"left with two selected moves those",
         [](BoardModel& b) {
             b.select_node("b");
             b.toggle_node_selection("c");
             b.apply_align(AlignMode::Left);
         },
         {{"a", {100, 40}}, {"b", {400, 20}}, {"c", {400, 0}}}},
        {"distribute with nothing to move still takes a step",
         [](BoardModel& b) {
             b.select_node("a");
             b.toggle_node_selection("b");
             b.apply_align(AlignMode::DistributeX);
         },
         {{"a", {100, 40}}, {"b", {400, 20}}, {"c", {700, 0}}}},
        {"grid",
         [](BoardModel& b) { b.apply_grid_layout(); },
         {{"a", {56, 56}}, {"b", {336, 56}}, {"c", {616, 56}}}},
        {"flow",
         [](BoardModel& b) { b.apply_flow_layout(); },
         {{"a", {56, 56}}, {"b", {364, 56}}, {"c", {56, 224}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel board({.id_seed = 3});
        board.load_json(text);
        // A pan other than zero is needed for the grid case, which checks that the view goes back
        // to the origin.
        board.set_view({40, 40}, 1.0f);
        (void)board.take_outbox();
        CanvasDocument before = board.document();
        c.run(board);
        auto out = board.take_outbox();
        EXPECT_EQ(spots(board.document().nodes), c.expected);
        // Loading, setting the view and selecting must not add undo steps of their own, or this
        // count would be higher. The distribute case expects the step even though no card moved.
        EXPECT_EQ(board.undo_stack().size(), 1u);
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<CanvasBoardEvent::Changed>(out.events[0]));
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(c.name) == "grid") {
            EXPECT_EQ(board.pan(), (Point{0, 0}));
        }
        board.undo();
        // Compares the whole document, so undo has to restore more than the positions checked
        // above.
        EXPECT_EQ(board.document(), before);
    }
}

TEST(CanvasLayoutTest, TemplateReplacesTheBoardAndClearsTheSelection) {
    BoardModel board({.id_seed = 3});
    board.load_json(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":9,"height":9}]})");
    CanvasDocument before = board.document();
    // The selection and the press on a port come before the template, so the checks below show
    // that neither survives it.
    board.select_node("a");
    board.on_port_mouse_down("a", {0, 0});
    (void)board.take_outbox();
    board.apply_template(1);
    EXPECT_EQ(board.document(), CanvasDocument::from_preset(1));
    EXPECT_TRUE(board.selected_node_ids().empty());
    EXPECT_EQ(board.primary_node_id(), std::nullopt);
    EXPECT_EQ(board.connect_source_id(), std::nullopt);
    // The outbox was drained before the template was applied, so replacing the board accounts for
    // this one event.
    EXPECT_EQ(board.take_outbox().events.size(), 1u);
    board.undo();
    EXPECT_EQ(board.document(), before);
}
}  // namespace canvas_layout_test
