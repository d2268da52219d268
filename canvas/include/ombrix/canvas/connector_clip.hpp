#pragma once

// The parts of a connector that meet a rectangle (the board's surface
// with a margin), so the painter strokes what shows and skips the rest of
// a connector that crosses the whole board. Screen pixels.

#include <optional>
#include <vector>

#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/canvas/point.hpp"

namespace ombrix::canvas {

// An axis-aligned rectangle from `min` to `max` (corners included).
struct ClipBox {
    Point min;
    Point max;

    bool contains(Point p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// A stretch [from, to] of a segment's or a curve's parameter, 0 ≤ from ≤
// to ≤ 1.
struct ParamSpan {
    float from = 0.0f;
    float to = 1.0f;

    friend bool operator==(const ParamSpan&, const ParamSpan&) = default;
};

// The point at t along a → b (a at 0, b at 1).
inline Point along(Point a, Point b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The stretch of the segment a → b inside `box`; none when it misses it.
std::optional<ParamSpan> clip_segment(Point a, Point b, const ClipBox& box);

// The dashes of dashed_segment_pieces(from, to) that meet `box`, the same
// pieces (so the dashes keep their places however the view moves), found
// without walking the ones outside.
std::vector<Segment> dashed_segment_pieces_within(Point from, Point to, const ClipBox& box);

// Stretches of the curve, in order and apart from each other, that hold
// every part of it inside `box` (and little more: the curve is cut in
// halves down to pieces of about `piece` pixels, and pieces whose control
// points all lie outside to one side are left out). All of [0, 1] when the
// control points lie inside; nothing when they all lie outside to one side.
std::vector<ParamSpan> curve_spans_within(const CurvePoints& curve, const ClipBox& box,
                                          float piece = 64.0f);

// The curve over the stretch [span.from, span.to] of `curve`, itself a cubic:
// its point at s is curve's point at from + s (to − from).
CurvePoints sub_curve(const CurvePoints& curve, ParamSpan span);

}  // namespace ombrix::canvas
