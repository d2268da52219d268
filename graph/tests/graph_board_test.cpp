/*
 * Exercises a graph board that lays notes out with a force simulation and shows them through pan,
 * zoom and filters. The early tests build small boards by hand, while the sync and settle tests
 * fill a GraphTopology and let the board follow it. Node lists, views and the simulation share one
 * index order, so an index from a view can be looked up in simulation.nodes(). Hit tests and drags
 * need viewport_bounds, which stands for the painted area, to be set first. Steps are queued
 * rather than run at once: settle_now() runs them in place, while jobs are taken, run and
 * finished, and a job is refused once the node set it was made from is out of date.
 */
#include "ombrix/graph/graph_board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace graph_board_test {

using namespace ombrix::graph;

namespace {

using Names = std::set<std::string>;

// Copies into an ordered set so that results compare directly with a Names literal and a failed
// check prints the names in a steady order.
Names as_set(const std::unordered_set<std::string>& names) {
    return {names.begin(), names.end()};
}

// A board over a small graph without running the topology sync: nodes and
// edges given directly, simulation rebuilt, no steps.
GraphBoard board_of(std::vector<GraphBoardNode> nodes, BoardEdges edges, std::string focus = "") {
    GraphBoard board;
    board.nodes = std::move(nodes);
    board.edges = std::move(edges);
    board.focus_note = std::move(focus);
    // Must follow the assignments above, because the simulation is built from the nodes and edges
    // the board holds at this moment.
    board.rebuild_simulation();
    return board;
}

GraphBoardNode note(std::string name, std::vector<std::string> tags = {}) {
    return {.name = std::move(name), .ghost = false, .tags = std::move(tags)};
}
GraphBoardNode ghost(std::string name) {
    return {.name = std::move(name), .ghost = true};
}

// Makes a fresh view on each call, so changes to the filters show at once. The view gives indexes
// into simulation.nodes(), which are turned back into names here.
Names visible_names(const GraphBoard& board) {
    Names out;
    GraphBoardView view = board.view();
    for (uint32_t i : view.visible_nodes) out.insert(board.simulation.nodes()[i].id);
    return out;
}

void place(GraphBoard& board, const std::string& name, float x, float y) {
    // A failed ASSERT leaves only this helper, not the calling test, which would carry on with the
    // node unplaced. The macro also needs a function that returns void.
    GraphNode2D* node = board.simulation.node(name);
    ASSERT_NE(node, nullptr);
    node->x = x;
    node->y = y;
    // The coordinates were written straight into the simulation, so the board has to be told that
    // its layout is no longer the one it knew.
    board.layout_changed();
}

// The centre is (100 + 800/2, 50 + 600/2) = (500, 350), which is where the world origin lands when
// the pan is zero. The offset corner makes a forgotten x or y show up in the results.
constexpr BoardRect kArea{.x = 100, .y = 50, .width = 800, .height = 600};

}  // namespace

// ---- build_graph_inputs ----

