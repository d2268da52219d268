#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// Pure computations on shapes, shared by the board, its view and the
// exports. All coordinates are 32-bit floats in drawing coordinates unless
// said otherwise.

// The select tool's hit tolerance and the eraser's radius, in drawing px.
inline constexpr float kSelectTolerance = 8.0f;
inline constexpr float kEraserRadius = 16.0f;

// --- Coordinate mapping ---

// Where the board's drawing surface sits and how it is panned and zoomed.
struct BoardView {
    Point surface_origin;  // top-left of the surface, window px; (0, 0) until laid out
    Point pan;             // screen px
    float zoom = 1.0f;
};

// A drawing point's window position: origin + pan + p × zoom.
Point drawing_to_window(Point p, const BoardView& view);
// A window position's drawing point: (m − origin − pan) / max(zoom, 0.1).
Point window_to_drawing(Point m, const BoardView& view);

// --- Strokes ---

// Two passes of corner cutting: each pass keeps both ends and puts the
// points at 1/4 and 3/4 of every segment between them, so n points become
// 4n. Two points or fewer come back unchanged.
std::vector<Point> smooth_polyline(std::span<const Point> points);

// Whether a pen stroke takes the pointer's point `p` after its last point:
// only at a distance of at least 2.
bool pen_takes_point(Point last, Point p);

// The end point of a rectangle or ellipse dragged with Shift from `start`
// towards `pointer`: a square of side max(|dx|, |dy|) in the pointer's
// quadrant (a zero component counts as positive).
Point square_constraint(Point start, Point pointer);

// The end point of a line or arrow dragged with Shift: the same length, the
// direction snapped to the nearest multiple of 45° (ties away from zero).
Point angle_constraint(Point start, Point pointer);

// --- Boxes, hit test, eraser ---

// A shape's bounding box; nothing for a shape without points and for
// Select and Eraser shapes.
// - Rect, Circle: first and last point, widened by max(stroke width, 6);
// - Text: from (x − 4, y − 4) at its first point to (x + max(n, 1) × 14 +
//   20, y + 32), n the label's characters (4 without a label);
// - Pen, Line, Arrow: all points, widened by max(stroke width, 6).
std::optional<Box> shape_bounding_box(const DrawShape& shape);

// Whether `p` selects the shape: Rect, Circle and Text when `p` lies in
// their box (inside included, `tolerance` unused); Pen, Line and Arrow when
// `p` lies within tolerance + stroke width / 2 of the polyline (a point
// shape by its distance to that point); Select and Eraser never.
bool is_point_near_shape(const DrawShape& shape, Point p, float tolerance);

// The topmost shape `is_point_near_shape` hits at `p`, by index. Shapes
// whose cached box lies far from `p` are skipped without testing them; the
// answer is the same as testing every shape from the last to the first.
std::optional<size_t> topmost_shape_near(const DrawingDocument& document, Point p, float tolerance);

// Whether an eraser of `radius` at `p` reaches the shape, with d = radius +
// stroke width / 2: Rect and Circle when `p` lies in the rectangle of their
// first and last point widened by d (the covered area counts); Text in its
// box widened by d; Pen, Line and Arrow within d of the polyline; never
// Select, Eraser or a shape without points.
bool eraser_reaches_shape(const DrawShape& shape, Point p, float radius);

// The topmost shape `eraser_reaches_shape` finds at `p`, by index; the
// same skipping of far shapes as `topmost_shape_near`.
std::optional<size_t> topmost_shape_erased_at(const DrawingDocument& document, Point p,
                                              float radius);

// Removes the topmost shape `eraser_reaches_shape` finds at `p` and returns
// it; nothing (and no change) when there is none. At most one shape goes per
// call. Shapes whose cached box lies far from `p` are skipped untested; the
// document's box cache stays valid for the shapes that remain.
std::optional<DrawShape> erase_shapes_near(DrawingDocument& document, Point p, float radius);

}  // namespace ombrix::drawing
