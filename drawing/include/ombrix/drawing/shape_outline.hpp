#pragma once

// What the board paints for each shape and for its dot grid, in drawing
// coordinates, so the view only maps points to the screen and strokes them.

#include <functional>
#include <span>

#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// The length of an arrow's barbs on the board, drawing px (they scale with
// the zoom), and their angle either side of the shaft, radians.
inline constexpr float kBoardBarbLength = 14.0f;
inline constexpr float kBoardBarbAngle = 0.45f;
// The ellipse of a Circle shape is painted as a closed polygon of this many
// points.
inline constexpr int kEllipseSegments = 32;
// The dot grid's spacing at zoom 1, screen px.
inline constexpr float kGridSpacing = 24.0f;

// Receives one stroked piece of an outline: a polyline, closed back to its
// first point when `closed`.
using OutlineSink = std::function<void(std::span<const Point> points, bool closed)>;

// Calls `sink` with each piece of the shape's painted outline, F being its
// first and L its last point:
// - Pen: the polyline through all points (a single point as it is);
// - Rect: the closed rectangle spanned by F and L;
// - Circle: the closed 32-point ellipse inscribed in that rectangle, radii
//   at least 1;
// - Line: F to L; Arrow: F to L, then L − 14 × (cos(a ± 0.45), sin(a ±
//   0.45)) back through L (a the direction of L − F) as one polyline;
// - Text, Select, Eraser and shapes without points: nothing.
void for_each_outline(const DrawShape& shape, const OutlineSink& sink);

// Where the dot grid starts along one axis and how far apart its dots are,
// in screen px relative to the surface: spacing 24 × zoom (zoom at least
// 0.1), offset ((pan mod spacing) + spacing) mod spacing.
struct GridAxis {
    float offset = 0.0f;
    float spacing = kGridSpacing;
};
GridAxis grid_axis(float pan, float zoom);

}  // namespace ombrix::drawing