TEST(GraphBoardInputsTest, TagNodesAndEdges) {
    struct Case {
        const char* what;
        std::vector<GraphBoardNode> nodes;
        TagNodes tags;
        std::vector<std::pair<std::string, bool>> expect_nodes;
        BoardEdges expect_edges;
        Names expect_tags;
    };
    // Edges follow the notes and their tags as written, while tag nodes are sorted: for A with
    // "project" and "#alpha" the edge to #project comes first, yet the node #alpha does. U+3000 is
    // the ideographic space, so trimming has to know more than ASCII blanks.
    const std::vector<Case> cases = {
        {"tags hidden: the graph unchanged",
         {note("A", {"x"}), ghost("G")},
         TagNodes::Hidden,
         {{"A", false}, {"G", true}},
         {{"A", "G"}},
         {}},
        {"a bare tag gets '#', a written '#' stays, tag nodes come last in byte order",
         {note("A", {"project", "#alpha"}), note("B", {"project"})},
         TagNodes::Shown,
         {{"A", false}, {"B", false}, {"#alpha", false}, {"#project", false}},
         {{"A", "G"}, {"A", "#project"}, {"A", "#alpha"}, {"B", "#project"}},
         {"#alpha", "#project"}},
        {"trimmed; empty and white-space tags skipped; ghosts carry none",
         {note("A", {"  ok\t", "", " \u3000 "}), {.name = "G", .ghost = true, .tags = {"ghosty"}}},
         TagNodes::Shown,
         {{"A", false}, {"G", true}, {"#ok", false}},
         {{"A", "G"}, {"A", "#ok"}},
         {"#ok"}},
        {"a tag named like an existing node adds nothing",
         {note("#idea"), note("A", {"idea", "other"})},
         TagNodes::Shown,
         {{"#idea", false}, {"A", false}, {"#other", false}},
         {{"A", "G"}, {"A", "#other"}},
         {"#other"}},
        {"a tag written twice links twice",
         {note("A", {"t", "#t"})},
         TagNodes::Shown,
         {{"A", false}, {"#t", false}},
         {{"A", "G"}, {"A", "#t"}, {"A", "#t"}},
         {"#t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same edge A to G goes into each case, even where no node G is listed. It comes out
        // first and unchanged, so edges are not filtered against the node list here.
        GraphInputs inputs = build_graph_inputs(c.nodes, {{"A", "G"}}, c.tags);
        EXPECT_EQ(inputs.nodes, c.expect_nodes);
        EXPECT_EQ(inputs.edges, c.expect_edges);
        // The set holds only names made from tags. When "idea" meets a note already called
        // "#idea", that name stays out of the set, so the node goes on counting as a note.
        EXPECT_EQ(inputs.tag_nodes, c.expect_tags);
    }
}

// ---- local neighbourhoods ----

TEST(GraphBoardLocalTest, NeighbourhoodAtEachDepth) {
    // A -> B -> C -> D, E -> A (edges count both ways), F alone.
    const BoardEdges edges = {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"E", "A"}};
    struct Case {
        std::string centre;
        unsigned depth;
        Names expect;
    };
    // Depth is held to the range 1 to 2. Depth 0 gives the same set as 1, and depth 7 the same as
    // 2: D is three links from A and would appear if 7 were taken as written. A centre without
    // links is its own neighbourhood, and an empty centre has none.
    const std::vector<Case> cases = {
        {"A", 0, {"A", "B", "E"}},
        {"A", 1, {"A", "B", "E"}},
        {"A", 2, {"A", "B", "C", "E"}},
        {"A", 7, {"A", "B", "C", "E"}},
        {"C", 2, {"A", "B", "C", "D"}},
        {"F", 2, {"F"}},
        {"", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre + " depth " + std::to_string(c.depth));
        EXPECT_EQ(as_set(compute_local_neighborhood(c.centre, edges, c.depth)), c.expect);
    }

    // The board's local view shows the same sets.
    GraphBoard board =
        board_of({note("A"), note("B"), note("C"), note("D"), note("E"), note("F")}, edges, "A");
    // Set as a plain field rather than through press_control(), so only the filter is at work and
    // the view is not fitted.
    board.local_mode = true;
    for (unsigned depth : {1u, 2u}) {
        board.local_depth = depth;
        EXPECT_EQ(visible_names(board), as_set(compute_local_neighborhood("A", edges, depth)));
    }
    // An empty centre gives an empty neighbourhood, which would blank the board, so without a
    // focus the local filter is passed over.
    board.focus_note.clear();
    EXPECT_EQ(visible_names(board).size(), 6u) << "no focus: local mode shows every node";
}

// ---- view filters ----

TEST(GraphBoardViewTest, GhostsOrphansAndCounts) {
    // A -> B, A -> Ghost, C -> Ghost only, D alone (the focus), E alone.
    GraphBoard board =
        board_of({note("A"), note("B"), note("C"), note("D"), note("E"), ghost("Ghost")},
                 {{"A", "B"}, {"A", "Ghost"}, {"C", "Ghost"}}, "D");
    GraphBoardView all = board.view();
    EXPECT_EQ(all.visible_nodes.size(), 6u);
    EXPECT_EQ(all.visible_edge_count, 3u);

    board.press_control(BoardControl::Ghosts);
    GraphBoardView no_ghosts = board.view();
    EXPECT_EQ(visible_names(board), (Names{"A", "B", "C", "D", "E"}));
    // Hiding the ghost takes both edges that end at it, A to Ghost and C to Ghost, and leaves only
    // A to B.
    EXPECT_EQ(no_ghosts.visible_edge_count, 1u);

    // Pressed while ghosts are still hidden, so this checks the two filters together.
    board.press_control(BoardControl::Orphans);
    // C is linked only to the hidden ghost and still counts as connected; D
    // is the focus and stays; E goes.
    EXPECT_EQ(visible_names(board), (Names{"A", "B", "C", "D"}));

    // Switching filters never touches the layout.
    EXPECT_EQ(board.simulation.nodes().size(), 6u);
}

TEST(GraphBoardViewTest, HighlightFollowsHoverElseFocus) {
    GraphBoard board = board_of({note("A"), note("B"), note("C"), note("D")},
                                {{"A", "B"}, {"C", "A"}, {"C", "D"}}, "A");
    // The highlighted list holds one flag per node in simulation order, so the position of a flag
    // names its node. A new view is made on each call to pick up the latest hover.
    auto highlighted = [&] {
        Names out;
        GraphBoardView view = board.view();
        for (size_t i = 0; i < view.highlighted.size(); ++i)
            if (view.highlighted[i]) out.insert(board.simulation.nodes()[i].id);
        return out;
    };
    // The highlight is the centre and its direct neighbours, with links followed both ways: C
    // links to A and is included, while D is two links away and is not.
    EXPECT_EQ(highlighted(), (Names{"A", "B", "C"}));
    board.enter_node("D");
    EXPECT_EQ(highlighted(), (Names{"C", "D"}));
    board.leave_node("B");  // not the hovered node: nothing changes
    EXPECT_EQ(highlighted(), (Names{"C", "D"}));
    // Only leaving the node that is hovered clears the hover, after which the highlight falls back
    // to the focus. A late leave from another node must not undo a newer enter.
    board.leave_node("D");
    EXPECT_EQ(highlighted(), (Names{"A", "B", "C"}));
}

// ---- coordinates ----

TEST(GraphBoardCoordinatesTest, WorldToScreenAndBack) {
    struct Case {
        BoardPoint pan;
        float zoom;
        BoardPoint world;
        BoardPoint screen;
    };
    // Screen is the centre of the area plus pan plus world times zoom. For the third case x is 500
    // + 30 + 10 * 2 = 550 and y is 350 - 20 + 10 * 2 = 350. The pan is in screen pixels and is not
    // scaled by the zoom.
    const std::vector<Case> cases = {
        {{0, 0}, 1.0f, {0, 0}, {500, 350}},
        {{0, 0}, 1.0f, {-40, 25}, {460, 375}},
        {{30, -20}, 2.0f, {10, 10}, {550, 350}},
        {{-5, 7}, 0.5f, {-100, 200}, {445, 457}},
    };
    GraphBoard board;
    for (const Case& c : cases) {
        board.pan = c.pan;
        board.zoom = c.zoom;
        BoardPoint screen = board.world_to_screen(kArea, c.world);
        EXPECT_FLOAT_EQ(screen.x, c.screen.x);
        EXPECT_FLOAT_EQ(screen.y, c.screen.y);
        // Feeds the computed screen point back, so the two conversions must be inverses of each
        // other. The tolerance allows for float rounding, which grows when dividing by a small
        // zoom.
        BoardPoint back = board.screen_to_world(kArea, screen);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
    }
}

TEST(GraphBoardCoordinatesTest, ScreenRadiusIsClamped) {
    GraphBoard board;
    const std::vector<std::pair<float, float>> cases = {
        {0.35f, 6.0f}, {1.0f, 10.0f}, {2.8f, 22.0f}};
    for (auto [zoom, radius] : cases) {
        board.zoom = zoom;
        EXPECT_FLOAT_EQ(board.screen_radius(10.0f), radius);
    }
}

// ---- pointer input ----

TEST(GraphBoardInputTest, DeadZoneDecidesClickOrDrag) {
    struct Case {
        BoardPoint move_by;
        bool expect_click;
    };
    // The move (3, 3) is about 4.24 pixels long and still a click, while (3.5, 0) is a drag. The
    // dead zone is thus checked on each axis by itself, not by the length of the move.
    const std::vector<Case> cases = {
        {{0, 0}, true},  {{3, 3}, true},   {{-3, 0}, true},
        {{4, 0}, false}, {{0, -4}, false}, {{3.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.move_by.x) + "," + std::to_string(c.move_by.y));
        GraphBoard board = board_of({note("A"), note("B")}, {{"A", "B"}});
        // The press is resolved against the painted area, so the bounds must be in place before
        // press() can find A under the pointer.
        board.viewport_bounds = kArea;
        place(board, "A", 0, 0);
        const BoardPoint start = board.world_to_screen(kArea, {0, 0});
        // Grabbing a node changes nothing on screen yet, so no redraw is asked for; whether this
        // is a click or a drag is settled by the moves that follow.
        EXPECT_EQ(board.press(start), Redraw::None);
        EXPECT_EQ(board.dragging_node, "A");
        board.on_mouse_move({start.x + c.move_by.x, start.y + c.move_by.y});
        auto event = board.on_mouse_up();
        if (c.expect_click) {
            EXPECT_EQ(event, GraphBoardEvent(OpenNote{"A"}));
        } else {
            EXPECT_FALSE(event);
            // Dropped where released (the drag step ran with it pinned).
            const GraphNode2D* a = board.simulation.node("A");
            // At zoom 1 a pixel is one world unit, so a node that starts at the origin ends at the
            // move itself: (4, 0) puts A at x = 4.
            EXPECT_NEAR(a->x, c.move_by.x, 1e-4);
            EXPECT_NEAR(a->y, c.move_by.y, 1e-4);
            // The pin lasts only as long as the drag; a node left pinned would no longer follow
            // later steps.
            EXPECT_FALSE(a->pinned);
        }
        EXPECT_FALSE(board.dragging_node);
    }
}

TEST(GraphBoardInputTest, TagNodeClickSearchesTheTag) {
    GraphBoard board = board_of({note("A", {"project"})}, {});
    // A board filled by hand has its tag nodes as soon as the control is pressed. A board made
    // from a topology gets them only when its sync has run, as the settle tests show.
    board.press_control(BoardControl::TagNodes);
    ASSERT_TRUE(board.tag_nodes.contains("#project"));
    // Names the node directly and so skips the hit test, which is why no viewport bounds are
    // needed here.
    board.press_node("#project", {10, 10});
    EXPECT_EQ(board.on_mouse_up(), GraphBoardEvent(SearchTag{"#project"}));
}

TEST(GraphBoardInputTest, DragBeforeFirstPaintMovesNothingAndIsNoClick) {
    GraphBoard board = board_of({note("A")}, {});
    place(board, "A", 5, 5);
    board.press_node("A", {0, 0});
    // Without a painted area a pointer position can't be turned into a world position, so the node
    // stays put. The move of 10 pixels still leaves the dead zone and sets drag_moved, and that
    // keeps the release from opening the note.
    EXPECT_EQ(board.on_mouse_move({10, 0}), Redraw::None);
    EXPECT_TRUE(board.drag_moved);
    EXPECT_EQ(board.simulation.node("A")->x, 5.0f);
    EXPECT_FALSE(board.on_mouse_up());
}

TEST(GraphBoardInputTest, BackgroundDragPans) {
    GraphBoard board = board_of({note("A")}, {});
    board.viewport_bounds = kArea;
    board.pan = {10, 20};
    // Far from every node: the press lands on the background.
    EXPECT_EQ(board.press({890, 640}), Redraw::Requested);
    EXPECT_TRUE(board.panning);
    EXPECT_EQ(board.on_mouse_move({850, 600}), Redraw::Requested);
    // The pan moves by the pointer's travel in screen pixels: (850 - 890, 600 - 640) is (-40,
    // -40), and (10, 20) becomes (-30, -20).
    EXPECT_EQ(board.pan, (BoardPoint{-30, -20}));
    EXPECT_FALSE(board.on_mouse_up());
    EXPECT_FALSE(board.panning);
    // Once the button is up, a move must not be measured from the old press point, or the view
    // would jump.
    EXPECT_EQ(board.on_mouse_move({0, 0}), Redraw::None);
    EXPECT_EQ(board.pan, (BoardPoint{-30, -20}));
}

TEST(GraphBoardInputTest, ZoomIsClampedAndKeepsThePointAnchored) {
    struct Case {
        float delta;
        ScrollUnit unit;
        float expect;
    };
    // From zoom 1, a line of scroll changes the zoom by 0.08 and a pixel by 0.004, so 50 pixels
    // give 1.2. The two huge deltas show the limits, 2.8 and 0.35.
    const std::vector<Case> cases = {
        {1.0f, ScrollUnit::Lines, 1.08f},      {-1.0f, ScrollUnit::Lines, 0.92f},
        {50.0f, ScrollUnit::Pixels, 1.2f},     {1000.0f, ScrollUnit::Lines, 2.8f},
        {-1000.0f, ScrollUnit::Pixels, 0.35f},
    };
    for (const Case& c : cases) {
        GraphBoard board;
        board.scroll(c.delta, c.unit);
        EXPECT_FLOAT_EQ(board.zoom, c.expect);
        EXPECT_EQ(board.pan, (BoardPoint{})) << "without a pointer the pan stays";
    }

    GraphBoard board;
    board.viewport_bounds = kArea;
    board.pan = {12, -8};
    const BoardPoint pointer{700, 200};
    // Taken before the first scroll and compared after each one, so a drift that builds up over
    // several scrolls is caught too.
    const BoardPoint under = board.screen_to_world(kArea, pointer);
    // The steps add up on one board. The last one asks for far more than the limit allows, so the
    // pan has to be worked out from the clamped zoom, or the point under the pointer would slide
    // away.
    for (float delta : {3.0f, 3.0f, -10.0f, 400.0f}) {
        board.scroll(delta, ScrollUnit::Lines, pointer);
        const BoardPoint still = board.screen_to_world(kArea, pointer);
        EXPECT_NEAR(still.x, under.x, 1e-3);
        EXPECT_NEAR(still.y, under.y, 1e-3);
    }
    EXPECT_FLOAT_EQ(board.zoom, 2.8f);
}

TEST(GraphBoardInputTest, HoverFollowsThePointerAndTopmostNodeWins) {
    GraphBoard board = board_of({note("A"), note("B"), note("C")}, {});
    place(board, "A", 0, 0);
    place(board, "B", 4, 0);  // overlaps A, drawn after it
    place(board, "C", 200, 0);
    EXPECT_FALSE(board.node_at({500, 350}, board.view())) << "nothing painted yet";
    board.viewport_bounds = kArea;
    const BoardPoint a = board.world_to_screen(kArea, {0, 0});
    EXPECT_EQ(board.pointer_moved(a), Redraw::Requested);
    // The pointer is at the centre of A, but B is only 4 units away and covers that point. Later
    // nodes are drawn on top, so the later of two overlapping nodes is the one hit.
    EXPECT_EQ(board.hovered_node, "B");
    EXPECT_EQ(board.pointer_moved(board.world_to_screen(kArea, {200, 9})), Redraw::Requested);
    EXPECT_EQ(board.hovered_node, "C");
    // The pointer moves but stays on C. A redraw is asked for only when the hovered node changes,
    // which keeps plain pointer moves cheap.
    EXPECT_EQ(board.pointer_moved(board.world_to_screen(kArea, {200, 8})), Redraw::None);
    EXPECT_EQ(board.pointer_moved(board.world_to_screen(kArea, {100, 100})), Redraw::Requested);
    EXPECT_FALSE(board.hovered_node);
    // Hidden nodes are not hit: with B hidden, A is found under it.
    board.hide_orphans = true;
    // The board has no edges, so all three nodes are orphans; the focus is spared, and A, at index
    // 0, is the only one left to hit.
    board.focus_note = "A";
    EXPECT_EQ(board.node_at(a, board.view()), 0u);
}

// ---- control bar ----

TEST(GraphBoardControlsTest, ButtonsRunTheirStepBatches) {
    const std::vector<GraphBoardNode> nodes = {note("A", {"t"}), note("B"), note("C"), ghost("G")};
    const BoardEdges edges = {{"A", "B"}, {"B", "G"}};
    struct Case {
        BoardControl control;
        int steps;
        TagNodes tags_after;
    };
    const std::vector<Case> cases = {
        {BoardControl::Physics, 40, TagNodes::Hidden},
        {BoardControl::ResetView, 60, TagNodes::Hidden},
        {BoardControl::TagNodes, 60, TagNodes::Shown},
        {BoardControl::LocalMode, 0, TagNodes::Hidden},
        {BoardControl::LocalDepth, 0, TagNodes::Hidden},
        {BoardControl::Ghosts, 0, TagNodes::Hidden},
        {BoardControl::Orphans, 0, TagNodes::Hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        // A new board for each control, since flags and queued steps from one press would
        // otherwise spill into the next case.
        GraphBoard board = board_of(nodes, edges);
        board.zoom = 2.0f;
        board.pan = {5, 5};
        // The board was built without tags; a rebuild keeps the places of
        // the names that stay.
        ForceSimulation expect = ForceSimulation::for_board();
        GraphInputs before = build_graph_inputs(nodes, edges, TagNodes::Hidden);
        expect.sync_topology(before.nodes, before.edges);
        GraphInputs inputs = build_graph_inputs(nodes, edges, c.tags_after);
        expect.sync_topology(inputs.nodes, inputs.edges);
        for (int i = 0; i < c.steps; ++i) expect.step(kBatchStepDt);
        board.press_control(c.control);
        // The steps wait for the layout to settle; nothing moved yet.
        EXPECT_EQ(board.pending_steps(), c.steps);
        board.settle_now();
        EXPECT_EQ(board.simulation.nodes(), expect.nodes());
        if (c.control == BoardControl::ResetView) {
            EXPECT_EQ(board.zoom, 1.0f);
            EXPECT_EQ(board.pan, (BoardPoint{}));
        } else {
            // This holds for LocalMode too: the board has no painted area, so fitting the view to
            // the neighbourhood leaves the zoom alone.
            EXPECT_EQ(board.zoom, 2.0f);
        }
    }
}

TEST(GraphBoardControlsTest, FlagsFlipAndDepthAlternates) {
    GraphBoard board;
    board.press_control(BoardControl::LocalDepth);
    EXPECT_EQ(board.local_depth, 2u);
    board.press_control(BoardControl::LocalDepth);
    EXPECT_EQ(board.local_depth, 1u);
    // Zero is outside the two depths the button switches between. It is treated like 1, so the
    // next press gives 2.
    board.local_depth = 0;
    board.press_control(BoardControl::LocalDepth);
    EXPECT_EQ(board.local_depth, 2u);
    board.press_control(BoardControl::LocalMode);
    board.press_control(BoardControl::Ghosts);
    board.press_control(BoardControl::Orphans);
    EXPECT_TRUE(board.local_mode);
    EXPECT_FALSE(board.show_ghosts);
    EXPECT_TRUE(board.hide_orphans);
}

// Switching to the local graph fits the view to the neighbourhood: nodes
// far off in one corner of the global layout come into the painted area.
TEST(GraphBoardControlsTest, LocalGraphFitsTheViewToItsNodes) {
    GraphBoard board =
        board_of({note("A"), note("B"), note("C"), note("Far")}, {{"A", "B"}, {"A", "C"}}, "A");
    place(board, "A", 2000, 1500);
    place(board, "B", 2100, 1500);
    place(board, "C", 2000, 1620);
    // If this node counted, the layout would span 5100 units across, which even at zoom 0.35 is
    // 1785 pixels and far wider than the 800 of the area.
    place(board, "Far", -3000, -2000);
    // Has to come before the press, because the fit is worked out from the painted area.
    board.viewport_bounds = kArea;
    board.press_control(BoardControl::LocalMode);
    ASSERT_TRUE(board.local_mode);
    EXPECT_EQ(visible_names(board), (Names{"A", "B", "C"}));
    for (const std::string name : {"A", "B", "C"}) {
        const GraphNode2D* node = board.simulation.node(name);
        ASSERT_NE(node, nullptr);
        BoardPoint at = board.world_to_screen(kArea, {node->x, node->y});
        EXPECT_GT(at.x, kArea.x + 40) << name;
        EXPECT_LT(at.x, kArea.x + kArea.width - 40) << name;
        EXPECT_GT(at.y, kArea.y + 40) << name;
        EXPECT_LT(at.y, kArea.y + kArea.height - 40) << name;
    }
    // The neighbourhood is only 120 units tall and would still fit 600 pixels at zoom 5, so the
    // cap is what stops a small group from being blown up.
    EXPECT_LE(board.zoom, 1.5f);
    EXPECT_GE(board.zoom, kMinZoom);
    // Before the first paint nothing moves.
    GraphBoard unpainted = board_of({note("A")}, {}, "A");
    unpainted.zoom = 2.0f;
    unpainted.fit_to_view();
    EXPECT_EQ(unpainted.zoom, 2.0f);
    EXPECT_EQ(unpainted.pan, (BoardPoint{}));
}

// ---- sync ----

TEST(GraphBoardSyncTest, FollowsTheGraphAndKeepsTheLayoutWhenUnchanged) {
    GraphTopology topology;
    // A link to a name that has no note of its own makes a ghost, here "Missing". B is linked
    // before its note is added and ends up as an ordinary node.
    topology.update_markdown_note("A", "/v/A.md", {"x"}, "[[B]] [[Missing]]");
    topology.update_markdown_note("B", "/v/B.md", {}, "");
    GraphBoard board(topology, "A");
    EXPECT_EQ(board.focus_note, "A");
    ASSERT_EQ(board.nodes.size(), 3u);
    EXPECT_EQ(board.nodes[0], (GraphBoardNode{.name = "A", .ghost = false, .tags = {"x"}}));
    EXPECT_TRUE(board.nodes[2].ghost);
    EXPECT_EQ(board.edges, (BoardEdges{{"A", "B"}, {"A", "Missing"}}));

    // Opening another note over the same graph: only the focus moves.
    place(board, "A", 1, 2);
    board.sync_from_topology(topology, "B");
    EXPECT_EQ(board.focus_note, "B");
    EXPECT_EQ(board.simulation.node("A")->x, 1.0f);

    // A forced resync and a changed graph both rebuild and queue steps.
    board.settle_now();
    place(board, "A", 1, 2);
    board.sync_from_topology(topology, "B", Resync::Always);
    EXPECT_EQ(board.pending_steps(), kSyncSteps);
    board.settle_now();
    // The resync itself keeps places; it is the queued steps that move A off the spot it was put
    // on.
    EXPECT_NE(board.simulation.node("A")->x, 1.0f);
    topology.update_markdown_note("C", "/v/C.md", {}, "[[A]]");
    board.sync_from_topology(topology, "C");
    EXPECT_EQ(board.nodes.size(), 4u);
    EXPECT_EQ(board.simulation.nodes().size(), 4u);
}

// ---- settling in the background ----

namespace {

// Four linked notes, one ghost, and E, which has no links. The tags come to two distinct names, x
// and y, a number a later test relies on; y is shared by B and E.
GraphTopology small_world() {
    GraphTopology topology;
    topology.update_markdown_note("A", "/v/A.md", {"x"}, "[[B]] [[C]] [[Missing]]");
    topology.update_markdown_note("B", "/v/B.md", {"x", "y"}, "[[C]]");
    topology.update_markdown_note("C", "/v/C.md", {}, "[[D]]");
    topology.update_markdown_note("D", "/v/D.md", {}, "");
    topology.update_markdown_note("E", "/v/E.md", {"y"}, "");
    return topology;
}

// Takes, runs and finishes jobs until none is left; how many ran.
int settle_by_jobs(GraphBoard& board) {
    int jobs = 0;
    while (std::optional<LayoutJob> job = board.take_layout_job()) {
        // One job at a time.
        EXPECT_FALSE(board.take_layout_job());
        job->run();
        // Finishing hands the places back and frees the board to give out the next job. Without it
        // take_layout_job() would keep returning nothing and the loop would stop early.
        EXPECT_TRUE(board.finish_layout_job(*job));
        ++jobs;
    }
    return jobs;
}

// Gives positions in simulation order, so two results can be compared index by index as long as
// the node order is the same.
std::vector<std::pair<float, float>> places(const GraphBoard& board) {
    std::vector<std::pair<float, float>> out;
    for (const GraphNode2D& node : board.simulation.nodes()) out.emplace_back(node.x, node.y);
    return out;
}

}  // namespace

TEST(GraphBoardSettleTest, SyncQueuesStepsAndJobsSettleAsStepsInPlaceWould) {
    const GraphTopology topology = small_world();
    GraphBoard in_place(topology, "A");
    GraphBoard by_jobs(topology, "A");
    // The sync itself moves nothing: the nodes wait on their first rings.
    EXPECT_EQ(places(in_place), places(by_jobs));
    EXPECT_EQ(by_jobs.pending_steps(), kSyncSteps);
    EXPECT_TRUE(by_jobs.settling());
    const auto unsettled = places(by_jobs);

    in_place.settle_now();
    const uint64_t layout = by_jobs.layout_version();
    // The division rounds up, so a last job takes whatever is left over: with 45 steps and 10 per
    // job, (45 + 9) / 10 would give 5 jobs.
    EXPECT_EQ(settle_by_jobs(by_jobs), (kSyncSteps + kStepsPerJob - 1) / kStepsPerJob);
    EXPECT_FALSE(by_jobs.settling());
    EXPECT_GT(by_jobs.layout_version(), layout);
    EXPECT_NE(places(by_jobs), unsettled);
    // An exact match, floats included: cutting the steps into jobs and copying the layout back and
    // forth must not change the result.
    EXPECT_EQ(by_jobs.simulation.nodes(), in_place.simulation.nodes());
    // The node set and its names are the topology's.
    EXPECT_EQ(by_jobs.nodes.size(), topology.node_count());
    EXPECT_EQ(by_jobs.edges, topology.all_edges());
    EXPECT_EQ(by_jobs.simulation.edges(), topology.all_edges());
}

TEST(GraphBoardSettleTest, AHeldNodeKeepsItsPlaceAndAStaleJobIsDropped) {
    const GraphTopology topology = small_world();
    GraphBoard board(topology, "A");
    std::optional<LayoutJob> job = board.take_layout_job();
    ASSERT_TRUE(job);
    // A drag holds B while the job runs elsewhere.
    GraphNode2D* held = board.simulation.node("B");
    held->x = 500;
    held->y = -500;
    // The job works on its own copy, taken before this, and knows nothing of the drag. On
    // finishing, the board looks at its own pin and keeps the place of a pinned node.
    held->pinned = true;
    job->run();
    EXPECT_TRUE(board.finish_layout_job(*job));
    EXPECT_EQ(board.simulation.node("B")->x, 500.0f);
    EXPECT_EQ(board.simulation.node("B")->y, -500.0f);
    // The others take the job's places.
    const size_t c = *board.simulation.index_of("C");
    EXPECT_EQ(board.simulation.node("C")->x, job->layout.nodes()[c].x);
    EXPECT_EQ(board.simulation.node("C")->y, job->layout.nodes()[c].y);

    // The node set changes while a job is out: the job's result is not
    // taken, and the new set gets its own steps.
    std::optional<LayoutJob> stale = board.take_layout_job();
    ASSERT_TRUE(stale);
    board.press_control(BoardControl::TagNodes);
    // No layout job while the node set is being made again.
    EXPECT_TRUE(board.syncing());
    board.sync_now();
    // Recorded after the sync has landed, so the comparison further down shows that the refused
    // job wrote nothing at all.
    const auto before = places(board);
    stale->run();
    EXPECT_FALSE(board.finish_layout_job(*stale));
    EXPECT_EQ(places(board), before);
    // Refusing the stale job must also clear it as the one that is out, or the new node set would
    // never get its steps.
    EXPECT_TRUE(board.take_layout_job());
}

// A ghost no link names any more (its linking note changed, or the note
// was renamed away) is not shown: the board has what a graph read afresh
// has.
TEST(GraphBoardSettleTest, GhostsNoLinkNamesAreNotShown) {
    GraphTopology topology = small_world();
    // The note is replaced as a whole, and with it goes the only link to "Missing".
    topology.update_markdown_note("A", "/v/A.md", {"x"}, "[[B]] [[C]]");
    GraphBoard board;
    board.request_sync(topology, "A");
    board.sync_now();
    std::vector<std::string> names;
    for (const GraphBoardNode& node : board.nodes) names.push_back(node.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    // Named again, it is back.
    topology.update_markdown_note("E", "/v/E.md", {"y"}, "[[Missing]]");
    board.request_sync(topology, "A");
    board.sync_now();
    ASSERT_EQ(board.nodes.size(), 6u);
    // Searches by name, since where a returning ghost lands in the list is not something to rely
    // on.
    EXPECT_TRUE(std::ranges::any_of(board.nodes, [](const GraphBoardNode& node) {
        return node.name == "Missing" && node.ghost;
    }));
}

TEST(GraphBoardSettleTest, ASyncJobCopiesTheGraphAndTheNodesThatStayKeepTheirPlaces) {
    GraphTopology topology = small_world();
    GraphBoard board;
    board.request_sync(topology, "A");
    // The focus moves with the request itself; only the nodes and edges wait for the job.
    EXPECT_EQ(board.focus_note, "A");
    EXPECT_TRUE(board.simulation.nodes().empty()) << "nothing is copied before the job";
    std::optional<BoardSync> job = board.take_sync_job();
    ASSERT_TRUE(job);
    EXPECT_FALSE(board.take_sync_job()) << "one job at a time";
    EXPECT_FALSE(board.take_layout_job()) << "no steps over a node set about to go";
    job->run();
    ASSERT_TRUE(board.finish_sync_job(std::move(*job)));
    EXPECT_FALSE(board.syncing());
    EXPECT_EQ(board.edges, topology.all_edges());
    ASSERT_EQ(board.nodes.size(), topology.node_count());
    for (size_t i = 0; i < board.nodes.size(); ++i) {
        // Nodes are compared by index, so the copy must keep the order of the topology. A ghost is
        // simply a node that is not on disk.
        const NoteNode& node = topology.all_nodes()[i];
        EXPECT_EQ(board.nodes[i],
                  (GraphBoardNode{.name = node.name, .ghost = !node.on_disk, .tags = node.tags}));
    }
    EXPECT_EQ(board.pending_steps(), kSyncSteps);

    // The graph changes; a node is dragged while the job runs: the nodes
    // that stay keep where they are when the job lands.
    board.settle_now();
    topology.update_markdown_note("F", "/v/F.md", {}, "[[A]]");
    board.request_sync(topology, "A");
    std::optional<BoardSync> next = board.take_sync_job();
    ASSERT_TRUE(next);
    // The drag comes after the job was taken, so the job can't know of it. Finishing has to read
    // places from the board as it is now, or B would jump back.
    place(board, "B", 700, 800);
    const auto before = places(board);
    next->run();
    ASSERT_TRUE(board.finish_sync_job(std::move(*next)));
    EXPECT_EQ(board.simulation.node("B")->x, 700.0f);
    EXPECT_EQ(board.simulation.node("B")->y, 800.0f);
    EXPECT_TRUE(board.simulation.node("F"));
    // The nodes that stay keep their indexes and F is added after them, so the earlier places line
    // up with the front of the new list.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(places(board)[i], before[i]) << board.simulation.nodes()[i].id;

    // A newer request makes a job still out stale.
    topology.update_markdown_note("G", "/v/G.md", {}, "");
    board.request_sync(topology, "A");
    std::optional<BoardSync> stale = board.take_sync_job();
    ASSERT_TRUE(stale);
    topology.update_markdown_note("H", "/v/H.md", {}, "");
    // This second request is what makes the job out of date: it was made for a graph without H,
    // and landing it would show an old state.
    board.request_sync(topology, "A");
    stale->run();
    EXPECT_FALSE(board.finish_sync_job(std::move(*stale)));
    EXPECT_FALSE(board.simulation.node("G"));
    // Carries out the newest request, which the refused job left standing.
    board.sync_now();
    EXPECT_TRUE(board.simulation.node("H"));
}

TEST(GraphBoardSettleTest, OptionsKeepEveryPlace) {
    const GraphTopology topology = small_world();
    GraphBoard board(topology, "A");
    board.settle_now();
    const auto settled = places(board);
    // The presses add up on a single board. Physics has to be last, because its steps stay queued
    // and would be counted in the cases after it.
    struct Case {
        BoardControl control;
        int queued;
    } cases[] = {
        {BoardControl::LocalMode, 0},
        {BoardControl::LocalDepth, 0},
        {BoardControl::Ghosts, 0},
        {BoardControl::Orphans, 0},
        {BoardControl::Physics, kPhysicsSteps},
    };
    for (const Case& c : cases) {
        board.press_control(c.control);
        EXPECT_EQ(places(board), settled) << static_cast<int>(c.control);
        EXPECT_EQ(board.pending_steps(), c.queued) << static_cast<int>(c.control);
    }
    // Tag nodes join: the notes stay where they were, the tags get places
    // of their own, and following the same graph again starts nothing over.
    board = GraphBoard(topology, "A");
    board.settle_now();
    const auto notes = places(board);
    board.press_control(BoardControl::TagNodes);
    EXPECT_EQ(places(board), notes) << "the tag nodes come with the sync";
    board.sync_now();
    const auto with_tags = places(board);
    // The two extra places are the tag nodes for x and y. They come after the notes, so the old
    // places must match the front of the new list.
    ASSERT_EQ(with_tags.size(), notes.size() + 2);
    EXPECT_TRUE(std::equal(notes.begin(), notes.end(), with_tags.begin()));
    board.sync_from_topology(topology, "B");
    EXPECT_EQ(places(board), with_tags);
    // The count is still that of the tag sync: following an unchanged graph moves only the focus
    // and neither drops the queued steps nor adds any.
    EXPECT_EQ(board.pending_steps(), kTagSteps);
}

TEST(GraphBoardSettleTest, TheViewIsKeptUntilWhatItShowsChanges) {
    const GraphTopology topology = small_world();
    GraphBoard board(topology, "A");
    auto first = board.shared_view();
    // Moving nodes, panning and zooming leave the view as it is.
    board.settle_now();
    board.pan = {40, -10};
    board.zoom = 2.0f;
    // Compares the handles and not the contents, so it passes only if the very same view is given
    // back.
    EXPECT_EQ(board.shared_view(), first);

    // Each input of the view makes it again, equal to one made afresh.
    std::vector<std::function<void(GraphBoard&)>> changes = {
        [](GraphBoard& b) { b.focus_note = "C"; },
        [](GraphBoard& b) { b.hovered_node = "B"; },
        [](GraphBoard& b) { b.show_ghosts = false; },
        [](GraphBoard& b) { b.hide_orphans = true; },
        [](GraphBoard& b) { b.local_mode = true; },
        [](GraphBoard& b) { b.local_depth = 2; },
        [](GraphBoard& b) {
            b.press_control(BoardControl::TagNodes);
            // The tag nodes join with the sync, so the view would lack them without this call.
            b.sync_now();
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        auto before = board.shared_view();
        changes[i](board);
        auto after = board.shared_view();
        EXPECT_NE(after, before) << i;
        // Built from scratch with the same settings, so it has no earlier view to reuse and shows
        // what a kept view would have got wrong.
        GraphBoard fresh(topology, board.focus_note);
        fresh.hovered_node = board.hovered_node;
        fresh.show_ghosts = board.show_ghosts;
        fresh.hide_orphans = board.hide_orphans;
        fresh.local_mode = board.local_mode;
        fresh.local_depth = board.local_depth;
        // Copying the flag alone would not bring in any tag nodes, so the fresh board goes through
        // the control and the sync as well.
        if (board.show_tags) {
            fresh.press_control(BoardControl::TagNodes);
            fresh.sync_now();
        }
        const GraphBoardView expected = fresh.view();
        EXPECT_EQ(after->visible, expected.visible) << i;
        EXPECT_EQ(after->highlighted, expected.highlighted) << i;
        EXPECT_EQ(after->focus, expected.focus) << i;
        EXPECT_EQ(after->tag, expected.tag) << i;
        EXPECT_EQ(after->visible_edge_count, expected.visible_edge_count) << i;
    }
}

}  // namespace graph_board_test
