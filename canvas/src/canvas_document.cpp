/*
 * Small rules of the canvas document: which shape a card is drawn as, how shape and routing step
 * to their next value, and how short ids are made.
 */
#include "ombrix/canvas/canvas_document.hpp"

#include <array>

namespace ombrix::canvas {

// Returns a view of a static literal, not of `shape`, so it stays valid when the card changes.
// Unlisted shapes count as "rect".
std::string_view CanvasNode::shape_kind() const {
    static constexpr std::array<std::string_view, 5> kDrawn = {
        "terminator", "subroutine", "plain_text", "parallelogram", "diamond"};
    if (shape) {
        for (auto kind : kDrawn) {
            if (*shape == kind) return kind;
        }
    }
    return "rect";
}

void CanvasEdge::next_routing_mode() {
    if (routing == "orthogonal") {
        routing.reset();
    } else {
        routing = "orthogonal";
    }
}

std::string generate_canvas_id(std::string_view prefix, core::UuidGenerator& ids) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The first four bytes of the UUID are its first eight hex digits.
    auto bytes = ids.next_bytes();
    std::string id;
    id.reserve(prefix.size() + 8);
    id.append(prefix);
    for (std::size_t i = 0; i < 4; ++i) {
        // High half first, so byte 0x3f is written as "3f".
        id.push_back(kHex[bytes[i] >> 4]);
        id.push_back(kHex[bytes[i] & 0x0F]);
    }
    return id;
}

std::string generate_canvas_node_id(core::UuidGenerator& ids) {
    return generate_canvas_id("node-", ids);
}

std::string generate_canvas_edge_id(core::UuidGenerator& ids) {
    return generate_canvas_id("edge-", ids);
}

// No shape counts as "rect", so the empty result after "subroutine" closes the cycle. Shapes
// outside it, such as "plain_text", also go to empty.
std::optional<std::string> next_flowchart_shape(const std::optional<std::string>& shape) {
    if (!shape || *shape == "rect") return "terminator";
    if (*shape == "terminator") return "diamond";
    if (*shape == "diamond") return "parallelogram";
    if (*shape == "parallelogram") return "subroutine";
    return std::nullopt;
}

}  // namespace ombrix::canvas
