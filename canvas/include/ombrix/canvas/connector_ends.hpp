#pragma once

// Where the two cards of each connector sit in the card list, looked up
// once. Positions stay right while cards only move or change their fields,
// so a board keeps this until cards or connectors are added, removed or
// reordered, and each frame reads the ends without a lookup by id.

#include <cstdint>
#include <vector>

#include "ombrix/canvas/canvas_document.hpp"

namespace ombrix::canvas {

class ConnectorEnds {
public:
    static constexpr std::uint32_t kMissing = UINT32_MAX;

    struct Ends {
        std::uint32_t from = kMissing;
        std::uint32_t to = kMissing;
        bool complete() const { return from != kMissing && to != kMissing; }
        friend bool operator==(const Ends&, const Ends&) = default;
    };

    ConnectorEnds() = default;
    // Entry i: the positions in `cards` of the first cards with the ids
    // `edges[i]` names (kMissing for an id no card has).
    ConnectorEnds(const CowList<CanvasNode>& cards, const CowList<CanvasEdge>& edges);

    // One entry per connector, in connector order.
    const std::vector<Ends>& ends() const { return ends_; }

private:
    std::vector<Ends> ends_;
};

}  // namespace ombrix::canvas
