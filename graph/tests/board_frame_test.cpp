#include "ombrix/graph/board_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "placed_board.hpp"

namespace board_frame_test {

using namespace ombrix::graph;
using ombrix::graph::testing::board_with;
using ombrix::graph::testing::Placed;

namespace {

// The drawing area: its centre (500, 350) shows the world origin at zoom 1.
constexpr BoardRect kArea{.x = 100, .y = 50, .width = 800, .height = 600};

// "n12" and the like (built by appending: GCC 12 warns wrongly on
// "n" + std::to_string(i)).
std::string named(const char* prefix, int i) {
    std::string out = prefix;
    out += std::to_string(i);
    return out;
}

std::set<std::string> names_of(const GraphBoard& board, const std::vector<FrameNode>& nodes) {
    std::set<std::string> out;
    for (const FrameNode& n : nodes) out.insert(board.simulation.nodes()[n.index].id);
    return out;
}

std::set<std::pair<std::string, std::string>> ends_of(const GraphBoard& board,
                                                      const std::vector<FrameEdge>& edges) {
    std::set<std::pair<std::string, std::string>> out;
    for (const FrameEdge& e : edges) out.insert(board.simulation.edges()[e.index]);
    return out;
}

bool within(BoardPoint p, BoardRect r, float margin) {
    return p.x >= r.x - margin - 1e-3f && p.x <= r.x + r.width + margin + 1e-3f &&
           p.y >= r.y - margin - 1e-3f && p.y <= r.y + r.height + margin + 1e-3f;
}

// A crowded board: `count` notes on a grid of `spacing` world units around
// the origin, each linked to the next `links` notes, plus a hub "hub" at
// the origin linked to the first `hub_links` notes.
GraphBoard crowded(int count, float spacing, int links, int hub_links) {
    std::vector<Placed> placed;
    BoardEdges edges;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        placed.push_back({named("n", i), (static_cast<float>(i % side) - side / 2.0f) * spacing,
                          (static_cast<float>(i / side) - side / 2.0f) * spacing});
    }
    for (int i = 0; i < count; ++i)
        for (int k = 1; k <= links; ++k)
            edges.emplace_back(named("n", i), named("n", (i + k * 7) % count));
    placed.push_back({"hub", 1.0f, 1.0f});
    for (int i = 0; i < hub_links; ++i) edges.emplace_back("hub", named("n", i * 3));
    return board_with(placed, std::move(edges), "hub");
}

}  // namespace

// ---- clipping a line to the area ----

