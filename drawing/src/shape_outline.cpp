/*
 * Reduces each shape to the polylines that make up its outline and hands them to the sink one by
 * one, all in drawing coordinates. Several pieces are built in local arrays, so a sink must use or
 * copy the points before it returns. The dot grid's start and spacing are worked out separately,
 * per axis.
 */
#include "ombrix/drawing/shape_outline.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ombrix::drawing {

void for_each_outline(const DrawShape& shape, const OutlineSink& sink) {
    if (shape.points.empty()) return;
    const Point f = shape.points.front();
    const Point l = shape.points.back();
    switch (shape.tool) {
        case DrawTool::Pen:
            sink(shape.points, false);
            return;
        case DrawTool::Rect: {
            const std::array<Point, 4> corners{{{f.x, f.y}, {l.x, f.y}, {l.x, l.y}, {f.x, l.y}}};
            sink(corners, true);
            return;
        }
        case DrawTool::Circle: {
            const float cx = (f.x + l.x) / 2.0f, cy = (f.y + l.y) / 2.0f;
            // The minimum radius keeps a click without a drag visible as a small ring. From (10,
            // 20) to (50, 40) the centre is (30, 30) and the radii are 20 and 10.
            const float rx = std::max(std::abs(l.x - f.x) / 2.0f, 1.0f);
            const float ry = std::max(std::abs(l.y - f.y) / 2.0f, 1.0f);
            std::array<Point, kEllipseSegments> ring;
            for (int k = 0; k < kEllipseSegments; ++k) {
                // k stops at 31, so the first point is not repeated; `closed` supplies the last
                // edge.
                const float t = static_cast<float>(k) / static_cast<float>(kEllipseSegments) *
                                2.0f * std::numbers::pi_v<float>;
                ring[static_cast<size_t>(k)] = {cx + rx * std::cos(t), cy + ry * std::sin(t)};
            }
            sink(ring, true);
            return;
        }
        case DrawTool::Line: {
            const std::array<Point, 2> segment{f, l};
            sink(segment, false);
            return;
        }
        case DrawTool::Arrow: {
            const std::array<Point, 2> shaft{f, l};
            sink(shaft, false);
            // A zero-length arrow gets angle 0, so its barbs sit as if it pointed right.
            const float a = std::atan2(l.y - f.y, l.x - f.x);
            // For a shaft from (0, 0) to (100, 0) the barbs start near (87.4, -6.1) and end near
            // (87.4, 6.1). Their length ignores the shaft's, so they can leave the box of the
            // shape's points.
            const std::array<Point, 3> barbs{{
                {l.x - kBoardBarbLength * std::cos(a + kBoardBarbAngle),
                 l.y - kBoardBarbLength * std::sin(a + kBoardBarbAngle)},
                l,
                {l.x - kBoardBarbLength * std::cos(a - kBoardBarbAngle),
                 l.y - kBoardBarbLength * std::sin(a - kBoardBarbAngle)},
            }};
            sink(barbs, false);
            return;
        }
        case DrawTool::Text:
        case DrawTool::Select:
        case DrawTool::Eraser:
            return;
    }
}

GridAxis grid_axis(float pan, float zoom) {
    const float spacing = std::max(zoom, 0.1f) * kGridSpacing;
    // fmod keeps the sign of `pan`, so a spacing is added and the remainder taken again: at zoom
    // 1, pan -10 gives 14, and pan 0 gives 0 rather than 24.
    return {.offset = std::fmod(std::fmod(pan, spacing) + spacing, spacing), .spacing = spacing};
}

}  // namespace ombrix::drawing
