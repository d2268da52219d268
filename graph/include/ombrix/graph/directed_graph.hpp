#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ombrix/graph/flat_id_table.hpp"
#include "ombrix/graph/large_block_allocator.hpp"

namespace ombrix::graph {

using NodeId = uint32_t;

// A directed graph over dense node ids with at most one edge per ordered
// pair. Orders are stable: `edges()` lists edges in the order they were
// first added, and each node's incoming and outgoing lists keep the order in
// which their edges were added; removing an edge keeps the order of the rest.
// Replacing the weight of an existing edge keeps its place.
template <typename Weight>
class DirectedGraph {
public:
    struct Edge {
        NodeId source;
        NodeId target;
        Weight weight;
    };

    size_t node_count() const { return outgoing_.size(); }
    size_t edge_count() const { return index_.size(); }

    // Adds the next vertex; its id is the previous node count.
    NodeId add_node() {
        outgoing_.emplace_back();
        incoming_.emplace_back();
        return static_cast<NodeId>(outgoing_.size() - 1);
    }

    // Room for `nodes` vertices and `edges` edges without regrowing.
    void reserve(size_t nodes, size_t edges) {
        outgoing_.reserve(nodes);
        incoming_.reserve(nodes);
        slots_.reserve(edges);
        index_.reserve(edges);
    }

    // Room for that many more entries in the adjacency lists of one node.
    void reserve_adjacency(NodeId node, size_t outgoing, size_t incoming) {
        outgoing_[node].reserve(outgoing_[node].size() + outgoing);
        incoming_[node].reserve(incoming_[node].size() + incoming);
    }

    void clear() {
        outgoing_.clear();
        incoming_.clear();
        slots_.clear();
        index_.clear();
        dead_ = 0;
    }

    // Adds source -> target, or replaces the weight of that edge. True when
    // the edge is new. Both ids must exist.
    bool add_edge(NodeId source, NodeId target, Weight weight) {
        auto [slot, inserted] =
            index_.find_or_insert(key(source, target), any, static_cast<uint32_t>(slots_.size()));
        if (!inserted) {
            slots_[slot].edge.weight = std::move(weight);
            return false;
        }
        slots_.push_back(Slot{Edge{source, target, std::move(weight)}, true});
        outgoing_[source].push_back(target);
        incoming_[target].push_back(source);
        return true;
    }

    // Starts loading what adding or finding source -> target reads first.
    void prefetch_edge(NodeId source, NodeId target) const { index_.prefetch(key(source, target)); }

    const Weight* edge_weight(NodeId source, NodeId target) const {
        auto slot = index_.find(key(source, target), any);
        return slot ? &slots_[*slot].edge.weight : nullptr;
    }

    bool remove_edge(NodeId source, NodeId target) {
        auto slot = index_.find(key(source, target), any);
        if (!slot) return false;
        kill_slot(*slot);
        index_.erase(key(source, target), any);
        erase_value(outgoing_[source], target);
        erase_value(incoming_[target], source);
        maybe_compact();
        return true;
    }

    // Removes every edge leaving `source`.
    void remove_outgoing(NodeId source) {
        std::vector<NodeId>& out = outgoing_[source];
        for (NodeId target : out) {
            if (auto slot = index_.find(key(source, target), any)) kill_slot(*slot);
            index_.erase(key(source, target), any);
            erase_value(incoming_[target], source);
        }
        out.clear();
        maybe_compact();
    }

    const std::vector<NodeId>& outgoing(NodeId node) const { return outgoing_[node]; }
    const std::vector<NodeId>& incoming(NodeId node) const { return incoming_[node]; }

    // Calls fn(const Edge&) for every edge in insertion order.
    template <typename Fn>
    void for_each_edge(Fn&& fn) const {
        for (const Slot& slot : slots_) {
            if (slot.alive) fn(slot.edge);
        }
    }

private:
    struct Slot {
        Edge edge;
        bool alive;
    };

    // Edge keys are unique, so any entry with the key is the one sought.
    static constexpr auto any = [](uint32_t) { return true; };

    static uint64_t key(NodeId source, NodeId target) {
        return (static_cast<uint64_t>(source) << 32) | target;
    }

    static void erase_value(std::vector<NodeId>& list, NodeId value) {
        auto it = std::find(list.begin(), list.end(), value);
        if (it != list.end()) list.erase(it);
    }

    void kill_slot(size_t slot) {
        slots_[slot].alive = false;
        ++dead_;
    }

    // Drops dead slots once they outnumber the live ones, so iteration stays
    // proportional to the edge count.
    void maybe_compact() {
        if (dead_ < 1024 || dead_ < index_.size()) return;
        std::vector<Slot, LargeBlockAllocator<Slot>> live;
        live.reserve(index_.size());
        for (Slot& slot : slots_) {
            if (!slot.alive) continue;
            index_.assign(key(slot.edge.source, slot.edge.target), any,
                          static_cast<uint32_t>(live.size()));
            live.push_back(std::move(slot));
        }
        slots_ = std::move(live);
        dead_ = 0;
    }

    std::vector<std::vector<NodeId>> outgoing_;
    std::vector<std::vector<NodeId>> incoming_;
    std::vector<Slot, LargeBlockAllocator<Slot>> slots_;
    FlatIdTable index_;  // (source, target) -> slot
    size_t dead_ = 0;
};

}  // namespace ombrix::graph
