/*
 * Converts between the drawing's flat list of shapes and a canvas of nodes and edges, in both
 * directions. Towards the canvas, one pass over the shapes turns boxes and labels into nodes and
 * then ties each line or arrow to the nodes whose centres lie nearest its ends, so a connector
 * sees just the nodes made from shapes ahead of it. Towards the drawing, nodes are written first
 * and edges after them as arrows from centre to centre, an order in which the first direction can
 * find both ends again. Pen strokes have no canvas counterpart and are dropped.
 */
#include "ombrix/drawing/canvas_conversion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/drawing/drawing_geometry.hpp"

namespace ombrix::drawing {

namespace {

Point centre_of(const canvas::CanvasNode& node) {
    return {node.x + node.width / 2.0f, node.y + node.height / 2.0f};
}

// The index of the centre nearest `p`; the earlier one on a tie.
size_t nearest(const std::vector<Point>& centres, Point p) {
    // Index 0 is also the answer for an empty list, so the caller must check that there is a
    // centre before using the result as an index.
    size_t best = 0;
    float best_distance = 0.0f;
    for (size_t i = 0; i < centres.size(); ++i) {
        const float dx = centres[i].x - p.x, dy = centres[i].y - p.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (i == 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// Ids are not assumed unique: the earliest node with the id wins. A null result means no node has
// it, and the caller skips that edge.
const canvas::CanvasNode* first_node_with_id(const canvas::CanvasDocument& document,
                                             const std::string& id) {
    for (const auto& node : document.nodes) {
        if (node.id == id) return &node;
    }
    return nullptr;
}

}  // namespace

canvas::CanvasDocument DrawingDocument::to_canvas_document() const {
    canvas::CanvasDocument out;
    // Runs parallel to `out.nodes`: each node pushed has its centre pushed too, so an index from
    // `nearest` also names the node.
    std::vector<Point> centres;
    size_t node_count = 0;
    size_t edge_count = 0;
    for (const DrawShape& shape : shapes) {
        switch (shape.tool) {
            case DrawTool::Rect:
            case DrawTool::Circle: {
                auto box = shape_bounding_box(shape);
                if (!box) break;
                // Counted after the box check, so shapes that give no node leave no gap in the
                // numbered ids.
                ++node_count;
                canvas::CanvasNode node;
                node.id = fmt::format("draw-node-{}", node_count);
                node.type = "text";
                node.text = fmt::format("草图节点 #{}", node_count);
                node.color.emplace("5");
                node.shape = shape.tool == DrawTool::Rect ? "rect" : "terminator";
                node.x = box->min_x;
                node.y = box->min_y;
                // Small boxes grow right and down from their top left corner. A 20 × 10 rectangle
                // at (0, 0) becomes 60 × 40, and its centre for connectors is then (30, 20), not
                // (10, 5).
                node.width = std::max(box->max_x - box->min_x, 60.0f);
                node.height = std::max(box->max_y - box->min_y, 40.0f);
                centres.push_back(centre_of(node));
                out.nodes.push_back(std::move(node));
                break;
            }
            case DrawTool::Text: {
                if (shape.points.empty()) break;
                ++node_count;
                canvas::CanvasNode node;
                node.id = fmt::format("draw-node-{}", node_count);
                node.type = "text";
                node.text = shape.text;
                node.color.emplace("6");
                node.shape = "plain_text";
                node.x = shape.points.front().x;
                node.y = shape.points.front().y;
                node.width = 160.0f;
                node.height = 60.0f;
                centres.push_back(centre_of(node));
                out.nodes.push_back(std::move(node));
                break;
            }
            case DrawTool::Line:
            case DrawTool::Arrow: {
                if (shape.points.size() < 2 || centres.empty()) break;
                // There is no distance limit: an end far from everything still attaches to its
                // nearest node.
                const size_t from = nearest(centres, shape.points[0]);
                const size_t to = nearest(centres, shape.points[1]);
                // Both ends nearest the same node would make a loop, so no edge is made and no
                // edge number is used.
                if (from == to) break;
                ++edge_count;
                canvas::CanvasEdge edge;
                edge.id = fmt::format("draw-edge-{}", edge_count);
                edge.from_node = out.nodes[from].id;
                edge.to_node = out.nodes[to].id;
                out.edges.push_back(std::move(edge));
                break;
            }
            case DrawTool::Pen:
            case DrawTool::Select:
            case DrawTool::Eraser:
                break;
        }
    }
    return out;
}

DrawingDocument from_canvas_document(const canvas::CanvasDocument& document) {
    DrawingDocument out;
    // An upper bound: edges with a missing end add no shape.
    out.shapes.reserve(document.nodes.size() + document.edges.size());
    for (const auto& node : document.nodes) {
        DrawShape shape;
        const std::string_view kind = node.shape_kind();
        shape.tool = kind == "terminator"   ? DrawTool::Circle
                     : kind == "plain_text" ? DrawTool::Text
                                            : DrawTool::Rect;
        // Two opposite corners, whatever the kind of node.
        shape.points = {{node.x, node.y}, {node.x + node.width, node.y + node.height}};
        // A node without a colour and one whose colour the palette cannot resolve get the same
        // default.
        shape.color =
            node.color ? canvas::palette_code_rgb(*node.color).value_or(0x89b4fa) : 0x89b4fa;
        shape.stroke_width = 3.0f;
        shape.text = node.text ? node.text : node.label;
        out.shapes.push_back(std::move(shape));
    }
    for (const auto& edge : document.edges) {
        const canvas::CanvasNode* from = first_node_with_id(document, edge.from_node);
        const canvas::CanvasNode* to = first_node_with_id(document, edge.to_node);
        if (!from || !to) continue;
        DrawShape shape;
        shape.tool = DrawTool::Arrow;
        shape.points = {centre_of(*from), centre_of(*to)};
        shape.color = 0xcdd6f4;
        shape.stroke_width = 2.0f;
        shape.text = edge.label;
        out.shapes.push_back(std::move(shape));
    }
    return out;
}

}  // namespace ombrix::drawing
