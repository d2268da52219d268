#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ombrix/graph/graph_board.hpp"

namespace ombrix::graph::testing {

// A note of a test board and where it stands in the world.
struct Placed {
    std::string name;
    float x;
    float y;
};

// A board over the given notes placed at world positions, with the edges
// between them (by name) and the focused note, no steps run.
inline GraphBoard board_with(const std::vector<Placed>& placed, BoardEdges edges,
                             std::string focus = "") {
    GraphBoard board;
    for (const Placed& p : placed) board.nodes.push_back({.name = p.name});
    board.edges = std::move(edges);
    board.focus_note = std::move(focus);
    board.rebuild_simulation();
    for (const Placed& p : placed) {
        GraphNode2D* node = board.simulation.node(p.name);
        node->x = p.x;
        node->y = p.y;
    }
    board.layout_changed();
    return board;
}

}  // namespace ombrix::graph::testing
