/*
 * Converts points between window and drawing, constrains and smooths strokes, computes bounding
 * boxes and finds the shape under a point. Both searches walk the shapes from last to first and
 * return the first match, so the later of two overlapping shapes wins. They read the document's
 * cached boxes, skip shapes whose widened box misses the point, and run the exact test on the
 * rest. Erasing builds on the second search and hands the index it finds to the document for
 * removal.
 */
#include "ombrix/drawing/drawing_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/core/unicode.hpp"

namespace ombrix::drawing {

namespace {

// Segments at most this long (squared) count as their first point.
constexpr float kTinySegment = 1.1920929e-7f;
constexpr float kQuarterTurn = 0.7853982f;  // π/4

Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator*(Point a, float k) {
    return {a.x * k, a.y * k};
}
float dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
float length(Point a) {
    return std::sqrt(dot(a, a));
}

// Projects `p` onto the line through `a` and `b`, then clamps to the segment. For a = (0,0), b =
// (10,0), p = (13,4), t is 1.3, clamped to 1, so the distance is measured from (10,0) and comes to
// 5.
float distance_to_segment(Point p, Point a, Point b) {
    Point ab = b - a;
    float len2 = dot(ab, ab);
    // Also keeps the division below from dividing by zero when both ends coincide.
    if (len2 <= kTinySegment) return length(p - a);
    float t = std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
    return length(p - (a + ab * t));
}

// Whether `p` lies within `d` of the polyline.
bool near_polyline(std::span<const Point> points, Point p, float d) {
    if (points.empty()) return false;
    // A lone point forms no segment, so the loop below would never test it.
    if (points.size() == 1) return length(p - points[0]) <= d;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (distance_to_segment(p, points[i], points[i + 1]) <= d) return true;
    }
    return false;
}

bool inside(const Box& box, Point p, float widen) {
    return p.x >= box.min_x - widen && p.x <= box.max_x + widen && p.y >= box.min_y - widen &&
           p.y <= box.max_y + widen;
}

// A shape's reach never leaves its box widened by this (tolerance or
// radius, plus half the stroke, plus slack for rounding), so a point
// outside it cannot match and the shape is skipped untested.
float prune_margin(const DrawShape& shape, float reach) {
    // The absolute value keeps a negative width from narrowing the widened box.
    return reach + std::abs(shape.stroke_width) * 0.5f + 1.0f;
}

// The eraser's exact test. `box` is used for Text alone; the other tools work from their points,
// so a caller may pass a cached box or a fresh one.
bool reaches(const DrawShape& shape, const std::optional<Box>& box, Point p, float radius) {
    if (shape.points.empty()) return false;
    const float d = radius + shape.stroke_width * 0.5f;
    switch (shape.tool) {
        case DrawTool::Rect:
        case DrawTool::Circle: {
            // The first and last points are opposite corners in either order. The whole rectangle
            // between them counts, interior included, for a Circle as well.
            Point f = shape.points.front();
            Point l = shape.points.back();
            return p.x >= std::min(f.x, l.x) - d && p.x <= std::max(f.x, l.x) + d &&
                   p.y >= std::min(f.y, l.y) - d && p.y <= std::max(f.y, l.y) + d;
        }
        case DrawTool::Text:
            return box && inside(*box, p, d);
        case DrawTool::Pen:
        case DrawTool::Line:
        case DrawTool::Arrow:
            return near_polyline(shape.points, p, d);
        case DrawTool::Select:
        case DrawTool::Eraser:
            return false;
    }
    return false;
}

}  // namespace

Point drawing_to_window(Point p, const BoardView& view) {
    return view.surface_origin + view.pan + p * view.zoom;
}

// Inverts `drawing_to_window` for zooms of 0.1 and above. The floor keeps a zero zoom from
// dividing by zero and a negative one from mirroring the result.
Point window_to_drawing(Point m, const BoardView& view) {
    const float zoom = std::max(view.zoom, 0.1f);
    Point local = m - view.surface_origin - view.pan;
    return {local.x / zoom, local.y / zoom};
}

// Cuts corners twice, keeping both end points. A pass turns n points into 2n, so 3 points become 6
// and then 12; with two points or fewer there is no corner to cut.
std::vector<Point> smooth_polyline(std::span<const Point> points) {
    if (points.size() <= 2) return {points.begin(), points.end()};
    auto pass = [](std::span<const Point> in) {
        std::vector<Point> out;
        out.reserve(in.size() * 2);
        out.push_back(in.front());
        for (size_t i = 0; i + 1 < in.size(); ++i) {
            Point a = in[i];
            Point b = in[i + 1];
            // Replaces each segment by its quarter points: from 0 to 8 along an axis, these are 2
            // and 6.
            out.push_back(a * 0.75f + b * 0.25f);
            out.push_back(a * 0.25f + b * 0.75f);
        }
        out.push_back(in.back());
        return out;
    };
    return pass(pass(points));
}

// Compares squared lengths, so 4 means a distance of 2. From (0,0), the point (1,1) is dropped and
// (2,0) is taken.
bool pen_takes_point(Point last, Point p) {
    return dot(p - last, p - last) >= 4.0f;
}

