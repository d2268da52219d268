/*
 * Resolves the card ids at both ends of the edges to list positions, stored in edge order, with
 * kMissing for an unknown id.
 */
#include "ombrix/canvas/connector_ends.hpp"

#include <string_view>
#include <unordered_map>

namespace ombrix::canvas {

ConnectorEnds::ConnectorEnds(const CowList<CanvasNode>& cards, const CowList<CanvasEdge>& edges) {
    std::unordered_map<std::string_view, std::uint32_t> position;
    position.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Keeps the first position when an id repeats, the same choice CardIndex makes.
        position.try_emplace(cards[i].id, static_cast<std::uint32_t>(i));
    }
    auto find = [&](const std::string& id) {
        auto it = position.find(id);
        return it == position.end() ? kMissing : it->second;
    };
    ends_.reserve(edges.size());
    for (const CanvasEdge& edge : edges)
        ends_.push_back({find(edge.from_node), find(edge.to_node)});
}

}  // namespace ombrix::canvas