TEST(BoardFrameClipTest, KeepsThePartInsideTheBox) {
    const BoardRect box{0, 0, 100, 50};
    struct Case {
        const char* what;
        BoardPoint a;
        BoardPoint b;
        std::optional<BoardSegment> expected;
    };
    const Case cases[] = {
        {"inside", {10, 10}, {90, 40}, BoardSegment{{10, 10}, {90, 40}}},
        {"leaves on the right", {50, 25}, {150, 25}, BoardSegment{{50, 25}, {100, 25}}},
        {"enters from the top", {20, -50}, {20, 30}, BoardSegment{{20, 0}, {20, 30}}},
        {"crosses the whole box", {-100, 25}, {200, 25}, BoardSegment{{0, 25}, {100, 25}}},
        {"diagonal through", {-10, -5}, {110, 55}, BoardSegment{{0, 0}, {100, 50}}},
        {"wholly left", {-30, 10}, {-5, 40}, std::nullopt},
        {"boxes overlap, line misses the corner", {80, -30}, {130, 20}, std::nullopt},
        {"a point inside", {5, 5}, {5, 5}, BoardSegment{{5, 5}, {5, 5}}},
        {"a point outside", {-5, 5}, {-5, 5}, std::nullopt},
        {"along the edge", {-10, 0}, {50, 0}, BoardSegment{{0, 0}, {50, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<BoardSegment> got = clip_segment(c.a, c.b, box);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->from.x, c.expected->from.x, 1e-3f);
        EXPECT_NEAR(got->from.y, c.expected->from.y, 1e-3f);
        EXPECT_NEAR(got->to.x, c.expected->to.x, 1e-3f);
        EXPECT_NEAR(got->to.y, c.expected->to.y, 1e-3f);
    }
}

// ---- what a frame draws ----

TEST(BoardFrameTest, NothingOutsideTheAreaIsEmitted) {
    // World x 1000 is 1500 px on screen: well right of the area (100..900).
    GraphBoard board = board_with(
        {
            {"in", 0, 0},
            {"in2", 100, 50},
            {"far_left", -1000, 0},
            {"far_right", 1000, 0},
            {"far_right2", 1000, 100},
            {"below", 0, 1000},
        },
        {
            {"in", "in2"},                // inside
            {"in", "far_right"},          // leaves the area
            {"far_left", "far_right"},    // crosses the whole area
            {"far_right", "far_right2"},  // wholly outside
            {"far_right2", "below"},      // boxes overlap the area, the line misses it
        });
    const BoardFrame frame = plan_board_frame(board, board.view(), kArea);

    EXPECT_EQ(names_of(board, frame.nodes), (std::set<std::string>{"in", "in2"}));
    EXPECT_EQ(ends_of(board, frame.plain_edges),
              (std::set<std::pair<std::string, std::string>>{
                  {"in", "in2"}, {"in", "far_right"}, {"far_left", "far_right"}}));
    const BoardFrameLimits limits;
    for (const FrameEdge& e : frame.plain_edges) {
        EXPECT_TRUE(within(e.line.from, kArea, limits.edge_margin));
        EXPECT_TRUE(within(e.line.to, kArea, limits.edge_margin));
    }
    // The line leaving the area keeps its true ends for the arrowhead.
    for (const FrameEdge& e : frame.plain_edges) {
        if (board.simulation.edges()[e.index] !=
            std::pair<std::string, std::string>{"in", "far_right"})
            continue;
        EXPECT_FLOAT_EQ(e.to.x, 1500.0f);
        EXPECT_FLOAT_EQ(e.line.to.x, kArea.x + kArea.width + limits.edge_margin);
    }
    EXPECT_EQ(frame.edge_detail, FrameDetail::Full);
    EXPECT_EQ(frame.node_detail, FrameDetail::Full);
}

TEST(BoardFrameTest, ALabelJustInsideKeepsItsNodeJustOutside) {
    // The circle sits just above the area's top edge; its label hangs into
    // the area below it.
    GraphBoard board = board_with({{"above", 0, -315}, {"gone", 0, -400}}, {});
    const BoardFrame frame = plan_board_frame(board, board.view(), kArea);
    EXPECT_EQ(names_of(board, frame.nodes), (std::set<std::string>{"above"}));
}

TEST(BoardFrameTest, FewNodesAndEdgesAreDrawnInFull) {
    GraphBoard board =
        board_with({{"a", 0, 0}, {"b", 5, 0}, {"c", 200, 0}}, {{"a", "b"}, {"b", "c"}}, "c");
    const BoardFrame frame = plan_board_frame(board, board.view(), kArea);
    EXPECT_EQ(frame.edge_detail, FrameDetail::Full);
    EXPECT_EQ(frame.node_detail, FrameDetail::Full);
    // Even the edge hidden under its circles is drawn in a frame in full.
    EXPECT_EQ(ends_of(board, frame.plain_edges),
              (std::set<std::pair<std::string, std::string>>{{"a", "b"}}));
    EXPECT_EQ(ends_of(board, frame.highlighted_edges),
              (std::set<std::pair<std::string, std::string>>{{"b", "c"}}));
    for (const FrameNode& n : frame.nodes) EXPECT_EQ(n.label, NodeLabel::Shown);
    ASSERT_EQ(frame.nodes.size(), 3u);
    // Bottom first: the simulation's order.
    EXPECT_LT(frame.nodes[0].index, frame.nodes[1].index);
    EXPECT_LT(frame.nodes[1].index, frame.nodes[2].index);
}

TEST(BoardFrameTest, DenseEdgesAreSampledButHighlightedOnesAlwaysKept) {
    GraphBoard board = crowded(400, 30.0f, 6, 120);
    const BoardFrameLimits limits{
        .dense_edges = 100, .max_plain_edges = 400, .max_plain_ink = 1e9f};
    const GraphBoardView view = board.view();
    const BoardFrame frame = plan_board_frame(board, view, kArea, limits);

    EXPECT_EQ(frame.edge_detail, FrameDetail::Dense);
    EXPECT_LE(frame.plain_edges.size(), limits.max_plain_edges);
    EXPECT_GT(frame.plain_edges.size(), limits.max_plain_edges / 4);
    // Every edge of the highlight centre reaching the area is kept.
    size_t hub_edges_in_area = 0;
    const auto& nodes = board.simulation.nodes();
    const auto hub = *board.simulation.index_of("hub");
    for (const auto& [s, t] : board.simulation.edge_indices()) {
        if (static_cast<size_t>(s) != hub && static_cast<size_t>(t) != hub) continue;
        const BoardPoint a = board.world_to_screen(kArea, {nodes[s].x, nodes[s].y});
        const BoardPoint b = board.world_to_screen(kArea, {nodes[t].x, nodes[t].y});
        if (clip_segment(a, b, kArea)) ++hub_edges_in_area;
    }
    EXPECT_EQ(frame.highlighted_edges.size(), hub_edges_in_area);
    EXPECT_EQ(hub_edges_in_area, 120u);
    for (const FrameEdge& e : frame.highlighted_edges) EXPECT_EQ(e.look, EdgeLook::Highlighted);
    for (const FrameEdge& e : frame.plain_edges) EXPECT_EQ(e.look, EdgeLook::Plain);

    // A pan of a few pixels keeps the same sample of the edges that stay
    // wholly inside.
    GraphBoard panned = board;
    panned.pan = {3.0f, -2.0f};
    const BoardFrame after = plan_board_frame(panned, panned.view(), kArea, limits);
    auto inner = [&](const BoardFrame& f) {
        std::set<uint32_t> out;
        for (const FrameEdge& e : f.plain_edges)
            if (within(e.from, kArea, -40) && within(e.to, kArea, -40)) out.insert(e.index);
        return out;
    };
    EXPECT_EQ(inner(frame), inner(after));
}

TEST(BoardFrameTest, DenseEdgesUnderTheirCirclesAreLeftOut) {
    // Neighbours 4 world units apart: their line lies under their circles.
    std::vector<Placed> placed;
    BoardEdges edges;
    for (int i = 0; i < 50; ++i) {
        placed.push_back({named("a", i), -300.0f + 12.0f * i, 0.0f});
        placed.push_back({named("b", i), -300.0f + 12.0f * i, 4.0f});
        edges.emplace_back(named("a", i), named("b", i));
    }
    GraphBoard board = board_with(placed, edges);
    const BoardFrame full = plan_board_frame(board, board.view(), kArea);
    EXPECT_EQ(full.plain_edges.size(), 50u);
    const BoardFrame dense = plan_board_frame(board, board.view(), kArea, {.dense_edges = 10});
    EXPECT_EQ(dense.edge_detail, FrameDetail::Dense);
    EXPECT_TRUE(dense.plain_edges.empty());
}

TEST(BoardFrameTest, LongLinesMakeEdgesDenseAndAreCappedByTheirLength) {
    // 40 lines across the whole area: few edges, but a lot of line.
    std::vector<Placed> placed;
    BoardEdges edges;
    for (int i = 0; i < 40; ++i) {
        placed.push_back({named("l", i), -2000.0f, -280.0f + 14.0f * i});
        placed.push_back({named("r", i), 2000.0f, -280.0f + 14.0f * i});
        edges.emplace_back(named("l", i), named("r", i));
    }
    GraphBoard board = board_with(placed, edges);
    const BoardFrameLimits limits{.dense_ink = 10000.0f, .max_plain_ink = 8000.0f};
    const BoardFrame frame = plan_board_frame(board, board.view(), kArea, limits);
    EXPECT_EQ(frame.edge_detail, FrameDetail::Dense);
    EXPECT_EQ(frame.plain_edges_in_area, 40u);
    float ink = 0.0f;
    for (const FrameEdge& e : frame.plain_edges) ink += std::abs(e.line.to.x - e.line.from.x);
    EXPECT_LE(ink, limits.max_plain_ink);
    EXPECT_FALSE(frame.plain_edges.empty());
}

TEST(BoardFrameTest, DenseNodesLeaveOutHiddenCirclesAndThinLabels) {
    // 30 x 30 notes 12 world units apart at zoom 0.5: circles of radius 6
    // px, 6 px apart, so each overlaps its neighbours without hiding them;
    // plus "under", wholly covered by the circles drawn over it.
    std::vector<Placed> placed;
    placed.push_back({"under", 6.0f, 6.0f});
    for (int i = 0; i < 900; ++i)
        placed.push_back({named("n", i), (i % 30 - 15) * 12.0f, (i / 30 - 15) * 12.0f});
    GraphBoard board = board_with(placed, {});
    board.zoom = 0.5f;
    BoardFrameLimits limits;
    limits.dense_nodes = 100;
    BoardFrame frame = plan_board_frame(board, board.view(), kArea, limits);
    EXPECT_EQ(frame.node_detail, FrameDetail::Dense);
    std::set<std::string> names = names_of(board, frame.nodes);
    EXPECT_FALSE(names.contains("under"));
    EXPECT_EQ(names.size(), 900u);
    // Zoomed out, no label of a plain node.
    for (const FrameNode& n : frame.nodes) EXPECT_EQ(n.label, NodeLabel::Hidden);

    // The focus is never left out and keeps its label.
    board.focus_note = "under";
    frame = plan_board_frame(board, board.view(), kArea, limits);
    names = names_of(board, frame.nodes);
    EXPECT_TRUE(names.contains("under"));
    for (const FrameNode& n : frame.nodes) {
        EXPECT_EQ(n.label == NodeLabel::Shown, board.simulation.nodes()[n.index].id == "under");
    }

    // From the label zoom on, labels come back, at most the limit of them.
    board.zoom = 1.0f;
    limits.max_plain_labels = 20;
    frame = plan_board_frame(board, board.view(), kArea, limits);
    const size_t labels =
        std::count_if(frame.nodes.begin(), frame.nodes.end(),
                      [](const FrameNode& n) { return n.label == NodeLabel::Shown; });
    EXPECT_EQ(labels, 20u + 1u);  // the cap plus the focus
}
}  // namespace board_frame_test
