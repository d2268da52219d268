/*
 * Lays out a graph by simulated forces: nodes repel one another, edges act as springs and a pull
 * draws the nodes to the origin. Names matter when the topology is synced and when nodes are
 * looked up; the steps work on nodes_ and the index pairs in edge_index_. That split lets a
 * nameless copy be stepped elsewhere and its layout taken back by position. The values in index_
 * must be valid subscripts of nodes_, since lookups use them without a check.
 */
#include "ombrix/graph/force_simulation.hpp"

#include <algorithm>
#include <cmath>

#include "repulsion.hpp"

namespace ombrix::graph {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kNormalRadius = 10.0f;
constexpr float kGhostRadius = 6.0f;

// The angle comes from the place in the list and the distance from one of five rings, which keeps
// neighbours in the list apart. With i = 7 and n = 10 the angle is 0.7 of a full turn and the ring
// 200 + 40 * 2 = 280. n must not be zero.
GraphNode2D ring_node(const std::string& name, bool ghost, size_t i, size_t n) {
    const float angle = (static_cast<float>(i) / static_cast<float>(n)) * kTwoPi;
    const float ring = 200.0f + 40.0f * static_cast<float>(i % 5);
    GraphNode2D node;
    node.id = name;
    node.x = ring * std::cos(angle);
    node.y = ring * std::sin(angle);
    node.radius = ghost ? kGhostRadius : kNormalRadius;
    node.ghost = ghost;
    return node;
}

}  // namespace

ForceSimulation::ForceSimulation(float repulsion, float spring_length, float spring_stiffness,
                                 float center_pull, float damping)
    : repulsion_(repulsion),
      spring_length_(spring_length),
      spring_stiffness_(spring_stiffness),
      center_pull_(center_pull),
      damping_(damping) {}

ForceSimulation ForceSimulation::for_board() {
    return ForceSimulation(kBoardRepulsion, kBoardSpringLength, kBoardSpringStiffness,
                           kBoardCenterPull, kBoardDamping);
}

// Matches by name; nodes the other simulation does not know stay where they are. The ghost flag is
// not copied, so the newer topology decides it.
void ForceSimulation::keep_places_of(const ForceSimulation& other) {
    if (other.nodes_.empty()) return;
    for (GraphNode2D& node : nodes_) {
        const GraphNode2D* was = other.node(node.id);
        if (!was) continue;
        node.x = was->x;
        node.y = was->y;
        node.vx = was->vx;
        node.vy = was->vy;
        node.radius = was->radius;
        node.pinned = was->pinned;
    }
}

const GraphNode2D* ForceSimulation::node(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

GraphNode2D* ForceSimulation::node(std::string_view name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

std::optional<size_t> ForceSimulation::index_of(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

void ForceSimulation::sync_topology(const std::vector<std::pair<std::string, bool>>& nodes,
                                    const std::vector<std::pair<std::string, std::string>>& edges) {
    std::vector<GraphNode2D> next;
    next.reserve(nodes.size());
    std::unordered_map<std::string, size_t, StringHash, std::equal_to<>> next_index;
    next_index.reserve(nodes.size());
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& [name, ghost] = nodes[i];
        GraphNode2D built;
        if (const GraphNode2D* old = node(name)) {
            // A node that was there before keeps its place, speed and pin; only its ghost flag
            // follows the new list.
            built = *old;
            built.ghost = ghost;
        } else {
            built = ring_node(name, ghost, i, n);
        }
        // A repeated name keeps the entry of its last occurrence.
        auto [it, inserted] = next_index.try_emplace(name, next.size());
        if (inserted)
            next.push_back(std::move(built));
        else
            next[it->second] = std::move(built);
    }
    nodes_ = std::move(next);
    index_ = std::move(next_index);

    edges_ = edges;
    edge_index_.clear();
    edge_index_.reserve(edges_.size());
    for (const auto& [source, target] : edges_) {
        auto s = index_.find(source);
        auto t = index_.find(target);
        // An end that names no node becomes -1 and step skips the edge; the pair still gets an
        // entry, so edge_index_ stays parallel to edges_.
        edge_index_.emplace_back(s == index_.end() ? -1 : static_cast<int32_t>(s->second),
                                 t == index_.end() ? -1 : static_cast<int32_t>(t->second));
    }
}

// Leaves the ids, edges_ and index_ empty, as step needs none of them; lookups by name in the copy
// find nothing.
ForceSimulation ForceSimulation::nameless_copy() const {
    ForceSimulation copy(repulsion_, spring_length_, spring_stiffness_, center_pull_, damping_);
    copy.nodes_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const GraphNode2D& from = nodes_[i];
        GraphNode2D& to = copy.nodes_[i];
        to.x = from.x;
        to.y = from.y;
        to.vx = from.vx;
        to.vy = from.vy;
        to.radius = from.radius;
        to.ghost = from.ghost;
        to.pinned = from.pinned;
    }
    copy.edge_index_ = edge_index_;
    return copy;
}

// Pairs nodes by position and checks only the count, so the caller must know that both sides have
// the same node order. Pinned nodes keep their own place, so one being dragged is not pulled away.
bool ForceSimulation::take_layout(const ForceSimulation& settled) {
    if (settled.nodes_.size() != nodes_.size()) return false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        GraphNode2D& node = nodes_[i];
        if (node.pinned) continue;
        const GraphNode2D& from = settled.nodes_[i];
        node.x = from.x;
        node.y = from.y;
        node.vx = from.vx;
        node.vy = from.vy;
    }
    return true;
}