// Applies the larger offset to both axes and keeps each direction: from (0,0), a pointer at (-3,5)
// gives (-5,5). A zero offset counts as positive.
Point square_constraint(Point start, Point pointer) {
    Point d = pointer - start;
    float h = std::max(std::abs(d.x), std::abs(d.y));
    return {start.x + (d.x >= 0.0f ? h : -h), start.y + (d.y >= 0.0f ? h : -h)};
}

// Turns the line to the nearest multiple of 45° without changing its length: from (0,0), a pointer
// at (10,1) gives about (10.05,0). A pointer on the start has length zero and stays there.
Point angle_constraint(Point start, Point pointer) {
    Point d = pointer - start;
    float angle = std::round(std::atan2(d.y, d.x) / kQuarterTurn) * kQuarterTurn;
    float len = length(d);
    return {start.x + len * std::cos(angle), start.y + len * std::sin(angle)};
}

std::optional<Box> shape_bounding_box(const DrawShape& shape) {
    if (shape.points.empty()) return std::nullopt;
    // Thin strokes still get 6 units around them: a Rect from (10,10) to (50,30) with width 2 has
    // the box (4,4) to (56,36).
    const float margin = std::max(shape.stroke_width, 6.0f);
    switch (shape.tool) {
        case DrawTool::Select:
        case DrawTool::Eraser:
            return std::nullopt;
        case DrawTool::Rect:
        case DrawTool::Circle: {
            Point f = shape.points.front();
            Point l = shape.points.back();
            return Box{std::min(f.x, l.x) - margin, std::min(f.y, l.y) - margin,
                       std::max(f.x, l.x) + margin, std::max(f.y, l.y) + margin};
        }
        case DrawTool::Text: {
            Point f = shape.points.front();
            // The width is an estimate of 14 units per character plus 20, so five characters reach
            // 90 units right of the anchor. Missing text counts as four, the length of the "Text"
            // label the SVG export writes instead; an empty string counts as one.
            size_t n = shape.text ? core::char_count(*shape.text) : 4;
            return Box{f.x - 4.0f, f.y - 4.0f,
                       f.x + static_cast<float>(std::max<size_t>(n, 1)) * 14.0f + 20.0f,
                       f.y + 32.0f};
        }
        case DrawTool::Pen:
        case DrawTool::Line:
        case DrawTool::Arrow: {
            Box box{shape.points[0].x, shape.points[0].y, shape.points[0].x, shape.points[0].y};
            for (const Point& p : shape.points) {
                box.min_x = std::min(box.min_x, p.x);
                box.min_y = std::min(box.min_y, p.y);
                box.max_x = std::max(box.max_x, p.x);
                box.max_y = std::max(box.max_y, p.y);
            }
            return Box{box.min_x - margin, box.min_y - margin, box.max_x + margin,
                       box.max_y + margin};
        }
    }
    return std::nullopt;
}

// Rect, Circle and Text are tested against their bounding box, whose built-in margin takes the
// place of `tolerance`. The stroked tools measure from the centre line, hence the added half
// stroke.
bool is_point_near_shape(const DrawShape& shape, Point p, float tolerance) {
    switch (shape.tool) {
        case DrawTool::Rect:
        case DrawTool::Circle:
        case DrawTool::Text: {
            auto box = shape_bounding_box(shape);
            return box && inside(*box, p, 0.0f);
        }
        case DrawTool::Select:
        case DrawTool::Eraser:
            return false;
        case DrawTool::Pen:
        case DrawTool::Line:
        case DrawTool::Arrow:
            return near_polyline(shape.points, p, tolerance + shape.stroke_width * 0.5f);
    }
    return false;
}

// Computes the box afresh for a single shape; the search over a whole document passes the cached
// one.
bool eraser_reaches_shape(const DrawShape& shape, Point p, float radius) {
    return reaches(shape, shape_bounding_box(shape), p, radius);
}

std::optional<size_t> topmost_shape_near(const DrawingDocument& document, Point p,
                                         float tolerance) {
    // Entry i belongs to shape i, which lets the loop index both lists together.
    auto boxes = document.shape_boxes();
    // Testing before the decrement lets the unsigned index visit 0 and stop without wrapping.
    for (size_t i = document.shapes.size(); i-- > 0;) {
        const DrawShape& shape = document.shapes[i];
        // Without a box a shape has no points or is a Select or Eraser
        // shape: nothing to hit.
        if (!boxes[i] || !inside(*boxes[i], p, prune_margin(shape, tolerance))) continue;
        if (is_point_near_shape(shape, p, tolerance)) return i;
    }
    return std::nullopt;
}

std::optional<size_t> topmost_shape_erased_at(const DrawingDocument& document, Point p,
                                              float radius) {
    auto boxes = document.shape_boxes();
    for (size_t i = document.shapes.size(); i-- > 0;) {
        const DrawShape& shape = document.shapes[i];
        // The same pruning as in `topmost_shape_near`, with the eraser's radius as the reach.
        if (!boxes[i] || !inside(*boxes[i], p, prune_margin(shape, radius))) continue;
        if (reaches(shape, boxes[i], p, radius)) return i;
    }
    return std::nullopt;
}

// Takes out at most one shape per call and hands it to the caller. A miss leaves the document and
// its version unchanged.
std::optional<DrawShape> erase_shapes_near(DrawingDocument& document, Point p, float radius) {
    auto index = topmost_shape_erased_at(document, p, radius);
    if (!index) return std::nullopt;
    return document.remove_shape(*index);
}

}  // namespace ombrix::drawing
