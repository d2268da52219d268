#include "ombrix/canvas/canvas_document.hpp"

#include <array>

namespace ombrix::canvas {

namespace {

std::string prefixed_id(std::string_view prefix, core::UuidGenerator& ids) {
    std::string uuid = ids.next();
    std::string id(prefix);
    id.append(uuid, 0, 8);
    return id;
}

}  // namespace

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

std::string generate_canvas_node_id(core::UuidGenerator& ids) {
    return prefixed_id("node-", ids);
}

std::string generate_canvas_edge_id(core::UuidGenerator& ids) {
    return prefixed_id("edge-", ids);
}

std::optional<std::string> next_flowchart_shape(const std::optional<std::string>& shape) {
    if (!shape || *shape == "rect") return "terminator";
    if (*shape == "terminator") return "diamond";
    if (*shape == "diamond") return "parallelogram";
    if (*shape == "parallelogram") return "subroutine";
    return std::nullopt;
}

}  // namespace ombrix::canvas
