/*
 * Pins the numbers of a force layout in which nodes repel each other, edges act as springs and a
 * weak pull draws everything to the origin. Most tests give the graph to sync_topology, put nodes
 * at known points, step the simulation and compare positions and velocities with worked values.
 * Others check where new nodes start, what survives a change of topology, and how far the
 * Barnes–Hut repulsion may stray from the exact sum over pairs. Nodes have to be synced before
 * they can be placed, as they are looked up by name.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/graph/force_simulation.hpp"

namespace force_simulation_test {

using namespace ombrix::graph;
using NodeList = std::vector<std::pair<std::string, bool>>;
using EdgeList = std::vector<std::pair<std::string, std::string>>;

namespace {

// Sets the position and leaves the velocity alone, which is zero for a node that has just been
// added.
void place(ForceSimulation& sim, const std::string& name, float x, float y) {
    GraphNode2D* node = sim.node(name);
    ASSERT_NE(node, nullptr);
    node->x = x;
    node->y = y;
}

void expect_at(const ForceSimulation& sim, const std::string& name, float x, float y, float vx,
               float vy) {
    SCOPED_TRACE(name);
    const GraphNode2D* node = sim.node(name);
    ASSERT_NE(node, nullptr);
    // The tolerance is relative above 1 and absolute below it: 0.004 at x = 200, but 2e-5 at x =
    // 0.5.
    EXPECT_NEAR(node->x, x, 2e-5f * std::max(1.0f, std::fabs(x)));
    EXPECT_NEAR(node->y, y, 2e-5f * std::max(1.0f, std::fabs(y)));
    EXPECT_NEAR(node->vx, vx, 2e-5f * std::max(1.0f, std::fabs(vx)));
    EXPECT_NEAR(node->vy, vy, 2e-5f * std::max(1.0f, std::fabs(vy)));
}

// A deterministic random graph for the comparison of the two repulsion methods.
ForceSimulation random_graph(size_t n, size_t edges) {
    // A fixed seed, so each run compares the same graph and the error bounds below do not depend
    // on luck.
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the upper 31 bits are
        // used.
        return static_cast<size_t>(state >> 33);
    };
    NodeList nodes;
    for (size_t i = 0; i < n; ++i) nodes.emplace_back(fmt::format("n{}", i), i % 7 == 0);
    EdgeList list;
    for (size_t e = 0; e < edges; ++e) {
        size_t source = next() % n;
        size_t target = next() % n;
        // Self edges and repeated pairs can turn up and are left in; the simulation has to cope
        // with both.
        list.emplace_back(fmt::format("n{}", source), fmt::format("n{}", target));
    }
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology(nodes, list);
    return sim;
}

}  // namespace

TEST(ForceSimulationTest, BoardParameters) {
    ForceSimulation sim = ForceSimulation::for_board();
    EXPECT_EQ(sim.repulsion(), 2000.0f);
    EXPECT_EQ(sim.spring_length(), 120.0f);
    EXPECT_EQ(sim.spring_stiffness(), 0.05f);
    EXPECT_EQ(sim.center_pull(), 0.01f);
    EXPECT_EQ(sim.damping(), 0.88f);
    EXPECT_TRUE(sim.nodes().empty());
    EXPECT_TRUE(sim.edges().empty());
}

TEST(ForceSimulationTest, TwoNodesRepelOneUnitApart) {
    // q = 2, so each node feels 2000 / 2 / sqrt(2) = 707.1 away from the other.
    ForceSimulation raw(2000.0f, 120.0f, 0.05f, 0.0f, 1.0f);
    raw.sync_topology({{"a", false}, {"b", false}}, {});
    place(raw, "a", 0.0f, 0.0f);
    place(raw, "b", 1.0f, 0.0f);
    raw.step(1.0f);
    EXPECT_NEAR(raw.node("b")->vx, 707.1068f, 1e-3f);
    EXPECT_NEAR(raw.node("a")->vx, -707.1068f, 1e-3f);
    EXPECT_EQ(raw.node("b")->vy, 0.0f);

    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology({{"a", false}, {"b", false}}, {});
    place(sim, "a", 0.0f, 0.0f);
    place(sim, "b", 1.0f, 0.0f);
    sim.step(kBatchStepDt);
    // The force of 707.1068 over a step of 0.016, damped by 0.88, gives a velocity of 9.95606, and
    // that velocity times 0.016 moves the node by 0.159297. The position thus uses the velocity
    // already updated in the same step.
    expect_at(sim, "a", -0.15929702f, 0.0f, -9.956063f, 0.0f);
    // Slightly slower than "a", because "b" starts at x = 1 and the centre pulls it back: 1 * 0.01
    // * 0.016 * 0.88 = 0.00014.
    expect_at(sim, "b", 1.1592947f, 0.0f, 9.955922f, 0.0f);
    sim.step(kBatchStepDt);
    sim.step(kBatchStepDt);
    expect_at(sim, "a", -0.75818956f, 0.0f, -20.476713f, 0.0f);
    expect_at(sim, "b", 1.758177f, 0.0f, 20.47634f, 0.0f);
}

TEST(ForceSimulationTest, TriangleOfSpringsAfterFourSteps) {
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology({{"a", false}, {"b", false}, {"c", true}},
                      {{"a", "b"}, {"b", "c"}, {"c", "a"}});
    // The sides are 300, 250 and 250 long, all beyond the rest length of 120, so the springs pull
    // with 9, 6.5 and 6.5. Along x, "a" gets 9 + 3.9 from its springs and 1.5 from the centre,
    // while repulsion takes off about 0.04. The layout is symmetric about the y axis, so "a" and
    // "b" must stay mirror images.
    place(sim, "a", -150.0f, 0.0f);
    place(sim, "b", 150.0f, 0.0f);
    place(sim, "c", 0.0f, 200.0f);
    for (int i = 0; i < 4; ++i) sim.step(kBatchStepDt);
    expect_at(sim, "a", -149.9713f, 0.010339326f, 0.674345f, 0.24301028f);
    expect_at(sim, "b", 149.9713f, 0.010339326f, -0.674345f, 0.24301028f);
    expect_at(sim, "c", 0.0f, 199.97533f, 0.0f, -0.5799582f);
}

TEST(ForceSimulationTest, PinnedNodeHoldsStillButStillPushesAndPulls) {
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology({{"a", false}, {"b", false}, {"c", false}}, {{"a", "b"}, {"b", "c"}});
    place(sim, "a", -50.0f, 0.0f);
    place(sim, "b", 50.0f, 0.0f);
    place(sim, "c", 0.0f, 80.0f);
    sim.node("b")->pinned = true;
    // A pinned node must lose the velocity it had as well as stay put, or it would shoot off once
    // it is unpinned.
    sim.node("b")->vx = 30.0f;
    for (int i = 0; i < 5; ++i) sim.step(kBatchStepDt);
    expect_at(sim, "b", 50.0f, 0.0f, 0.0f, 0.0f);
    // "b" is 100 away, closer than the rest length of 120, so the spring pushes "a" to the left
    // with 1. Together with the repulsion this outweighs the centre pull of 0.5.
    expect_at(sim, "a", -50.002357f, -0.00054965424f, -0.045382984f, -0.010557632f);
    expect_at(sim, "c", -0.0019616704f, 80.00193f, -0.03767886f, 0.037070964f);
}

TEST(ForceSimulationTest, LoneNodeDriftsToTheOrigin) {
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology({{"only", false}}, {});
    place(sim, "only", 100.0f, -50.0f);
    float x = 100.0f, y = -50.0f, vx = 0.0f, vy = 0.0f;
    for (int i = 0; i < 3; ++i) {
        sim.step(kBatchStepDt);
        // The same step written out by hand: velocity from the old position, then damping, then
        // the position from the new velocity. The first round gives vx = -1 * 0.016 * 0.88 =
        // -0.01408.
        vx = (vx + (-(x * 0.01f)) * 0.016f) * 0.88f;
        vy = (vy + (-(y * 0.01f)) * 0.016f) * 0.88f;
        x += vx * 0.016f;
        y += vy * 0.016f;
    }
    expect_at(sim, "only", x, y, vx, vy);
    // Three steps move x by about 0.00125, which is less than the 0.002 that expect_at allows at
    // 100. These strict comparisons are what catches a node that does not move at all.
    EXPECT_LT(sim.node("only")->x, 100.0f);
    EXPECT_GT(sim.node("only")->y, -50.0f);
}

TEST(ForceSimulationTest, StretchedSpringPullsWithFive) {
    // Length 220 against a rest length of 120 at stiffness 0.05.
    ForceSimulation sim(0.0f, 120.0f, 0.05f, 0.0f, 1.0f);
    sim.sync_topology({{"s", false}, {"t", false}}, {{"s", "t"}});
    place(sim, "s", 0.0f, 0.0f);
    place(sim, "t", 0.0f, 220.0f);
    sim.step(1.0f);
    EXPECT_NEAR(sim.node("s")->vy, 5.0f, 1e-4f);
    EXPECT_NEAR(sim.node("t")->vy, -5.0f, 1e-4f);

    // Compressed: pushes apart. Twice listed: acts twice. Self edge: nothing.
    ForceSimulation push(0.0f, 120.0f, 0.05f, 0.0f, 1.0f);
    push.sync_topology({{"s", false}, {"t", false}}, {{"s", "t"}, {"t", "s"}, {"s", "s"}});
    place(push, "s", 0.0f, 0.0f);
    place(push, "t", 20.0f, 0.0f);
    push.step(1.0f);
    // At length 20 one spring gives (20 - 120) * 0.05 = -5, and the pair is listed twice, once in
    // each direction, which makes -10.
    EXPECT_NEAR(push.node("s")->vx, -10.0f, 1e-4f);
    EXPECT_NEAR(push.node("t")->vx, 10.0f, 1e-4f);
}

TEST(ForceSimulationTest, CoincidentNodesExertNoForce) {
    ForceSimulation sim(2000.0f, 120.0f, 0.05f, 0.0f, 1.0f);
    // The edge matters here: at distance zero neither the repulsion nor the spring has a
    // direction, and dividing by that length would spread NaN through the layout.
    sim.sync_topology({{"a", false}, {"b", false}}, {{"a", "b"}});
    place(sim, "a", 5.0f, 5.0f);
    place(sim, "b", 5.0f, 5.0f);
    sim.step(1.0f);
    for (const GraphNode2D& node : sim.nodes()) {
        EXPECT_TRUE(std::isfinite(node.x));
        EXPECT_EQ(node.vx, 0.0f);
        EXPECT_EQ(node.vy, 0.0f);
    }
}

TEST(ForceSimulationTest, NewNodesStartOnFiveRings) {
    NodeList ten;
    for (int i = 0; i < 10; ++i) ten.emplace_back(fmt::format("n{}", i), i == 4);
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology(ten, {});
    for (int i = 0; i < 10; ++i) {
        const GraphNode2D* node = sim.node(fmt::format("n{}", i));
        ASSERT_NE(node, nullptr);
        // The angle depends on the node's index and the length of the list, the ring on the index
        // modulo five. So n0 starts at (200, 0), and n5 is back on the innermost ring, half a turn
        // away.
        float angle = static_cast<float>(i) / 10.0f * 6.2831855f;
        float ring = 200.0f + 40.0f * static_cast<float>(i % 5);
        EXPECT_FLOAT_EQ(node->x, ring * std::cos(angle));
        EXPECT_FLOAT_EQ(node->y, ring * std::sin(angle));
        EXPECT_EQ(node->radius, i == 4 ? 6.0f : 10.0f);
        EXPECT_EQ(node->ghost, i == 4);
        EXPECT_FALSE(node->pinned);
        EXPECT_EQ(node->vx, 0.0f);
    }
}

TEST(ForceSimulationTest, SyncKeepsPositionsOfNamesThatStay) {
    NodeList nine;
    for (int i = 0; i < 10; ++i) {
        // n3 is left out so that it can be added later in the middle of the list, which shifts the
        // index of the names after it.
        if (i != 3) nine.emplace_back(fmt::format("n{}", i), false);
    }
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology(nine, {});
    for (int i = 0; i < 5; ++i) sim.step(kBatchStepDt);
    // A copy, because the syncs below change the simulation's own nodes. It is taken before n0 is
    // pinned, and no step follows until the positions have been compared.
    std::vector<GraphNode2D> before = sim.nodes();
    sim.node("n0")->pinned = true;

    // Same names: nothing moves. Then a new name at index 3 of ten, and n5
    // turned into a ghost keeps its radius.
    sim.sync_topology(nine, {});
    for (const GraphNode2D& old : before) {
        const GraphNode2D* now = sim.node(old.id);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->x, old.x);
        EXPECT_EQ(now->vy, old.vy);
    }
    NodeList ten;
    for (int i = 0; i < 10; ++i) ten.emplace_back(fmt::format("n{}", i), i == 5);
    sim.sync_topology(ten, {{"n3", "missing"}});
    const GraphNode2D* added = sim.node("n3");
    ASSERT_NE(added, nullptr);
    // Index 3 gives the ring 200 + 3 * 40 = 320 and the angle three tenths of a turn. The old
    // nodes do not affect where a new one starts.
    EXPECT_NEAR(std::hypot(added->x, added->y), 320.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(added->y, added->x), 0.3f * 6.2831855f, 1e-5f);
    EXPECT_TRUE(sim.node("n0")->pinned);
    EXPECT_TRUE(sim.node("n5")->ghost);
    EXPECT_EQ(sim.node("n5")->radius, 10.0f);
    // Without n3 the old list runs n0, n1, n2, n4, n5, so n5 sits at index 4.
    EXPECT_EQ(sim.node("n5")->x, before[4].x);
    // An edge to an unknown name is stored as it was given; it is when stepping that such an edge
    // has no effect.
    EXPECT_EQ(sim.edges(), (EdgeList{{"n3", "missing"}}));

    // A dropped name is gone; an edge to a missing node is ignored by step.
    sim.sync_topology({{"n1", false}, {"n1", true}}, {{"n1", "gone"}});
    ASSERT_EQ(sim.nodes().size(), 1u);
    EXPECT_TRUE(sim.node("n1")->ghost);
    EXPECT_EQ(sim.node("n0"), nullptr);
    sim.step(kBatchStepDt);
    EXPECT_TRUE(std::isfinite(sim.node("n1")->x));
}

TEST(ForceSimulationTest, AutomaticMethodIsExactForSmallGraphs) {
    ForceSimulation a = random_graph(300, 400);
    ForceSimulation b = a;
    for (int i = 0; i < 3; ++i) {
        a.step(kBatchStepDt);
        b.step(kBatchStepDt, RepulsionMethod::Exact);
    }
    // Exact equality without a tolerance: both runs start from the same copy and must do the same
    // arithmetic, so even a small approximation at 300 nodes would show.
    EXPECT_EQ(a.nodes(), b.nodes());
}

// Barnes–Hut against every pair on 2,000 nodes: once on the start rings and
// once on a layout that has spread out. Forces are compared through the
// displacement of one step, and positions after a batch of 100 steps.
TEST(ForceSimulationTest, BarnesHutStaysCloseToTheExactLayout) {
    ForceSimulation start = random_graph(2000, 3000);
    ForceSimulation spread = start;
    // These steps just produce a spread layout to start from. The error they bring in does not
    // count, since both methods are later run from copies of the result.
    for (int i = 0; i < 300; ++i) spread.step(kBatchStepDt, RepulsionMethod::BarnesHut);

    // The start rings are dense (nodes 3 px apart), so near forces nearly
    // cancel and the far-field error weighs more there.
    const std::pair<ForceSimulation*, double> cases[] = {{&start, 0.08}, {&spread, 0.01}};
    for (auto [base, bound] : cases) {
        ForceSimulation exact = *base;
        ForceSimulation approx = *base;
        exact.step(kBatchStepDt, RepulsionMethod::Exact);
        approx.step(kBatchStepDt, RepulsionMethod::BarnesHut);
        double error_sq = 0.0, motion_sq = 0.0;
        for (size_t i = 0; i < base->nodes().size(); ++i) {
            const GraphNode2D& b = base->nodes()[i];
            const GraphNode2D& e = exact.nodes()[i];
            const GraphNode2D& p = approx.nodes()[i];
            // The three simulations are copies of one graph, so the same index means the same node
            // in each.
            motion_sq += std::pow(e.x - b.x, 2) + std::pow(e.y - b.y, 2);
            error_sq += std::pow(p.x - e.x, 2) + std::pow(p.y - e.y, 2);
        }
        // The root of summed squared errors over summed squared motion. The bound of 0.08
        // therefore allows an error of 8 percent of how far the nodes moved as a whole, not for
        // each single node.
        double relative = std::sqrt(error_sq / motion_sq);
        std::printf("one step: relative displacement error %.5f\n", relative);
        EXPECT_LT(relative, bound);

        // Starts at 1 because both copies have already made one step, which brings the total to
        // 100.
        for (int i = 1; i < 100; ++i) {
            exact.step(kBatchStepDt, RepulsionMethod::Exact);
            approx.step(kBatchStepDt, RepulsionMethod::BarnesHut);
        }
        double max_diff = 0.0, sum_diff = 0.0, extent = 0.0;
        for (size_t i = 0; i < exact.nodes().size(); ++i) {
            const GraphNode2D& e = exact.nodes()[i];
            const GraphNode2D& p = approx.nodes()[i];
            double diff = std::hypot(p.x - e.x, p.y - e.y);
            max_diff = std::max(max_diff, diff);
            sum_diff += diff;
            extent = std::max(extent, static_cast<double>(std::hypot(e.x, e.y)));
        }
        std::printf("100 steps: max position difference %.4f, mean %.4f, layout radius %.1f\n",
                    max_diff, sum_diff / static_cast<double>(exact.nodes().size()), extent);
        // The allowed difference scales with the layout, whose radius is the largest distance from
        // the origin in the exact run: at a radius of 1000 no node may be 10 or more away from its
        // exact place.
        EXPECT_LT(max_diff, 0.01 * extent);
    }
}
}  // namespace force_simulation_test