void ForceSimulation::step(float dt, RepulsionMethod method) {
    const size_t n = nodes_.size();
    px_.resize(n);
    py_.resize(n);
    fx_.assign(n, 0.0f);
    fy_.assign(n, 0.0f);
    // Forces are worked out from this copy of the positions, and no node moves until they are all
    // summed.
    for (size_t i = 0; i < n; ++i) {
        px_[i] = nodes_[i].x;
        py_[i] = nodes_[i].y;
    }

    if (method == RepulsionMethod::Automatic) {
        method = n <= kExactRepulsionLimit ? RepulsionMethod::Exact : RepulsionMethod::BarnesHut;
    }
    if (method == RepulsionMethod::Exact) {
        detail::add_exact_repulsion(px_.data(), py_.data(), n, repulsion_, fx_.data(), fy_.data());
    } else {
        detail::add_barnes_hut_repulsion(px_.data(), py_.data(), n, repulsion_, kBarnesHutTheta,
                                         fx_.data(), fy_.data());
    }

    // Springs: a stretched edge pulls its ends together, a compressed one
    // pushes them apart.
    for (const auto& [s, t] : edge_index_) {
        if (s < 0 || t < 0) continue;
        const float dx = px_[t] - px_[s];
        const float dy = py_[t] - py_[s];
        // The floor avoids dividing by zero when both ends share a spot; dx and dy are then 0 and
        // the edge exerts no force.
        const float length = std::max(std::sqrt(dx * dx + dy * dy), 0.1f);
        // With a spring length of 100, ends 130 apart give a stretch of 30 and ends 80 apart one
        // of -20, which turns the force round.
        const float stretch = length - spring_length_;
        const float force_x = dx / length * spring_stiffness_ * stretch;
        const float force_y = dy / length * spring_stiffness_ * stretch;
        fx_[s] += force_x;
        fy_[s] += force_y;
        fx_[t] -= force_x;
        fy_[t] -= force_y;
    }

    for (size_t i = 0; i < n; ++i) {
        GraphNode2D& node = nodes_[i];
        const float force_x = fx_[i] - node.x * center_pull_;
        const float force_y = fy_[i] - node.y * center_pull_;
        // A pinned node still acts on the others but does not move; clearing its speed keeps it
        // from shooting off when released.
        if (node.pinned) {
            node.vx = 0.0f;
            node.vy = 0.0f;
            continue;
        }
        node.vx = (node.vx + force_x * dt) * damping_;
        node.vy = (node.vy + force_y * dt) * damping_;
        node.x += node.vx * dt;
        node.y += node.vy * dt;
    }
}

}  // namespace ombrix::graph
