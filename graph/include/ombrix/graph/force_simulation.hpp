#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ombrix/graph/graph_topology.hpp"

namespace ombrix::graph {

// The graph board's layout parameters.
inline constexpr float kBoardRepulsion = 2000.0f;
inline constexpr float kBoardSpringLength = 120.0f;
inline constexpr float kBoardSpringStiffness = 0.05f;
inline constexpr float kBoardCenterPull = 0.01f;
inline constexpr float kBoardDamping = 0.88f;

// Time steps the board uses for its batches and after a drag movement.
inline constexpr float kBatchStepDt = 0.016f;
inline constexpr float kDragStepDt = 0.012f;

// Up to this many nodes every pair is computed; above it the repulsion is
// approximated with a Barnes–Hut quadtree. An all-pairs step at this size
// takes about 2.5 ms, and its cost grows with the square of the count.
inline constexpr size_t kExactRepulsionLimit = 2000;
// Opening angle of the quadtree: a cell of side s at distance d from a node
// acts as one body at its centre of mass when s / d < theta.
inline constexpr float kBarnesHutTheta = 0.8f;

// One simulated node; `id` is its name and never changes.
struct GraphNode2D {
    std::string id;
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float radius = 10.0f;  // 10 placed as a normal node, 6 as a ghost
    bool ghost = false;
    bool pinned = false;

    friend bool operator==(const GraphNode2D&, const GraphNode2D&) = default;
};

enum class RepulsionMethod : uint8_t {
    Automatic,  // exact up to kExactRepulsionLimit nodes, Barnes–Hut above
    Exact,
    BarnesHut,
};

// Force-directed layout: every pair of nodes repels, every edge is a spring,
// every node is pulled to the origin, velocities are damped. World units are
// pixels at zoom 1 with the origin at the view's centre.
class ForceSimulation {
public:
    ForceSimulation(float repulsion, float spring_length, float spring_stiffness, float center_pull,
                    float damping);

    // The parameters the graph board uses.
    static ForceSimulation for_board();

    // Replaces the nodes (name, ghost) and the edges (source, target). Names
    // that stay keep their position, velocity, radius and pin; new names
    // start on five rings around the origin. An edge may name missing nodes.
    void sync_topology(const std::vector<std::pair<std::string, bool>>& nodes,
                       const std::vector<std::pair<std::string, std::string>>& edges);

    // Each node that `other` has by the same name takes its place,
    // velocity, radius and pin, as sync_topology keeps them.
    void keep_places_of(const ForceSimulation& other);

    // Advances the layout by one step of `dt`.
    void step(float dt, RepulsionMethod method = RepulsionMethod::Automatic);

    // A copy that steps exactly as this one does but carries no names: its
    // nodes have empty ids, and it has no edges by name and no name lookup
    // (node(), index_of() and edges() find nothing). Cheap to make, so the
    // layout can be stepped away from the thread that owns this simulation.
    ForceSimulation nameless_copy() const;
    // Takes the places and velocities of `settled` (a nameless copy of this
    // simulation, stepped) node by node; pinned nodes keep theirs. False,
    // changing nothing, when the node counts differ.
    bool take_layout(const ForceSimulation& settled);

    // Nodes in the order of their first appearance in the last sync.
    const std::vector<GraphNode2D>& nodes() const { return nodes_; }
    const std::vector<std::pair<std::string, std::string>>& edges() const { return edges_; }

    // The named node, or null. The mutable form is for dragging (position,
    // pin); its id must not be changed.
    const GraphNode2D* node(std::string_view name) const;
    GraphNode2D* node(std::string_view name);
    // Position of the named node in nodes(), or none.
    std::optional<size_t> index_of(std::string_view name) const;
    // edges() as positions in nodes(), in the same order; -1 stands for an
    // end without a node.
    const std::vector<std::pair<int32_t, int32_t>>& edge_indices() const { return edge_index_; }
    // Mutable node by position, for dragging; its id must not be changed.
    GraphNode2D& node_at(size_t index) { return nodes_[index]; }

    float repulsion() const { return repulsion_; }
    float spring_length() const { return spring_length_; }
    float spring_stiffness() const { return spring_stiffness_; }
    float center_pull() const { return center_pull_; }
    float damping() const { return damping_; }

private:
    std::vector<std::pair<std::string, std::string>> edges_;
    std::vector<GraphNode2D> nodes_;
    std::unordered_map<std::string, size_t, StringHash, std::equal_to<>> index_;
    // Edges as node indices; -1 where a name has no node.
    std::vector<std::pair<int32_t, int32_t>> edge_index_;
    float repulsion_;
    float spring_length_;
    float spring_stiffness_;
    float center_pull_;
    float damping_;
    // Scratch space reused from step to step.
    std::vector<float> px_, py_, fx_, fy_;
};

}  // namespace ombrix::graph
