#include "ombrix/graph/graph_board.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace graph_board_test {

using namespace ombrix::graph;

namespace {

using Names = std::set<std::string>;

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
    board.rebuild_simulation();
    return board;
}

GraphBoardNode note(std::string name, std::vector<std::string> tags = {}) {
    return {.name = std::move(name), .ghost = false, .tags = std::move(tags)};
}
GraphBoardNode ghost(std::string name) {
    return {.name = std::move(name), .ghost = true};
}

Names visible_names(const GraphBoard& board) {
    Names out;
    GraphBoardView view = board.view();
    for (uint32_t i : view.visible_nodes) out.insert(board.simulation.nodes()[i].id);
    return out;
}

void place(GraphBoard& board, const std::string& name, float x, float y) {
    GraphNode2D* node = board.simulation.node(name);
    ASSERT_NE(node, nullptr);
    node->x = x;
    node->y = y;
    board.layout_changed();
}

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
        GraphInputs inputs = build_graph_inputs(c.nodes, {{"A", "G"}}, c.tags);
        EXPECT_EQ(inputs.nodes, c.expect_nodes);
        EXPECT_EQ(inputs.edges, c.expect_edges);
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
    board.local_mode = true;
    for (unsigned depth : {1u, 2u}) {
        board.local_depth = depth;
        EXPECT_EQ(visible_names(board), as_set(compute_local_neighborhood("A", edges, depth)));
    }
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
    EXPECT_EQ(no_ghosts.visible_edge_count, 1u);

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
    auto highlighted = [&] {
        Names out;
        GraphBoardView view = board.view();
        for (size_t i = 0; i < view.highlighted.size(); ++i)
            if (view.highlighted[i]) out.insert(board.simulation.nodes()[i].id);
        return out;
    };
    EXPECT_EQ(highlighted(), (Names{"A", "B", "C"}));
    board.enter_node("D");
    EXPECT_EQ(highlighted(), (Names{"C", "D"}));
    board.leave_node("B");  // not the hovered node: nothing changes
    EXPECT_EQ(highlighted(), (Names{"C", "D"}));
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
    const std::vector<Case> cases = {
        {{0, 0}, true},  {{3, 3}, true},   {{-3, 0}, true},
        {{4, 0}, false}, {{0, -4}, false}, {{3.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.move_by.x) + "," + std::to_string(c.move_by.y));
        GraphBoard board = board_of({note("A"), note("B")}, {{"A", "B"}});
        board.viewport_bounds = kArea;
        place(board, "A", 0, 0);
        const BoardPoint start = board.world_to_screen(kArea, {0, 0});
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
            EXPECT_NEAR(a->x, c.move_by.x, 1e-4);
            EXPECT_NEAR(a->y, c.move_by.y, 1e-4);
            EXPECT_FALSE(a->pinned);
        }
        EXPECT_FALSE(board.dragging_node);
    }
}

TEST(GraphBoardInputTest, TagNodeClickSearchesTheTag) {
    GraphBoard board = board_of({note("A", {"project"})}, {});
    board.press_control(BoardControl::TagNodes);
    ASSERT_TRUE(board.tag_nodes.contains("#project"));
    board.press_node("#project", {10, 10});
    EXPECT_EQ(board.on_mouse_up(), GraphBoardEvent(SearchTag{"#project"}));
}

TEST(GraphBoardInputTest, DragBeforeFirstPaintMovesNothingAndIsNoClick) {
    GraphBoard board = board_of({note("A")}, {});
    place(board, "A", 5, 5);
    board.press_node("A", {0, 0});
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
    EXPECT_EQ(board.pan, (BoardPoint{-30, -20}));
    EXPECT_FALSE(board.on_mouse_up());
    EXPECT_FALSE(board.panning);
    EXPECT_EQ(board.on_mouse_move({0, 0}), Redraw::None);
    EXPECT_EQ(board.pan, (BoardPoint{-30, -20}));
}

TEST(GraphBoardInputTest, ZoomIsClampedAndKeepsThePointAnchored) {
    struct Case {
        float delta;
        ScrollUnit unit;
        float expect;
    };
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
    const BoardPoint under = board.screen_to_world(kArea, pointer);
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
    EXPECT_EQ(board.hovered_node, "B");
    EXPECT_EQ(board.pointer_moved(board.world_to_screen(kArea, {200, 9})), Redraw::Requested);
    EXPECT_EQ(board.hovered_node, "C");
    EXPECT_EQ(board.pointer_moved(board.world_to_screen(kArea, {200, 8})), Redraw::None);
    EXPECT_EQ(board.pointer_moved(board.world_to_screen(kArea, {100, 100})), Redraw::Requested);
    EXPECT_FALSE(board.hovered_node);
    // Hidden nodes are not hit: with B hidden, A is found under it.
    board.hide_orphans = true;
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
        EXPECT_EQ(board.simulation.nodes(), expect.nodes());
        if (c.control == BoardControl::ResetView) {
            EXPECT_EQ(board.zoom, 1.0f);
            EXPECT_EQ(board.pan, (BoardPoint{}));
        } else {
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

// ---- sync ----

TEST(GraphBoardSyncTest, FollowsTheGraphAndKeepsTheLayoutWhenUnchanged) {
    GraphTopology topology;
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

    // A forced resync and a changed graph both rebuild and step.
    board.sync_from_topology(topology, "B", Resync::Always);
    EXPECT_NE(board.simulation.node("A")->x, 1.0f);
    topology.update_markdown_note("C", "/v/C.md", {}, "[[A]]");
    board.sync_from_topology(topology, "C");
    EXPECT_EQ(board.nodes.size(), 4u);
    EXPECT_EQ(board.simulation.nodes().size(), 4u);
}
}  // namespace graph_board_test
